#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/BmpReader.h"
#include "assets/LoadBudget.h"
#include "assets/TextureLoader.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

using Bytes = std::vector<std::uint8_t>;

// The reasons a decode gives, as the Slovak texts say them, and in English.
const std::map<std::string, std::string> DecodeReasons = {
    {"Unknown DIB file format.",
     "it is not a BMP picture (its header is of no kind the program knows)."},
    {"Out of memory.", "the picture needs more memory than loading may take."},
    {"Image file conversion error.",
     "the picture is damaged, or it is a kind of BMP the program cannot read."},
};

// why is the decode reason whose Slovak text is slovak, in both languages.
void ExpectReason(const LoadReason& why, const std::string& slovak, const std::string& label) {
    EXPECT_EQ(why.slovak, slovak) << label;
    ASSERT_EQ(DecodeReasons.count(slovak), 1u) << slovak;
    EXPECT_EQ(why.english, DecodeReasons.at(slovak)) << label;
}

struct Color {
    std::uint8_t r, g, b;
    bool operator==(const Color&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The result of one read, owning the image; rows counted from the bottom.
struct Decoded {
    RgbImage* image = nullptr;

    explicit Decoded(RgbImage* result) : image(result) {}
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() {
        if (image) {
            std::free(image->pixels);
            std::free(image);
        }
    }
    Color At(int x, int rowFromBottom) const {
        const std::uint8_t* p = image->pixels + (rowFromBottom * image->width + x) * 3;
        return {p[0], p[1], p[2]};
    }
};

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A bitmap file put together field by field, for the corners the suite does not show.
struct TestBitmap {
    bool fileHeader = true;
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> masks;    // after the header when not empty
    std::vector<std::uint32_t> palette;  // 0xRRGGBB; 3 bytes each after a core header, else 4
    Bytes pixels;
    // The file header's pixel offset; none: right after the tables, where the pixels are put.
    std::optional<std::uint32_t> pixelOffset;

    Bytes Build() const {
        const std::uint32_t entrySize = headerSize == 12 ? 3 : 4;
        const auto tables = static_cast<std::uint32_t>(masks.size() * 4 + palette.size() * entrySize);
        const std::uint32_t offBits = 14 + headerSize + tables;
        Bytes out;
        if (fileHeader) {
            out = {'B', 'M'};
            Put32(out, offBits + static_cast<std::uint32_t>(pixels.size()));
            Put32(out, 0);
            Put32(out, pixelOffset.value_or(offBits));
        }
        Put32(out, headerSize);
        if (headerSize == 12) {
            Put16(out, static_cast<std::uint32_t>(width));
            Put16(out, static_cast<std::uint32_t>(height));
            Put16(out, 1);
            Put16(out, bitCount);
        } else {
            Put32(out, static_cast<std::uint32_t>(width));
            Put32(out, static_cast<std::uint32_t>(height));
            Put16(out, 1);
            Put16(out, bitCount);
            Put32(out, compression);
            Put32(out, imageSize);
            Put32(out, 2835);
            Put32(out, 2835);
            Put32(out, colorsUsed);
            Put32(out, 0);
        }
        for (std::uint32_t m : masks) Put32(out, m);
        for (std::uint32_t c : palette) {
            out.push_back(c & 0xFF);
            out.push_back((c >> 8) & 0xFF);
            out.push_back((c >> 16) & 0xFF);
            if (entrySize == 4) out.push_back(0);
        }
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Writes bytes to a file in a scratch folder and reads it back through the reader, whose
// reason for a refusal lands in why. The reader never shows a box.
class BmpReaderFile : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(messages.Lines(), std::vector<std::string>{}); }

    RgbImage* Read(const Bytes& bytes, const char* name = "test.bmp") {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return ReadDibFile(name, 0, &why);
    }
    void ExpectReason(const std::string& slovak, const std::string& label) const {
        ::ExpectReason(why, slovak, label);
    }

    ScratchDirectory scratch;
    MessageRecorder messages;
    LoadReason why;
};

// --- Pictures from hand-made files ----------------------------------------------------------

TEST_F(BmpReaderFile, Width5At24BitsGivesPackedRowsOf15BytesBottomRowFirst) {
    TestBitmap bmp;
    bmp.width = 5;
    bmp.height = 2;
    // Stored bottom row first, blue-green-red, each row filled to 16 bytes.
    bmp.pixels = {
        0x00, 0x00, 0xFF, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA,
        0xFF, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0xBB,
    };
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    EXPECT_EQ(d.image->width, 5);
    EXPECT_EQ(d.image->height, 2);
    const std::vector<std::uint8_t> expected = {
        0xFF, 0x00, 0x00, 0x03, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x20, 0x30,
    };
    EXPECT_EQ(Bytes(d.image->pixels, d.image->pixels + 30), expected);
    EXPECT_TRUE(messages.Lines().empty());
}

TEST_F(BmpReaderFile, FourBitImageWithImageSizeZeroIsRead) {
    TestBitmap bmp;
    bmp.width = 10;
    bmp.height = 8;
    bmp.bitCount = 4;
    bmp.imageSize = 0;
    for (std::uint32_t i = 0; i < 16; ++i) bmp.palette.push_back(i * 0x111111);
    for (int row = 0; row < 8; ++row) {
        // Indexes row, row+1, ... in nibbles; 5 bytes of pixels and 3 of fill.
        for (int pair = 0; pair < 5; ++pair)
            bmp.pixels.push_back(static_cast<std::uint8_t>(((row + pair * 2) % 16) << 4 | (row + pair * 2 + 1) % 16));
        bmp.pixels.insert(bmp.pixels.end(), {0, 0, 0});
    }
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 10; ++x) {
            const auto level = static_cast<std::uint8_t>((row + x) % 16 * 0x11);
            EXPECT_EQ(d.At(x, row), (Color{level, level, level})) << x << "," << row;
        }
}

TEST_F(BmpReaderFile, PackedBitmapWith16ColoursHasItsPixelsAfterThePalette) {
    TestBitmap bmp;
    bmp.fileHeader = false;
    bmp.width = 2;
    bmp.bitCount = 8;
    bmp.colorsUsed = 16;
    for (std::uint32_t i = 0; i < 16; ++i) bmp.palette.push_back(0x100000 * i + 0x000100 * i + 1);
    bmp.pixels = {15, 3, 0, 0};
    const Bytes bytes = bmp.Build();
    ASSERT_EQ(bytes.size(), 40u + 64u + 4u);
    Decoded d(Read(bytes));
    ASSERT_NE(d.image, nullptr);
    EXPECT_EQ(d.At(0, 0), (Color{0xF0, 0x0F, 0x01}));
    EXPECT_EQ(d.At(1, 0), (Color{0x30, 0x03, 0x01}));
}

TEST_F(BmpReaderFile, CoreHeaderOneBitImageTakesItsColoursFromThePaletteTriples) {
    TestBitmap bmp;
    bmp.headerSize = 12;
    bmp.width = 3;
    bmp.height = 2;
    bmp.bitCount = 1;
    bmp.palette = {0x123456, 0xABCDEF};
    bmp.pixels = {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0};
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    const Color c0{0x12, 0x34, 0x56};
    const Color c1{0xAB, 0xCD, 0xEF};
    EXPECT_EQ(d.At(0, 0), c1);
    EXPECT_EQ(d.At(1, 0), c0);
    EXPECT_EQ(d.At(2, 0), c1);
    EXPECT_EQ(d.At(0, 1), c0);
    EXPECT_EQ(d.At(1, 1), c1);
    EXPECT_EQ(d.At(2, 1), c0);
}

TEST_F(BmpReaderFile, TopDownRowsAreTurnedBottomFirstWithAPositiveHeight) {
    TestBitmap bmp;
    bmp.height = -2;
    bmp.pixels = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0};  // top red, then bottom blue
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    EXPECT_EQ(d.image->height, 2);
    EXPECT_EQ(d.At(0, 0), (Color{0, 0, 0xFF}));
    EXPECT_EQ(d.At(0, 1), (Color{0xFF, 0, 0}));
}

