// Windows bitmap reader: any BMP of the kinds listed below becomes 24-bit RGB, bottom row
// first, rows packed. Decoding is our own; the whole file is read and every access is
// checked against its size.
#pragma once

#include <cstdint>

// A decoded image: width x |height| pixels of R, G, B bytes, bottom row first, rows packed.
// Record and pixels come from std::malloc; the caller frees the pixels, then the record.
struct RgbImage {
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* pixels;
};

// Reads the bitmap at path. On failure shows exactly one message (caption "Error") and
// returns nothing.
RgbImage* ReadDibFile(const char* path);
