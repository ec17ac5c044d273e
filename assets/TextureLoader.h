// Image files to OpenGL texture objects. The out-parameter is written only on success, and
// the new texture is left bound to GL_TEXTURE_2D. All need a current GL context. A picture
// that cannot be used shows "Chyba načítania obrázka." captioned with its path, after any
// message of the reader. The readers' records are freed here; the caller owns the texture.
#pragma once

#include <GL/gl.h>

#include "assets/BmpReader.h"

// name is relative to data/; the loader is chosen by the extension after the first '.'.
// Returns 1 when a texture was made, 0 otherwise.
int LoadTexture(const char* name, GLuint& texture);
int LoadBmpTexture(const char* path, GLuint& texture);   // mipmapped
int LoadJpegTexture(const char* path, GLuint& texture);  // mipmapped; three components only
int LoadTextureClamped(const char* path, GLuint& texture);  // BMP, level 0, clamped, linear
// Nothing when path is absent or the file cannot be opened; otherwise ReadDibFile(path).
RgbImage* ReadBmp(const char* path);
