// JPEG reader over libjpeg (interface 62): the picture as bytes, bottom row first.
//
// Decoding errors do not end the process: the library's message is shown (caption "Error"),
// everything acquired for the call is released and the reader returns nothing. Warnings
// (for example data that ends early) let the decode complete.
#pragma once

#include <cstdint>

// rowBytes = components x width; pixels hold height x rowBytes bytes, bottom row first.
// Record and pixels come from std::malloc; the caller frees the pixels, then the record.
struct JpegImage {
    std::int32_t rowBytes;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* pixels;
};

// Decodes the file at path; nothing when it cannot be opened or decoded (with a message).
JpegImage* ReadJpeg(const char* path);
