#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <stb_image.h>

#include "assets/PngWriter.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The PNG of a picture given top row first, or empty when the writer failed.
Bytes Encode(int width, int height, const Bytes& rgb) {
    Bytes png;
    PngWriter writer(width, height, [&](const unsigned char* data, std::size_t size) {
        png.insert(png.end(), data, data + size);
        return true;
    });
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        if (!writer.AddRow(rgb.data() + y * rowBytes)) return {};
    if (!writer.Finish()) return {};
    return png;
}

// stb_image's reader, which shares nothing with the writer.
Bytes Decode(const Bytes& png, int& width, int& height) {
    int channels = 0;
    unsigned char* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width,
                                                  &height, &channels, 3);
    if (!pixels) return {};
    Bytes rgb(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return rgb;
}

struct Picture {
    const char* name;
    int width, height;
    std::function<unsigned char(int x, int y, int channel)> value;
};

class PngWriterTest : public ::testing::TestWithParam<Picture> {};

TEST_P(PngWriterTest, ARowAtATimeGivesThePictureBack) {
    const Picture& p = GetParam();
    Bytes rgb;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(p.value(x, y, c));
    const Bytes png = Encode(p.width, p.height, rgb);
    ASSERT_FALSE(png.empty());
    int width = 0, height = 0;
    const Bytes decoded = Decode(png, width, height);
    ASSERT_FALSE(decoded.empty()) << stbi_failure_reason();
    EXPECT_EQ(width, p.width);
    EXPECT_EQ(height, p.height);
    EXPECT_TRUE(decoded == rgb) << "the pixels differ";
}

unsigned char Noise(int x, int y, int c) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<unsigned char>(h >> 24);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PngWriterTest,
    ::testing::Values(
        Picture{"OnePixel", 1, 1, [](int, int, int c) { return c == 0 ? 255 : 0; }},
        Picture{"OneColumn", 1, 300, [](int, int y, int c) { return static_cast<unsigned char>(y * (c + 1)); }},
        Picture{"Flat", 640, 480, [](int, int, int c) { return static_cast<unsigned char>(40 + c); }},
        Picture{"Gradients", 333, 257,
                [](int x, int y, int c) { return static_cast<unsigned char>(c == 0 ? x : c == 1 ? y : x + y); }},
        // Little for the matches to find: literals, and the filters' choice on every row.
        Picture{"Noise", 517, 131, Noise},
        // Rows that repeat farther back than the window (a row is 24,000 bytes), and short runs
        // of matches within one: matches of every length and distance.
        Picture{"RepeatingBands", 8000, 12,
                [](int x, int y, int c) { return Noise(x % 97, y % 3, c); }},
        // Wide enough that a row crosses several blocks and chunks.
        Picture{"WideNoise", 30000, 4, Noise}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes of a one-pixel picture where they do not depend on the writer's choices: the
// header chunk (with its CRC, which every PNG of this size and kind shares), the zlib stream's
// header, its Adler-32 of the filtered row (0, 255, 0, 0), and the end chunk.
TEST(PngWriter, TheChunksOfAOnePixelPicture) {
    const Bytes png = Encode(1, 1, {255, 0, 0});
    ASSERT_GT(png.size(), 33u + 12u);
    const Bytes start(png.begin(), png.begin() + 33);
    EXPECT_EQ(start, (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,  // signature
                            0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0,
                            0x90, 0x77, 0x53, 0xDE}));
    EXPECT_EQ(Bytes(png.end() - 12, png.end()),
              (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
    // The IDAT chunk: its data begins with the zlib header and ends with the Adler-32.
    const std::size_t length = (std::size_t{png[33]} << 24) | (png[34] << 16) | (png[35] << 8) | png[36];
    ASSERT_EQ(Bytes(png.begin() + 37, png.begin() + 41), (Bytes{'I', 'D', 'A', 'T'}));
    const Bytes data(png.begin() + 41, png.begin() + 41 + static_cast<std::ptrdiff_t>(length));
    ASSERT_GE(data.size(), 6u);
    EXPECT_EQ(data[0], 0x78);
    EXPECT_EQ((data[0] * 256 + data[1]) % 31, 0);
    EXPECT_EQ(Bytes(data.end() - 4, data.end()), (Bytes{0x03, 0x01, 0x01, 0x00}));
}

TEST(PngWriter, AFailingSinkStopsTheWriter) {
    int calls = 0;
    PngWriter writer(64, 64, [&](const unsigned char*, std::size_t) { return ++calls < 3; });
    const Bytes row(64 * 3, 7);
    bool added = true;
    for (int y = 0; y < 64; ++y) added = writer.AddRow(row.data()) && added;
    EXPECT_FALSE(added);
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(calls, 3);  // nothing after the failure
}

TEST(PngWriter, AMissingRowFailsTheFinish) {
    Bytes png;
    PngWriter writer(4, 3, [&](const unsigned char* d, std::size_t n) {
        png.insert(png.end(), d, d + n);
        return true;
    });
    const Bytes row(12, 1);
    EXPECT_TRUE(writer.AddRow(row.data()));
    EXPECT_TRUE(writer.AddRow(row.data()));
    EXPECT_FALSE(writer.Finish());
}

}  // namespace
