/*
 * Encodes RGB rows as a PNG byte stream without holding the whole picture. The constructor emits
 * the signature and IHDR, AddRow filters a row into stream_ and runs Compress once enough waits,
 * and Finish compresses the rest and closes the file. Compressed bits gather in bits_, whole bytes
 * in idat_, and Chunk frames them for the sink. A refused write sets failed_ for good. The hash
 * tables hold offsets in the whole filtered stream, so they stay valid when stream_ is trimmed.
 */
#include "assets/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int WindowSize = 32768;  // deflate's farthest match
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;
constexpr int HashBits = 15;
constexpr int ChainDepth = 8;               // candidates tried at each position
constexpr std::size_t CompressEvery = 65536;  // filtered bytes gathered before a block
constexpr std::size_t ChunkBytes = 65536;     // compressed bytes in a full IDAT chunk

constexpr int LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                  33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate sends a Huffman code from its top bit, while PutBits sends the lowest first: code 1 of
// length 7 becomes 64.
std::uint32_t Reversed(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    return reversed;
}

struct Code {
    std::uint16_t bits;   // bit-reversed, the first bit of the code lowest
    std::uint8_t length;
};

// The fixed Huffman codes of the literal and length symbols (RFC 1951, 3.2.6).
const std::array<Code, 288>& FixedCodes() {
    static const std::array<Code, 288> codes = [] {
        std::array<Code, 288> made{};
        for (int symbol = 0; symbol < 288; ++symbol) {
            std::uint32_t code = 0;
            int length = 0;
            if (symbol < 144) {
                code = 0x30 + symbol, length = 8;
            } else if (symbol < 256) {
                code = 0x190 + (symbol - 144), length = 9;
            } else if (symbol < 280) {
                code = symbol - 256, length = 7;
            } else {
                code = 0xC0 + (symbol - 280), length = 8;
            }
            made[symbol] = {static_cast<std::uint16_t>(Reversed(code, length)),
                            static_cast<std::uint8_t>(length)};
        }
        return made;
    }();
    return codes;
}

// The length code's index (symbol 257 + index) of each match length.
const std::array<std::uint8_t, MaxMatch + 1>& LengthIndex() {
    static const std::array<std::uint8_t, MaxMatch + 1> index = [] {
        std::array<std::uint8_t, MaxMatch + 1> made{};
        for (int length = MinMatch; length <= MaxMatch; ++length) {
            // Searching down from the last code gives 258 its own code without extra bits; 257
            // stops at base 227 and leaves 30 for them.
            int i = 28;
            while (LengthBase[i] > length) --i;
            made[length] = static_cast<std::uint8_t>(i);
        }
        return made;
    }();
    return index;
}

// The last base not above distance, which must be 1 to 32768. For 6 the first larger base is 7 at
// index 5, giving 4.
int DistanceIndex(int distance) {
    return static_cast<int>(std::upper_bound(std::begin(DistanceBase), std::end(DistanceBase),
                                             distance) -
                            std::begin(DistanceBase)) -
           1;
}

// Takes and returns the raw register, so a checksum can continue over several buffers; the caller
// does the initial and final inversion.
std::uint32_t Crc(const unsigned char* data, std::size_t size, std::uint32_t crc) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutBigEndian(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// Reads three bytes, so p needs MinMatch bytes ahead. Different triples can share a value, so a
// hit still has to be compared.
std::uint32_t Hash(const unsigned char* p) {
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - HashBits);
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties must go to a, then b, then c, as in a PNG decoder, or the row would decode wrongly.
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

PngWriter::PngWriter(int width, int height, Sink sink)
    : width_(width), height_(height), sink_(std::move(sink)),
      head_(std::size_t{1} << HashBits, -1), chain_(WindowSize, -1) {
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    // The row above the first counts as zeros; this size is also the row length Filter works with.
    previous_.assign(rowBytes, 0);
    filtered_.reserve(rowBytes + 1);
    candidate_.reserve(rowBytes + 1);
    stream_.reserve(WindowSize + CompressEvery + rowBytes + 1);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Emit(signature, sizeof signature);
    unsigned char header[13] = {};
    PutBigEndian(header, static_cast<std::uint32_t>(width_));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height_));
    header[8] = 8;  // bits a channel
    header[9] = 2;  // RGB; compression, filtering and interlace 0
    Chunk("IHDR", header, sizeof header);
    // As one big-endian number the pair is 30721 = 31 x 991; zlib requires a multiple of 31.
    idat_ = {0x78, 0x01};  // zlib: deflate with a 32 KiB window
}

