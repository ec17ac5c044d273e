// The drawable's pixels as RGB, read back from the GL: the lower left width x height, the
// bottom row first, tightly packed (width * height * 3 bytes), as the ray-cast comparison and
// the screenshot take them. The pack alignment is left as it was.
#pragma once

#include <vector>

void ReadDrawableRgb(int width, int height, unsigned char* rgb);
std::vector<unsigned char> ReadDrawableRgb(int width, int height);
