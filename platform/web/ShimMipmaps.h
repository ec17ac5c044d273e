// The browser GL layer's gluBuild2DMipmaps, as plain arithmetic: a picture of 3-byte pixels
// scaled (bilinearly) to the nearest power-of-two sides, at most `largest`, and every smaller
// level down to 1 x 1 made by averaging 2 x 2 blocks. GlShim.cpp uploads the levels. No GL
// context is needed.
#pragma once

#include <cstdint>
#include <vector>

namespace glshim {

struct MipmapLevel {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // rows of width * 3 bytes, bottom row first, no padding
};

// The power of two nearest to n (ties upwards), at least 1.
int NearestPowerOfTwo(int n);

// Bilinear resampling of a w x h picture to W x H, the sample centres aligned.
std::vector<std::uint8_t> Resample(const std::uint8_t* rgb, int w, int h, int W, int H);

// The next level: each pixel the rounded mean of a 2 x 2 block (a side of 1 stays 1).
MipmapLevel HalveLevel(const MipmapLevel& level);

// Every level, the largest first; none for an empty picture or a `largest` below 1.
std::vector<MipmapLevel> MipmapChain(const std::uint8_t* rgb, int width, int height,
                                     int largest);

}  // namespace glshim
