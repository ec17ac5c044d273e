// Windows bitmap reader: any BMP of the kinds listed below becomes 24-bit RGB, bottom row
// first, rows packed. Decoding is our own; the whole file is read and every access is
// checked against its size.
//
// Read: file header optional ("BM"; otherwise a packed bitmap with the header at byte 0),
// 12-byte core and 40-byte info headers; 1, 4 and 8 bits with their palette, RLE8 and RLE4,
// 16 bits (5-5-5 or bit fields), 24 bits, 32 bits (8-8-8 or bit fields); bottom-up and
// top-down rows. Pixels an RLE stream leaves out take the colour of palette entry 0;
// indexes beyond the palette are black.
//
// Memory: the file, the picture and the texture that will be made of it stay within what the
// load budget (LoadBudget.h) has left; a file or a picture beyond it is refused as out of
// memory before its memory is taken, and so is pixel data the file is too short to hold.
// Only a regular file is read; any other name is refused as a file that cannot be opened.
//
// Owns nothing after a call: the file's bytes are released before it returns, and the
// result belongs to the caller.
#pragma once

#include <cstdint>

#include "assets/LoadReason.h"

// A decoded image: width x |height| pixels of R, G, B bytes, bottom row first, rows packed.
// Record and pixels come from std::malloc; the caller frees the pixels, then the record.
// The reader always gives a positive height, also for a bitmap stored top-down.
struct RgbImage {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* pixels;
};

// Reads the bitmap at path. On failure returns nothing and writes why to why, when given; it
// shows no message, its caller tells the user. maxTextureSide is the largest texture side the
// GL takes, for the budget of the texture to come; 0 when it is not known (every side counts
// as GLU would round it).
RgbImage* ReadDibFile(const char* path, std::int32_t maxTextureSide = 0, LoadReason* why = nullptr);

// The bitmap header in the layout of the 40-byte info header. A 12-byte core header is held
// here with its size left at 12, its 16-bit sides widened and the fields it lacks at 0.
struct DibHeader {
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::uint32_t imageSize;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t colorsUsed;
    std::uint32_t colorsImportant;
};

// Palette entries that follow the header: for a core header from the bit count (1 -> 2,
// 4 -> 16, 8 -> 256, others 0); for an info header biClrUsed when it is not 0, otherwise the
// same table. A biClrUsed beyond what 1, 4 or 8 bits can index counts as 2^bits; with other
// bit counts, which index no palette, it is cut to 16 bits.
std::uint16_t PaletteEntryCount(const DibHeader& header);

// The stored header as a 40-byte info header: a core header gets colours important = its
// palette count; colours used is always the palette count; an image size of 0 becomes
// ((width * bit count + 7) / 8) * height in unsigned 32-bit arithmetic (no row fill).
DibHeader ConvertDibHeader(const DibHeader& stored);