TEST_F(BmpReaderFile, IndexBeyondThePaletteIsBlack) {
    TestBitmap bmp;
    bmp.width = 2;
    bmp.bitCount = 8;
    bmp.colorsUsed = 2;
    bmp.palette = {0xFFFFFF, 0x808080};
    bmp.pixels = {1, 7, 0, 0};
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    EXPECT_EQ(d.At(0, 0), (Color{0x80, 0x80, 0x80}));
    EXPECT_EQ(d.At(1, 0), (Color{0, 0, 0}));
}

TEST_F(BmpReaderFile, Rle8PixelsLeftOutTakePaletteEntryZero) {
    TestBitmap bmp;
    bmp.width = 4;
    bmp.height = 3;
    bmp.bitCount = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 3;
    bmp.palette = {0x0000FF, 0xFF0000, 0x00FF00};
    bmp.pixels = {
        6, 1,           // run of 6 on a row of 4: the last two are dropped
        0, 0,           // end of line
        0, 2, 1, 1,     // delta: x 1, row 2
        0, 3, 2, 1, 2,  // literal 2 1 2, padded to an even length
        0,              // the fill byte
        0, 1,           // end of bitmap
    };
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    const Color blue{0, 0, 0xFF}, red{0xFF, 0, 0}, green{0, 0xFF, 0};
    const std::vector<std::vector<Color>> rows = {
        {red, red, red, red}, {blue, blue, blue, blue}, {blue, green, red, green}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(d.At(x, y), rows[y][x]) << x << "," << y;
}

TEST_F(BmpReaderFile, Rle4RunsAlternateNibblesAndOddLiteralsArePadded) {
    TestBitmap bmp;
    bmp.width = 8;
    bmp.height = 1;
    bmp.bitCount = 4;
    bmp.compression = 2;
    bmp.colorsUsed = 3;
    bmp.palette = {0x000000, 0x111111, 0x222222};
    bmp.pixels = {
        3, 0x12,           // 1 2 1
        0, 5, 0x21, 0x02, 0x10, 0,  // literal 2 1 0 2 1: three bytes, padded to four
        0, 1,
    };
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    const int expected[8] = {1, 2, 1, 2, 1, 0, 2, 1};
    for (int x = 0; x < 8; ++x) {
        const auto level = static_cast<std::uint8_t>(expected[x] * 0x11);
        EXPECT_EQ(d.At(x, 0), (Color{level, level, level})) << x;
    }
}

TEST_F(BmpReaderFile, BitFieldChannelsAreScaledToEightBits) {
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::vector<std::uint32_t> masks;  // none: the default layout
        std::uint32_t pixel;
        Color expected;
    };
    const std::vector<Case> cases = {
        {"5-5-5 default white", 16, {}, 0x7FFF, {255, 255, 255}},
        {"5-5-5 default lowest blue", 16, {}, 0x0001, {0, 0, 8}},
        {"5-6-5 red full, green half", 16, {0xF800, 0x07E0, 0x001F}, 0xF800 | 31 << 5, {255, 125, 0}},
        {"32-bit default", 32, {}, 0x00123456, {0x12, 0x34, 0x56}},
        {"10-10-10 in 32 bits", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF00000 | 512, {255, 0, 128}},
        {"zero mask", 32, {0, 0x0000FF00, 0x000000FF}, 0xFFFFFFFF, {0, 255, 255}},
    };
    for (const Case& c : cases) {
        TestBitmap bmp;
        bmp.bitCount = c.bitCount;
        bmp.compression = c.masks.empty() ? 0 : 3;
        bmp.masks = c.masks;
        Put32(bmp.pixels, c.pixel);
        Decoded d(Read(bmp.Build()));
        ASSERT_NE(d.image, nullptr) << c.name;
        EXPECT_EQ(d.At(0, 0), c.expected) << c.name;
    }
}

