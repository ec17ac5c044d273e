#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/JpegReader.h"
#include "assets/LoadBudget.h"
#include "assets/TextureLoader.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

struct FreeJpeg {
    void operator()(JpegImage* image) const {
        std::free(image->pixels);
        std::free(image);
    }
};
using JpegPtr = std::unique_ptr<JpegImage, FreeJpeg>;

// The reader shows no box of its own, whatever the file: every read here checks that, and
// gives the reason of a refusal to why.
JpegPtr Read(const std::string& path, LoadReason* why = nullptr) {
    MessageRecorder messages;
    JpegPtr image(ReadJpeg(path.c_str(), 0, why));
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{}) << path;
    return image;
}

// The reason of a read that the reader must refuse.
LoadReason Refused(const std::string& path) {
    LoadReason why;
    EXPECT_EQ(Read(path, &why), nullptr) << path;
    return why;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// testorig.jpg (baseline, 4:2:0) with its frame header declaring width x height and cut to
// its first `keep` bytes; progressive turns the frame into a progressive one (SOF2). The
// library decodes the declared picture from the data that is there and makes up the rest.
std::string Declaring(std::uint16_t width, std::uint16_t height, std::size_t keep,
                      bool progressive = false) {
    std::string bytes = Slurp(FixturePath("jpeg/testorig.jpg"));
    const std::size_t frame = bytes.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame == std::string::npos) return bytes;
    if (progressive) bytes[frame + 1] = '\xC2';
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes.substr(0, keep);
}

// The highest resident size of this process so far; each test runs in a process of its own.
using testing_support::PeakResidentBytes;

const std::string OutOfMemory = "Insufficient memory (case 0)";
const std::string OutOfMemoryInEnglish =
    "the picture needs more memory than loading may take (the JPEG library says: "
    "Insufficient memory (case 0)).";

// A binary PPM (P6, maxval 255) as the reference decoder wrote it: header fields separated
// by single whitespace characters, no comments, top row first.
struct Ppm {
    int width = 0;
    int height = 0;
    std::string pixels;
};

Ppm ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Ppm ppm;
    in >> magic >> ppm.width >> ppm.height >> maxval;
    in.get();
    ppm.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxval, 255);
    EXPECT_EQ(ppm.pixels.size(), static_cast<std::size_t>(ppm.width) * ppm.height * 3);
    return ppm;
}

// Rows of the image (bottom first) that differ from the reference row they stand for.
std::vector<int> RowsDifferingFromReference(const JpegImage& image, const Ppm& ppm) {
    std::vector<int> differing;
    const std::size_t rowBytes = static_cast<std::size_t>(image.rowBytes);
    for (int i = 0; i < image.height; ++i) {
        const char* reference = ppm.pixels.data() + (ppm.height - 1 - i) * rowBytes;
        if (std::memcmp(image.pixels + i * rowBytes, reference, rowBytes) != 0)
            differing.push_back(i);
    }
    return differing;
}

struct ReferenceCase {
    const char* jpeg;
    const char* ppm;
};

class JpegAgainstReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(JpegAgainstReference, DecodesToTheReferenceRowsBottomFirst) {
    const Ppm ppm = ReadPpm(FixturePath(GetParam().ppm));
    const JpegPtr image = Read(FixturePath(GetParam().jpeg));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, ppm.width);
    EXPECT_EQ(image->height, ppm.height);
    ASSERT_EQ(image->rowBytes, 3 * ppm.width);
    EXPECT_EQ(RowsDifferingFromReference(*image, ppm), std::vector<int>{});
}

// Named by the JPEG file without its folder and extension: testorig, testimgint.
std::string ReferenceName(const ::testing::TestParamInfo<ReferenceCase>& info) {
    const std::string path = info.param.jpeg;
    const std::size_t start = path.rfind('/') + 1;
    return path.substr(start, path.rfind('.') - start);
}

INSTANTIATE_TEST_SUITE_P(IjgImages, JpegAgainstReference,
                         ::testing::Values(ReferenceCase{"jpeg/testorig.jpg", "jpeg/testorig.ppm"},
                                           ReferenceCase{"jpeg/testimgint.jpg",
                                                         "jpeg/testimgint.ppm"}),
                         ReferenceName);