bool PngWriter::AddRow(const unsigned char* rgb) {
    if (failed_ || rows_ >= height_) return false;
    Filter(rgb);
    ++rows_;
    // Compress(false) holds back MaxMatch bytes, so waiting for that many more gives each such
    // block at least CompressEvery bytes.
    if (stream_.size() - start_ >= CompressEvery + MaxMatch) Compress(false);
    return !failed_;
}

bool PngWriter::Finish() {
    if (failed_ || rows_ != height_) return false;
    Compress(true);
    PutBits(1, 1);  // the last block: empty, with the fixed codes
    PutBits(1, 2);
    PutSymbol(256);
    // The checksum must start on a byte boundary.
    if (bitCount_ > 0) PutBits(0, 8 - bitCount_);
    unsigned char adler[4];
    PutBigEndian(adler, (adlerB_ << 16) | adlerA_);
    idat_.insert(idat_.end(), adler, adler + 4);
    FlushChunk();
    Chunk("IEND", nullptr, 0);
    return !failed_;
}

// The filter whose output has the smallest sum of magnitudes, as signed bytes; the row with its
// filter's byte goes into the stream.
void PngWriter::Filter(const unsigned char* row) {
    const std::size_t n = previous_.size();
    long best = -1;
    for (int type = 0; type <= 4; ++type) {
        candidate_.assign(1, static_cast<unsigned char>(type));
        long sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // The left neighbours are three bytes back, the same channel of the previous pixel;
            // outside the picture they count as 0.
            const int a = i >= 3 ? row[i - 3] : 0, b = previous_[i],
                      c = i >= 3 ? previous_[i - 3] : 0;
            int predicted = 0;
            switch (type) {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = Paeth(a, b, c); break;
                default: break;
            }
            // The difference wraps modulo 256, which the decoder's addition undoes: 5 predicted as
            // 10 gives 251, counted as magnitude 5.
            const auto value = static_cast<unsigned char>(row[i] - predicted);
            candidate_.push_back(value);
            sum += value < 128 ? value : 256 - value;
        }
        if (best < 0 || sum < best) {
            best = sum;
            std::swap(filtered_, candidate_);
        }
    }
    // Prediction works on unfiltered bytes, so the raw row is kept, and only after all five
    // filters have read the old one.
    std::memcpy(previous_.data(), row, n);
    stream_.insert(stream_.end(), filtered_.begin(), filtered_.end());
    // Adler-32 of the stream, in pieces short enough that the sums do not overflow.
    for (std::size_t i = 0; i < filtered_.size();) {
        const std::size_t piece = std::min<std::size_t>(5552, filtered_.size() - i);
        for (std::size_t k = 0; k < piece; ++k, ++i) {
            adlerA_ += filtered_[i];
            adlerB_ += adlerA_;
        }
        adlerA_ %= 65521;
        adlerB_ %= 65521;
    }
}