// --- Refused files: exactly one message each ------------------------------------------------

// 18000 x 18000 in RLE8 with a full palette: 1,078 bytes before the stream.
Bytes HugeRle8(Bytes stream) {
    TestBitmap bmp;
    bmp.width = 18000;
    bmp.height = 18000;
    bmp.bitCount = 8;
    bmp.compression = 1;
    bmp.palette.assign(256, 0x404040);
    bmp.pixels = std::move(stream);
    return bmp.Build();
}

struct RefusalCase {
    const char* name;
    Bytes bytes;
    const char* message;
};

std::vector<RefusalCase> RefusalCases() {
    const auto with = [](auto change) {
        TestBitmap bmp;
        bmp.pixels = {1, 2, 3, 0};
        change(bmp);
        return bmp.Build();
    };
    const char* conversion = "Image file conversion error.";
    Bytes truncated = with([](TestBitmap&) {});
    truncated.resize(truncated.size() - 2);
    Bytes shortHeader = with([](TestBitmap&) {});
    shortHeader.resize(14 + 20);
    return {
        {"another format", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}, "Unknown DIB file format."},
        {"108-byte header", with([](TestBitmap& b) { b.headerSize = 108; }), "Unknown DIB file format."},
        {"one byte", {'B'}, conversion},
        {"file header only", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}, conversion},
        {"header cut short", shortHeader, conversion},
        {"pixels cut short", truncated, conversion},
        {"palette cut short", with([](TestBitmap& b) { b.bitCount = 8; b.colorsUsed = 200; b.pixels.clear(); }), conversion},
        {"bit field masks missing", with([](TestBitmap& b) { b.bitCount = 32; b.compression = 3; b.pixels.clear(); }), conversion},
        {"width 0", with([](TestBitmap& b) { b.width = 0; }), conversion},
        {"negative width", with([](TestBitmap& b) { b.width = -1; }), conversion},
        {"height 0", with([](TestBitmap& b) { b.height = 0; }), conversion},
        // An RLE stream needs no rows to be whole, so only the height check refuses this one.
        {"height 0 in RLE8", with([](TestBitmap& b) { b.bitCount = 8; b.compression = 1; b.height = 0; b.colorsUsed = 1; b.palette = {0}; b.pixels = {0, 1}; }), conversion},
        {"bit count 2", with([](TestBitmap& b) { b.bitCount = 2; }), conversion},
        {"bit count 0", with([](TestBitmap& b) { b.bitCount = 0; }), conversion},
        {"JPEG compression", with([](TestBitmap& b) { b.compression = 4; }), conversion},
        {"PNG compression", with([](TestBitmap& b) { b.compression = 5; }), conversion},
        {"RLE8 at 4 bits", with([](TestBitmap& b) { b.bitCount = 4; b.compression = 1; }), conversion},
        {"bit fields at 24 bits", with([](TestBitmap& b) { b.compression = 3; b.masks = {0xFF, 0xFF00, 0xFF0000}; }), conversion},
        {"RLE stream ends early", with([](TestBitmap& b) { b.bitCount = 8; b.compression = 1; b.height = 2; b.colorsUsed = 1; b.palette = {0}; b.pixels = {1, 0}; }), conversion},
        {"RLE stream of one byte", with([](TestBitmap& b) { b.bitCount = 8; b.compression = 1; b.colorsUsed = 1; b.palette = {0}; b.pixels = {0}; }), conversion},
        {"RLE stream beyond the end of the file", with([](TestBitmap& b) { b.bitCount = 4; b.compression = 2; b.colorsUsed = 1; b.palette = {0}; b.pixels.clear(); }), conversion},
        {"70000 x 70000", with([](TestBitmap& b) { b.width = 70000; b.height = 70000; }), "Out of memory."},
        {"sides that overflow", with([](TestBitmap& b) { b.width = 0x7FFFFFFF; b.height = -0x7FFFFFFF - 1; }), "Out of memory."},
        // Within the budget as a picture, but not with the mipmap chain a texture adds.
        {"8000 x 8000", with([](TestBitmap& b) { b.width = 8000; b.height = 8000; }), "Out of memory."},
        {"core header 65535 x 65535", with([](TestBitmap& b) { b.headerSize = 12; b.width = 65535; b.height = 65535; }), "Out of memory."},
        {"RLE8 18000 x 18000 that ends at once", HugeRle8({0, 1}), "Out of memory."},
        {"RLE8 18000 x 18000 without a stream", HugeRle8({}), "Out of memory."},
    };
}