TEST(ReadJpeg, GreyscaleHasOneBytePerPixelBottomRowFirst) {
    const JpegPtr image = Read(FixturePath("jpeg/grey.jpg"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 13);
    EXPECT_EQ(image->height, 7);
    EXPECT_EQ(image->rowBytes, 13);
    // The picture brightens downwards: 180 at the bottom, 0 at the top.
    EXPECT_NEAR(image->pixels[0], 180, 3);
    EXPECT_NEAR(image->pixels[6 * 13 + 12], 0, 3);
}

TEST(ReadJpeg, MissingFileGivesNothingAndSaysItCannotBeOpened) {
    const LoadReason why = Refused(FixturePath("jpeg/no-such-file.jpg"));
    EXPECT_EQ(why.english,
              std::string("the file cannot be opened (") + std::strerror(ENOENT) + ").");
    EXPECT_EQ(why.slovak, "Unable to load JPG File!");
}

// Files the library refuses: the reader gives the library's own text as its reason and
// returns nothing, and the process goes on (a following read still works).
struct RefusedCase {
    const char* label;
    std::string bytes;
    const char* libraryText;
};

std::vector<RefusedCase> RefusedCases() {
    const std::string original = Slurp(FixturePath("jpeg/testorig.jpg"));
    return {
        {"TwelveBit", Slurp(FixturePath("jpeg/testorig12.jpg")),
         "Unsupported JPEG data precision 12"},
        {"Text", "This is a note, not a picture.\n", "Not a JPEG file"},
        {"Empty", "", "Empty input file"},
        {"EndsInsideTheHeaders", original.substr(0, 200), "missing SOS marker"},
    };
}

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class JpegRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JpegRefused, GivesTheLibraryMessageAndNothingElse) {
    ScratchDirectory scratch;
    WriteFile("refused.jpg", GetParam().bytes);
    const LoadReason why = Refused("refused.jpg");
    EXPECT_NE(why.slovak.find(GetParam().libraryText), std::string::npos) << why.slovak;
    EXPECT_EQ(why.english, "it cannot be decoded as a JPEG picture (the JPEG library says: " +
                               why.slovak + ").");

    EXPECT_NE(Read(FixturePath("jpeg/testorig.jpg")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegRefused, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ReadJpeg, TruncatedFileStillDecodesWithItsTopRowsIntact) {
    ScratchDirectory scratch;
    const std::string original = Slurp(FixturePath("jpeg/testorig.jpg"));
    WriteFile("truncated.jpg", original.substr(0, original.size() / 2));
    const Ppm ppm = ReadPpm(FixturePath("jpeg/testorig.ppm"));

    const JpegPtr image = Read("truncated.jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 227);
    EXPECT_EQ(image->height, 149);
    // The top of the picture was in the first half of the file; the bottom is made up.
    const std::size_t rowBytes = static_cast<std::size_t>(image->rowBytes);
    const std::uint8_t* topRow = image->pixels + (image->height - 1) * rowBytes;
    EXPECT_EQ(std::memcmp(topRow, ppm.pixels.data(), rowBytes), 0);
    EXPECT_FALSE(RowsDifferingFromReference(*image, ppm).empty());
}

}  // namespace

namespace {

// --- The memory budget ----------------------------------------------------------------------

// 3,000 bytes declaring 18000 x 18000: 972 MB of picture, refused before any is taken.
TEST(ReadJpeg, HugeDeclaredPictureIsRefusedBeforeItsMemoryIsTaken) {
    ScratchDirectory scratch;
    WriteFile("huge.jpg", Declaring(18000, 18000, 3000));
    const std::uint64_t before = PeakResidentBytes();
    const LoadReason why = Refused("huge.jpg");
    EXPECT_LT(PeakResidentBytes() - before, std::uint64_t{16} << 20);
    EXPECT_EQ(why.slovak, OutOfMemory);
    EXPECT_EQ(why.english, OutOfMemoryInEnglish);
}

// A progressive file of components sampled 1 x 1 whose every scan repeats the first DC scan
// of all of them, with no data behind it (the library reads zeros): each scan walks every
// block, and the file decodes to a flat grey picture. Arithmetic-coded (SOF10) or
// Huffman-coded (SOF2, one code for category 0).
std::string ScanFlood(std::uint16_t width, std::uint16_t height, int components, int scans,
                      bool arithmetic = true) {
    const auto segment = [](int marker, const std::string& payload) {
        const std::size_t length = payload.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)} + payload;
    };
    std::string out = "\xFF\xD8";
    out += segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    std::string frame = {8, static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                         static_cast<char>(width >> 8), static_cast<char>(width & 0xFF),
                         static_cast<char>(components)};
    for (int i = 1; i <= components; ++i) frame += std::string{static_cast<char>(i), 0x11, 0};
    out += segment(arithmetic ? 0xCA : 0xC2, frame);
    if (!arithmetic) out += segment(0xC4, std::string{0, 1} + std::string(15, '\0') + std::string(1, '\0'));
    std::string scan(1, static_cast<char>(components));
    for (int i = 1; i <= components; ++i) scan += std::string{static_cast<char>(i), 0};
    scan += std::string(3, '\0');
    const std::string sos = segment(0xDA, scan);
    for (int i = 0; i < scans; ++i) out += sos;
    return out + "\xFF\xD9";
}

std::string ScanRefused(int scan) { return "Invalid scan script at entry " + std::to_string(scan); }

// A file of several scans is decoded through whole-image coefficient buffers, two bytes per
// coefficient of every block in whole MCUs, which count with the picture and its texture:
// with exactly the whole load left in the budget the picture is read, with one byte less it
// is refused before its memory is taken. 2000 x 2000 in three components sampled 1 x 1 has
// 3 x 250 x 250 blocks of 128 bytes; the baseline file holds a row of MCUs only.
TEST(ReadJpeg, CoefficientBuffersOfAProgressiveFileCountInTheBudget) {
    struct Case {
        const char* label;
        std::string bytes;
        std::uint64_t coefficients;
    };
    const std::vector<Case> cases = {
        {"baseline", Declaring(2000, 2000, 3000), 0},
        {"progressive", ScanFlood(2000, 2000, 3, 10), 3 * 250 * 250 * 128},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        WriteFile("big.jpg", c.bytes);
        const std::uint64_t load = TextureLoadBytes(c.coefficients, 2000, 2000, 3, 0);
        for (const std::uint64_t left : {load, load - 1}) {
            const LoadScope scene;
            ASSERT_TRUE(ChargeLoadBytes(MaxLoadBytes - left));
            LoadReason why;
            const JpegPtr image = Read("big.jpg", &why);
            EXPECT_EQ(image != nullptr, left == load) << c.label << ", " << left << " left";
            if (image) {
                EXPECT_EQ(image->width, 2000);
                EXPECT_EQ(image->height, 2000);
            } else {
                EXPECT_EQ(why.slovak, OutOfMemory) << c.label;
                EXPECT_EQ(why.english, OutOfMemoryInEnglish) << c.label;
            }
        }
    }
}

// The work of one decode is bounded: at most 100 scans, and at most 2^25 blocks walked by all
// of them. A scan beyond either is refused, with the library's text naming it, before it is
// walked; up to the bounds the file is read.
TEST(ReadJpeg, ScansBeyondTheWorkLimitsAreRefusedBeforeTheyAreWalked) {
    struct Case {
        const char* label;
        std::string bytes;
        int refusedScan;  // 0: read
    };
    const std::vector<Case> cases = {
        // The attack: 56 KB of one empty scan repeated 4000 times, which took a minute.
        {"4000 arithmetic scans of 2500 x 2500", ScanFlood(2500, 2500, 3, 4000), 101},
        {"4000 Huffman scans of 2500 x 2500", ScanFlood(2500, 2500, 3, 4000, false), 101},
        {"6000 greyscale scans", ScanFlood(2500, 2500, 1, 6000), 101},
        {"100 scans of a small picture", ScanFlood(64, 48, 3, 100), 0},
        {"101 scans of a small picture", ScanFlood(64, 48, 3, 101), 101},
        // 8192 x 4096 in one component: 2^19 blocks a scan, so 64 scans reach 2^25.
        {"64 scans of 2^19 blocks", ScanFlood(8192, 4096, 1, 64, false), 0},
        {"65 scans of 2^19 blocks", ScanFlood(8192, 4096, 1, 65, false), 65},
    };
    ScratchDirectory scratch;
    for (const Case& c : cases) {
        WriteFile("scans.jpg", c.bytes);
        LoadReason why;
        const JpegPtr image = Read("scans.jpg", &why);
        EXPECT_EQ(image != nullptr, c.refusedScan == 0) << c.label;
        if (c.refusedScan != 0) {
            EXPECT_EQ(why.slovak, ScanRefused(c.refusedScan)) << c.label;
        }
    }
}

#ifndef _WIN32
// A name that is no regular file is not read: it is refused as a file that cannot be opened,
// and the reason says why, with nothing on standard error.
TEST(ReadJpeg, FifoDeviceOrFolderIsRefusedAsNoRegularFile) {
    ScratchDirectory scratch;
    ASSERT_EQ(mkfifo("fifo.jpg", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.jpg");
    std::filesystem::create_directory("folder.jpg");
    for (const char* path : {"fifo.jpg", "zero.jpg", "folder.jpg"}) {
        ::testing::internal::CaptureStderr();
        const LoadReason why = Refused(path);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << path;
        EXPECT_EQ(why.english, "it is not a regular file.") << path;
        EXPECT_EQ(why.slovak, "Nie je to oby\xe8" "ajn\xfd s\xfa" "bor.") << path;
    }
}
#endif

}  // namespace
