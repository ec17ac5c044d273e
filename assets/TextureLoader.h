// Image files to OpenGL texture objects. The out-parameter is written only on success, and
// the new texture is left bound to GL_TEXTURE_2D. All need a current GL context. A picture
// that cannot be used shows one box, in the language of englishText: in Slovak "Chyba
// načítania obrázka." and the reader's reason, captioned with the path; in English the path,
// the reason and what to do (caption "Picture not loaded"). A name with no reader (an
// extension other than bmp, jpg, jpeg) gives 0 and no box. The readers' records are freed
// here; the caller owns the texture.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>

#include "assets/BmpReader.h"
#include "assets/LoadBudget.h"

// name is relative to data/; the loader is chosen by the extension after the first '.'.
// Returns 1 when a texture was made, 0 otherwise.
int LoadTexture(const char* name, GLuint& texture);
int LoadBmpTexture(const char* path, GLuint& texture);   // mipmapped
int LoadJpegTexture(const char* path, GLuint& texture);  // mipmapped; three components only
int LoadTextureClamped(const char* path, GLuint& texture);  // BMP, level 0, clamped, linear
// The same, and before the picture is freed, inspect sees it as the texture holds it: rows of
// width x 3 bytes, the first row at t = 0.
using PictureInspector = std::function<void(int width, int height, const std::uint8_t* rgb)>;
int LoadTextureClamped(const char* path, GLuint& texture, const PictureInspector& inspect);
// Nothing when path is absent or the file cannot be opened or is no regular file (with the
// reason in why, when given); otherwise ReadDibFile(path, maxTextureSide, why). Shows nothing.
RgbImage* ReadBmp(const char* path, std::int32_t maxTextureSide = 0, LoadReason* why = nullptr);

// --- What one load may cost -------------------------------------------------------------
//
// Every load draws on the budget of LoadBudget.h: the readers check TextureLoadBytes against
// what is left (LoadBytesLeft) once the header has given the picture's sides and before they
// allocate it, and refuse a picture beyond it as out of memory. A texture that is made keeps
// its levels in the driver (TextureKeptBytes) charged for the rest of the scene's loading.

// The bytes one load of a width x height picture into a mipmapped texture holds, at most:
// - readerBytes, what the reader holds beside the picture (the BMP file's bytes, the JPEG
//   library's whole-image coefficient buffers);
// - the decoded picture, width x height x components;
// - gluBuild2DMipmaps' two RGB buffers: the picture scaled to the sides of level 0 (each side
//   rounded to a power of two as GLU's nearestPower rounds it, then held to maxTextureSide
//   when that is above 0) and one of level 1; when the picture has level 0's sides already,
//   it is not scaled and both buffers are of level 1;
// - the driver's copy of every level of that chain, at 4 bytes a texel.
// These are summed although the reader's part is gone before GLU starts, so the true peak is
// lower. A clamped single-level texture needs less and is counted the same. Saturates at the
// largest value rather than overflowing.
std::uint64_t TextureLoadBytes(std::uint64_t readerBytes, std::uint64_t width,
                               std::uint64_t height, std::uint64_t components,
                               std::int64_t maxTextureSide);
// The driver's part of that, which stays once the texture is made: every level of the chain
// at 4 bytes a texel.
std::uint64_t TextureKeptBytes(std::uint64_t width, std::uint64_t height,
                               std::int64_t maxTextureSide);