TEST_F(BmpReaderFile, RefusedFilesGiveTheirReasonAndNothingElse) {
    for (const RefusalCase& c : RefusalCases()) {
        why = {};
        Decoded d(Read(c.bytes));
        EXPECT_EQ(d.image, nullptr) << c.name;
        ExpectReason(c.message, c.name);
    }
}

// --- Regions that end where the file ends ---------------------------------------------------

// A file read whole, or refused with the conversion message, as its case says.
struct EndCase {
    const char* name;
    Bytes bytes;
    std::optional<Color> topRight;  // the last pixel of the picture; none: the file is refused
};

Bytes WithoutLastByte(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

class BmpReaderEnds : public BmpReaderFile {
protected:
    void Expect(const std::vector<EndCase>& cases) {
        for (const EndCase& c : cases) {
            why = {};
            Decoded d(Read(c.bytes));
            if (!c.topRight) {
                EXPECT_EQ(d.image, nullptr) << c.name;
                ExpectReason("Image file conversion error.", c.name);
                continue;
            }
            ASSERT_NE(d.image, nullptr) << c.name << ": " << ::testing::PrintToString(messages.Lines());
            EXPECT_TRUE(messages.Lines().empty()) << c.name;
            EXPECT_EQ(d.At(d.image->width - 1, d.image->height - 1), *c.topRight) << c.name;
        }
    }
};

// Each region the headers declare may end exactly at the end of the file, and one byte less
// is refused. The pixels stay whole inside the file in every case (the file header's pixel
// offset points into the palette or the masks for that), so a short palette is refused by
// its own check and not by the pixels'; short masks leave the palette after them starting
// beyond the end.
TEST_F(BmpReaderEnds, RegionEndingAtTheEndOfTheFileIsReadAndOneByteShortIsRefused) {
    // 1 x 1 at 8 bits, two palette entries; the pixels start at the palette's first byte, the
    // blue of entry 0, which is 1: the pixel is entry 1.
    TestBitmap palette;
    palette.bitCount = 8;
    palette.colorsUsed = 2;
    palette.palette = {0x000001, 0xABCDEF};
    palette.pixelOffset = 54;
    // 1 x 1 at 32 bits with bit fields; the pixels start at the red mask: the pixel is pure red.
    TestBitmap masks;
    masks.bitCount = 32;
    masks.compression = 3;
    masks.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    masks.pixelOffset = 54;
    // 1 x 2 at 24 bits: the bottom row with its fill, the top row without.
    TestBitmap rows;
    rows.height = 2;
    rows.pixels = {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60};
    // 1 x 1 at 8 bits, its pixel the last byte of the file.
    TestBitmap pixel;
    pixel.bitCount = 8;
    pixel.colorsUsed = 1;
    pixel.palette = {0x123456};
    pixel.pixels = {0};
    TestBitmap farPixel = pixel;
    farPixel.pixelOffset = 0x10000;

    Expect({
        {"palette ends the file", palette.Build(), Color{0xAB, 0xCD, 0xEF}},
        {"palette one byte short", WithoutLastByte(palette.Build()), std::nullopt},
        {"masks end the file", masks.Build(), Color{0xFF, 0, 0}},
        {"masks one byte short", WithoutLastByte(masks.Build()), std::nullopt},
        {"last row without its fill ends the file", rows.Build(), Color{0x60, 0x50, 0x40}},
        {"last row one byte short", WithoutLastByte(rows.Build()), std::nullopt},
        {"pixel offset at the last byte", pixel.Build(), Color{0x12, 0x34, 0x56}},
        {"pixel offset at the end of the file", WithoutLastByte(pixel.Build()), std::nullopt},
        {"pixel offset beyond the end of the file", farPixel.Build(), std::nullopt},
    });
}

// An RLE stream may stop without an end of bitmap once the last pixel of the top row has
// been given; one pixel short of it, or with only a lower row given, it is refused.
TEST_F(BmpReaderEnds, RleStreamEndingAtTheLastPixelIsReadAndOneShortIsRefused) {
    const auto rle = [](std::uint16_t bitCount, std::int32_t width, Bytes stream) {
        TestBitmap bmp;
        bmp.width = width;
        bmp.height = 2;
        bmp.bitCount = bitCount;
        bmp.compression = bitCount == 8 ? 1 : 2;
        bmp.colorsUsed = 3;
        bmp.palette = {0x000000, 0x111111, 0x222222};
        bmp.pixels = std::move(stream);
        return bmp.Build();
    };
    const Color two{0x22, 0x22, 0x22};
    Expect({
        // 3 x 2 at 8 bits: the bottom row is a run of 1, then the end of line.
        {"RLE8 run to the last pixel", rle(8, 3, {3, 1, 0, 0, 3, 2}), two},
        {"RLE8 run one pixel short", rle(8, 3, {3, 1, 0, 0, 2, 2}), std::nullopt},
        {"RLE8 literal to the last pixel, its fill byte left out", rle(8, 3, {3, 1, 0, 0, 0, 3, 1, 1, 2}), two},
        {"RLE8 literal one pixel short", rle(8, 3, {3, 1, 0, 0, 0, 3, 1, 1}), std::nullopt},
        {"RLE8 bottom row only", rle(8, 3, {3, 1}), std::nullopt},
        // 5 x 2 at 4 bits: runs of alternating nibbles, the fifth pixel a high nibble.
        {"RLE4 run to the last pixel", rle(4, 5, {5, 0x12, 0, 0, 5, 0x21}), two},
        {"RLE4 run one pixel short", rle(4, 5, {5, 0x12, 0, 0, 4, 0x21}), std::nullopt},
    });
}

// The highest resident size of this process so far; each test runs in a process of its own.
using testing_support::PeakResidentBytes;

// Pictures the file cannot hold, or the budget cannot, are refused before their pixels
// take any memory: the 18000-square ones would need 972 MB, the 4000-square ones 48 MB.
TEST_F(BmpReaderFile, RefusedPicturesNeverTakeTheirMemory) {
    TestBitmap rle4000;
    rle4000.width = 4000;
    rle4000.height = 4000;
    rle4000.bitCount = 8;
    rle4000.compression = 1;
    rle4000.colorsUsed = 1;
    rle4000.palette = {0x808080};
    rle4000.pixels = {0};  // half a code pair
    TestBitmap rows4000 = rle4000;
    rows4000.compression = 0;
    rows4000.pixels = {1, 2, 3, 4};
    const std::vector<Bytes> files = {HugeRle8({}), HugeRle8({0, 1}), rle4000.Build(),
                                      rows4000.Build()};

    const std::uint64_t before = PeakResidentBytes();
    for (const Bytes& file : files) {
        why = {};
        Decoded d(Read(file));
        EXPECT_EQ(d.image, nullptr);
        EXPECT_EQ(DecodeReasons.count(why.slovak), 1u) << why.slovak;
    }
    EXPECT_LT(PeakResidentBytes() - before, std::uint64_t{16} << 20);
}

// The reader holds the whole file; one larger than the budget is refused without being read.
TEST_F(BmpReaderFile, FileLargerThanTheBudgetIsRefusedUnread) {
    TestBitmap small;  // 1 x 1, followed by zeros up to 600 MiB
    small.pixels = {1, 2, 3, 0};
    const Bytes head = small.Build();
    {
        std::ofstream("large.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    std::filesystem::resize_file("large.bmp", std::uintmax_t{600} << 20);  // sparse: no disk taken
    const std::uint64_t before = PeakResidentBytes();
    Decoded d(ReadDibFile("large.bmp", 0, &why));
    EXPECT_EQ(d.image, nullptr);
    EXPECT_LT(PeakResidentBytes() - before, std::uint64_t{16} << 20);
    ExpectReason("Out of memory.", "large.bmp");
}

TEST_F(BmpReaderFile, PictureOfAFewThousandPixelsASideIsRead) {
    TestBitmap bmp;
    bmp.width = 4000;
    bmp.height = 3000;
    bmp.bitCount = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 2;
    bmp.palette = {0x102030, 0xFFFFFF};
    bmp.pixels = {0, 1};  // end of bitmap: every pixel takes entry 0
    Decoded d(Read(bmp.Build()));
    ASSERT_NE(d.image, nullptr);
    EXPECT_EQ(d.image->width, 4000);
    EXPECT_EQ(d.image->height, 3000);
    EXPECT_EQ(d.At(3999, 2999), (Color{0x10, 0x20, 0x30}));
    EXPECT_TRUE(messages.Lines().empty());
}

// A count of colours used beyond what the bit count can index counts as the whole table:
// the palette is read as 2^bits entries and the pixels after it keep their colours.
TEST_F(BmpReaderFile, ColoursUsedBeyondTheBitCountCountAsTheFullPalette) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t colorsUsed;
    };
    const std::vector<Case> cases = {
        {1, 3}, {1, 0x10000}, {4, 17}, {4, 0xFFFFFFFF}, {8, 257}, {8, 0x10000}, {8, 0x12345678},
    };
    for (const Case& c : cases) {
        for (const bool fileHeader : {true, false}) {
            TestBitmap bmp;
            bmp.fileHeader = fileHeader;
            bmp.bitCount = c.bitCount;
            bmp.colorsUsed = c.colorsUsed;
            const std::uint32_t entries = 1u << c.bitCount;
            for (std::uint32_t i = 0; i < entries; ++i) bmp.palette.push_back(i == entries - 1 ? 0xC0FFEE : 0x000011);
            bmp.pixels = {0xFF, 0, 0, 0};  // the first pixel is the last entry
            Decoded d(Read(bmp.Build()));
            ASSERT_NE(d.image, nullptr) << c.bitCount << " bits, " << c.colorsUsed << " used";
            EXPECT_EQ(d.At(0, 0), (Color{0xC0, 0xFF, 0xEE})) << c.bitCount << " bits, " << c.colorsUsed << " used";
            EXPECT_TRUE(messages.Lines().empty());
        }
    }
}

// A file that cannot be opened, is empty or is no regular file: the Slovak reason is the open
// message with the path, one line of its own (no line feed in it, so standard error shows no
// blank line after it); the English one says which. Nothing is written to standard error.
TEST_F(BmpReaderFile, FilesThatCannotBeOpenedOrAreEmptyGiveTheOpenMessageWithThePath) {
    std::ofstream("empty.bmp").close();
    std::filesystem::create_directory("folder.bmp");
    const std::string missing = std::string("the file cannot be opened (") + std::strerror(ENOENT) + ").";
    const std::string notRegular = "it is not a regular file.";
    struct Case {
        const char* path;
        std::string english;
    };
    std::vector<Case> cases = {{"empty.bmp", "the file is empty."}, {"no/such/file.bmp", missing}};
#ifndef _WIN32
    // Windows opens no folder as a file; elsewhere it opens and is refused as no regular file.
    cases.push_back({"folder.bmp", notRegular});
    ASSERT_EQ(mkfifo("fifo.bmp", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.bmp");
    cases.push_back({"fifo.bmp", notRegular});
    cases.push_back({"zero.bmp", notRegular});
#else
    cases.push_back({"folder.bmp", std::string("the file cannot be opened (") + std::strerror(EACCES) + ")."});
#endif
    for (const Case& c : cases) {
        why = {};
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReadDibFile(c.path, 0, &why), nullptr) << c.path;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.path;
        EXPECT_EQ(why.english, c.english) << c.path;
        const std::string slovak = c.english == notRegular
                                       ? "Nie je to oby\xe8" "ajn\xfd s\xfa" "bor."
                                       : std::string("Failed to open DIB file ") + c.path + ".";
        EXPECT_EQ(why.slovak, slovak) << c.path;
    }
}

// Every byte the reader holds counts: the file's buffer (its size and one byte more, read in
// one block), the picture, GLU's copies and the driver's levels. With exactly that left in
// the load budget the picture is read; one byte less refuses it before its pixels are taken.
TEST_F(BmpReaderFile, PictureIsReadWithExactlyItsLoadLeftAndRefusedWithOneByteLess) {
    TestBitmap rle;  // 300 x 200 at 8 bits, RLE8 that ends at once
    rle.width = 300;
    rle.height = 200;
    rle.bitCount = 8;
    rle.compression = 1;
    rle.colorsUsed = 1;
    rle.palette = {0x405060};
    rle.pixels = {0, 1};
    TestBitmap rows;  // 3 x 2 at 24 bits
    rows.width = 3;
    rows.height = 2;
    rows.pixels = Bytes(24, 7);
    for (const TestBitmap& bmp : {rle, rows}) {
        const Bytes bytes = bmp.Build();
        const std::uint64_t load =
            TextureLoadBytes(bytes.size() + 1, static_cast<std::uint64_t>(bmp.width),
                             static_cast<std::uint64_t>(bmp.height), 3, 0);
        for (const std::uint64_t left : {load, load - 1}) {
            const LoadScope scene;
            ASSERT_TRUE(ChargeLoadBytes(MaxLoadBytes - left));
            why = {};
            Decoded d(Read(bytes));
            EXPECT_EQ(d.image != nullptr, left == load) << bmp.width << " x " << bmp.height << ", " << left << " left";
            if (left != load) {
                ExpectReason("Out of memory.", std::to_string(bmp.width) + " wide");
            }
        }
    }
}

// --- Header rules ---------------------------------------------------------------------------

TEST(PaletteEntryCount, FollowsTheHeaderKindBitCountAndColoursUsed) {
    struct Case {
        std::uint32_t size;
        std::uint16_t bitCount;
        std::uint32_t colorsUsed;
        std::uint16_t expected;
    };
    const std::vector<Case> cases = {
        {12, 1, 0, 2}, {12, 4, 0, 16}, {12, 8, 0, 256}, {12, 24, 0, 0}, {12, 8, 7, 256},
        {40, 1, 0, 2}, {40, 4, 0, 16}, {40, 8, 0, 256}, {40, 16, 0, 0}, {40, 24, 0, 0},
        {40, 32, 0, 0}, {40, 2, 0, 0}, {40, 8, 16, 16}, {40, 24, 256, 256},
        // Beyond what 1, 4 or 8 bits can index: the whole table.
        {40, 1, 1, 1}, {40, 1, 3, 2}, {40, 4, 16, 16}, {40, 4, 17, 16}, {40, 8, 256, 256},
        {40, 8, 257, 256}, {40, 8, 0x12345678, 256}, {40, 8, 0x10000, 256},
        // Other bit counts index no palette: the count is cut to 16 bits.
        {40, 24, 0x12345678, 0x5678}, {40, 16, 300, 300}, {40, 32, 0x10000, 0},
    };
    for (const Case& c : cases) {
        DibHeader h{};
        h.size = c.size;
        h.bitCount = c.bitCount;
        h.colorsUsed = c.colorsUsed;
        EXPECT_EQ(PaletteEntryCount(h), c.expected)
            << c.size << " bytes, " << c.bitCount << " bits, " << c.colorsUsed << " used";
    }
}

TEST(ConvertDibHeader, CoreHeaderBecomesAnInfoHeaderWithItsPaletteCount) {
    DibHeader core{};
    core.size = 12;
    core.width = 3;
    core.height = 2;
    core.planes = 1;
    core.bitCount = 1;
    const DibHeader h = ConvertDibHeader(core);
    EXPECT_EQ(h.size, 40u);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 1);
    EXPECT_EQ(h.compression, 0u);
    EXPECT_EQ(h.imageSize, 2u);  // one byte per row, no fill
    EXPECT_EQ(h.colorsUsed, 2u);
    EXPECT_EQ(h.colorsImportant, 2u);
}

TEST(ConvertDibHeader, ImageSizeZeroIsRecomputedWithoutRowFill) {
    DibHeader info{};
    info.size = 40;
    info.width = 10;
    info.height = 8;
    info.bitCount = 4;
    const DibHeader h = ConvertDibHeader(info);
    EXPECT_EQ(h.imageSize, 40u);
    EXPECT_EQ(h.colorsUsed, 16u);

    info.imageSize = 64;
    info.colorsUsed = 5;
    EXPECT_EQ(ConvertDibHeader(info).imageSize, 64u);
    EXPECT_EQ(ConvertDibHeader(info).colorsUsed, 5u);
}

TEST(ConvertDibHeader, ColoursUsedIsThePaletteThatIsRead) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t colorsUsed;
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {8, 0, 256}, {8, 20, 20}, {8, 0x10000, 256}, {4, 1000, 16}, {24, 0, 0}, {24, 256, 256},
        {24, 0x12345678, 0x5678},
    };
    for (const Case& c : cases) {
        DibHeader info{};
        info.size = 40;
        info.width = 4;
        info.height = 4;
        info.bitCount = c.bitCount;
        info.colorsUsed = c.colorsUsed;
        EXPECT_EQ(ConvertDibHeader(info).colorsUsed, c.expected) << c.bitCount << " bits, " << c.colorsUsed;
    }
}

