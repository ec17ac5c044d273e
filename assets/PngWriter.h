// A PNG writer for 8-bit RGB pictures (the screenshots), fed one row at a time, top row first,
// so that a long write can stop between any two rows and holds no more than a few rows and the
// compressor's window. Each row goes through the PNG filter that makes its bytes smallest
// (the sum of their magnitudes as signed bytes, the usual heuristic), and the filtered stream
// is compressed with deflate (LZ77 matches found through a hash of three bytes, with the fixed
// Huffman codes) into IDAT chunks of 64 KiB at most. The bytes go to a sink as they are made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class PngWriter {
public:
    // Takes the bytes in order; false when they cannot be written (every later call is then
    // skipped).
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    // Writes the signature and the header of a width x height picture (both from 1 up).
    PngWriter(int width, int height, Sink sink);

    // The next row, width x 3 bytes of RGB; false once the sink has failed.
    bool AddRow(const unsigned char* rgb);
    // The rest of the compressed data and the end; false when the sink failed or a row is
    // missing.
    bool Finish();

private:
    void Filter(const unsigned char* row);
    void Compress(bool last);
    void PutBits(std::uint32_t value, int count);
    void PutSymbol(int symbol);
    void PutMatch(int length, int distance);
    void FlushChunk();
    void Chunk(const char* type, const unsigned char* data, std::size_t size);
    void Emit(const unsigned char* data, std::size_t size);

    int width_, height_;
    int rows_ = 0;
    Sink sink_;
    bool failed_ = false;

    std::vector<unsigned char> previous_, filtered_;  // the last row as given; a filtered row
    std::vector<unsigned char> candidate_;
    // The filtered stream: the compressor's window (what was compressed, at most 32 KiB of it)
    // and then what waits to be compressed, from start_ on; base_ is the stream offset of its
    // first byte.
    std::vector<unsigned char> stream_;
    std::size_t start_ = 0;
    std::int64_t base_ = 0;
    std::vector<std::int64_t> head_, chain_;  // the last offset of each hash; the one before
    std::uint32_t adlerA_ = 1, adlerB_ = 0;

    std::uint64_t bits_ = 0;  // bits not yet in whole bytes, the first in the lowest
    int bitCount_ = 0;
    std::vector<unsigned char> idat_;  // compressed bytes not yet in a chunk
};