// One block with the fixed codes, not the last, of what waits in the stream; short of the end
// by a longest match unless this is the last of the data.
void PngWriter::Compress(bool last) {
    const std::size_t end = stream_.size();
    // Holding back a longest match lets every position before limit look a full 258 bytes ahead. A
    // match may still run past limit, and start_ then follows it.
    const std::size_t limit = last ? end : (end > MaxMatch ? end - MaxMatch : 0);
    if (start_ >= limit) return;
    PutBits(0, 1);
    PutBits(1, 2);
    const std::size_t mask = WindowSize - 1;
    // Links a position in front of the earlier ones with its hash. The chain slot is the offset
    // modulo 32768, so a new position overwrites the one a window earlier.
    const auto insert = [&](std::size_t p) {
        const std::uint32_t h = Hash(&stream_[p]);
        const std::int64_t here = base_ + static_cast<std::int64_t>(p);
        chain_[static_cast<std::size_t>(here) & mask] = head_[h];
        head_[h] = here;
    };
    std::size_t p = start_;
    while (p < limit) {
        int bestLength = 0, bestDistance = 0;
        const int available = static_cast<int>(std::min<std::size_t>(MaxMatch, end - p));
        if (available >= MinMatch) {
            const std::int64_t here = base_ + static_cast<std::int64_t>(p);
            std::int64_t candidate = head_[Hash(&stream_[p])];
            const unsigned char* const current = &stream_[p];
            // The test against base_ ends the search at the initial -1 and at bytes already
            // dropped from stream_, so the index below stays inside it.
            for (int depth = 0; depth < ChainDepth && candidate >= base_ &&
                                here - candidate <= WindowSize;
                 ++depth) {
                const unsigned char* const earlier = &stream_[static_cast<std::size_t>(candidate - base_)];
                // A longer match must also agree at bestLength, so this one byte rules out most
                // losers cheaply. The index stays below available, since a match that long ends
                // the search.
                if (earlier[bestLength] == current[bestLength]) {
                    // The earlier text may run into the current one: at distance 1 a single byte
                    // repeats up to 258 times.
                    int length = 0;
                    while (length < available && earlier[length] == current[length]) ++length;
                    if (length > bestLength) {
                        bestLength = length;
                        bestDistance = static_cast<int>(here - candidate);
                        if (length == available) break;
                    }
                }
                const std::int64_t next = chain_[static_cast<std::size_t>(candidate) & mask];
                if (next >= candidate) break;  // a newer position in the slot: the chain ends
                candidate = next;
            }
            // Inserted only after the search, or the position would find itself at distance 0.
            insert(p);
        }
        if (bestLength >= MinMatch) {
            PutMatch(bestLength, bestDistance);
            // The matched positions are entered too, so later data can refer into them; the last
            // two bytes of the stream are too short to hash.
            for (int k = 1; k < bestLength; ++k)
                if (end - (p + k) >= MinMatch) insert(p + k);
            p += bestLength;
        } else {
            PutSymbol(stream_[p]);
            ++p;
        }
    }
    PutSymbol(256);
    start_ = p;
    // The window stays; what lies before it goes.
    if (start_ > WindowSize) {
        // With start_ at 70000, 37232 bytes go, start_ becomes 32768 and base_ grows by 37232. A
        // match at the full distance then still reaches byte 0.
        const std::size_t drop = start_ - WindowSize;
        stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(drop));
        start_ -= drop;
        base_ += static_cast<std::int64_t>(drop);
    }
}

// value must have no bits set from count up, as they would spill into the next field. Fewer than 8
// bits remain between calls.
void PngWriter::PutBits(std::uint32_t value, int count) {
    bits_ |= std::uint64_t{value} << bitCount_;
    bitCount_ += count;
    while (bitCount_ >= 8) {
        idat_.push_back(static_cast<unsigned char>(bits_));
        bits_ >>= 8;
        bitCount_ -= 8;
    }
    if (idat_.size() >= ChunkBytes) FlushChunk();
}

void PngWriter::PutSymbol(int symbol) {
    const Code code = FixedCodes()[static_cast<std::size_t>(symbol)];
    PutBits(code.bits, code.length);
}

void PngWriter::PutMatch(int length, int distance) {
    const int li = LengthIndex()[static_cast<std::size_t>(length)];
    PutSymbol(257 + li);
    PutBits(static_cast<std::uint32_t>(length - LengthBase[li]), LengthExtra[li]);
    const int di = DistanceIndex(distance);
    // Fixed distance codes are plain 5-bit numbers, sent reversed like other codes, whereas extra
    // bits go lowest first. Length 20 at distance 6 becomes symbol 269 with extra 1 in two bits,
    // then code 4 with extra 1 in one bit.
    PutBits(Reversed(static_cast<std::uint32_t>(di), 5), 5);
    PutBits(static_cast<std::uint32_t>(distance - DistanceBase[di]), DistanceExtra[di]);
}

void PngWriter::FlushChunk() {
    if (idat_.empty()) return;
    Chunk("IDAT", idat_.data(), idat_.size());
    idat_.clear();
}

void PngWriter::Chunk(const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    // The CRC covers the type and the data but not the length field.
    std::uint32_t crc = Crc(head + 4, 4, 0xFFFFFFFFu);
    if (size > 0) crc = Crc(data, size, crc);
    unsigned char tail[4];
    PutBigEndian(tail, crc ^ 0xFFFFFFFFu);
    Emit(head, sizeof head);
    if (size > 0) Emit(data, size);
    Emit(tail, sizeof tail);
}

void PngWriter::Emit(const unsigned char* data, std::size_t size) {
    // After a failure the sink is not called again, so nothing is written behind a gap.
    if (!failed_ && !sink_(data, size)) failed_ = true;
}
