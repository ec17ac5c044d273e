// JPEG reader over libjpeg (interface 62): the picture as bytes, bottom row first.
//
// Decoding errors do not end the process: everything acquired for the call is released and
// the reader returns nothing, with the library's message in its reason. The reader shows no
// box; its caller tells the user. Warnings (for example data that ends early) let the decode
// complete.
//
// Memory: a picture whose load (the library's whole-image buffers, the picture and the
// texture that will be made of it) would take more than the load budget has left
// (LoadBudget.h) is refused right after the header with the library's out-of-memory error,
// before any of it is allocated.
//
// Work: a file whose scans go beyond 100, or walk more than 2^25 blocks in all, is refused
// with the library's "Invalid scan script at entry N" (N the first scan beyond), before that
// scan is walked.
//
// Only a regular file is read; any other name (a FIFO, a device, a folder) is refused, and the
// reason says so.
#pragma once

#include <cstdint>

#include "assets/LoadReason.h"

// rowBytes = components x width; pixels hold height x rowBytes bytes, bottom row first.
// Record and pixels come from std::malloc; the caller frees the pixels, then the record.
struct JpegImage {
    std::int32_t rowBytes;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t* pixels;
};

// Decodes the file at path; nothing when it cannot be opened or decoded, and then why, when
// why is given. maxTextureSide is the largest texture side the GL takes, for the budget of
// the texture to come; 0 when it is not known (every side counts as GLU would round it).
JpegImage* ReadJpeg(const char* path, std::int32_t maxTextureSide = 0, LoadReason* why = nullptr);