// --- The BMP Suite, row by row of its manifest ----------------------------------------------

struct ManifestRow {
    std::string file;
    std::string expected;  // a reference picture, "reject: <message>" or "safe"
};

std::vector<ManifestRow> ReadManifest() {
    std::vector<ManifestRow> rows;
    std::ifstream in(FixturePath("bmp/MANIFEST.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ManifestRow row;
        std::getline(fields, row.file, '\t');
        std::getline(fields, row.expected, '\t');
        rows.push_back(row);
    }
    return rows;
}

struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;  // top row first
};

// A binary PPM (P6, maxval 255).
bool ReadPpm(const std::string& path, Picture& picture) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255) return false;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
    return bool(in);
}

std::uint16_t StoredBitCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() >= 30 ? static_cast<std::uint16_t>(bytes[28] | bytes[29] << 8) : 0;
}

class BmpSuite : public ::testing::TestWithParam<ManifestRow> {
protected:
    void TearDown() override { EXPECT_EQ(messages.Lines(), std::vector<std::string>{}); }

    MessageRecorder messages;
    LoadReason why;
};

TEST_P(BmpSuite, DecodesAsTheManifestSays) {
    const ManifestRow& row = GetParam();
    const std::string path = FixturePath("bmp/" + row.file);
    Decoded d(ReadDibFile(path.c_str(), 0, &why));

    if (row.expected == "safe") {
        if (d.image) {
            EXPECT_GT(d.image->width, 0);
            EXPECT_GT(d.image->height, 0);
            EXPECT_NE(d.image->pixels, nullptr);
        } else {
            ExpectReason(why, why.slovak, row.file);
        }
        return;
    }
    const std::string rejectPrefix = "reject: ";
    if (row.expected.rfind(rejectPrefix, 0) == 0) {
        EXPECT_EQ(d.image, nullptr);
        ExpectReason(why, row.expected.substr(rejectPrefix.size()), row.file);
        return;
    }

    Picture reference;
    ASSERT_TRUE(ReadPpm(FixturePath("bmp/reference/" + row.expected), reference)) << row.expected;
    ASSERT_NE(d.image, nullptr) << messages.Lines().size() << " messages";
    EXPECT_TRUE(messages.Lines().empty());
    ASSERT_EQ(d.image->width, reference.width);
    ASSERT_EQ(d.image->height, reference.height);

    const int tolerance = StoredBitCount(path) == 16 ? 4 : 0;
    int mismatches = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const std::uint8_t* want = &reference.pixels[((reference.height - 1 - y) * reference.width + x) * 3];
            const Color got = d.At(x, y);
            const int channels[3] = {got.r, got.g, got.b};
            bool close = true;
            for (int i = 0; i < 3; ++i) close = close && std::abs(channels[i] - want[i]) <= tolerance;
            if (!close && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << x << ", row " << y << " from the bottom: " << got
                              << ", reference " << Color{want[0], want[1], want[2]};
        }
    }
    EXPECT_EQ(mismatches, 0);
}

std::string RowName(const ::testing::TestParamInfo<ManifestRow>& info) {
    std::string name;
    for (char c : info.param.file.substr(info.param.file.find('/') + 1))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

TEST(BmpSuiteManifest, ListsTheSuiteFiles) {
    const std::vector<ManifestRow> rows = ReadManifest();
    ASSERT_FALSE(rows.empty()) << FixturePath("bmp/MANIFEST.tsv");
    for (const ManifestRow& row : rows)
        EXPECT_TRUE(std::ifstream(FixturePath("bmp/" + row.file)).good()) << row.file;
}

INSTANTIATE_TEST_SUITE_P(Manifest, BmpSuite, ::testing::ValuesIn(ReadManifest()), RowName);

}  // namespace
