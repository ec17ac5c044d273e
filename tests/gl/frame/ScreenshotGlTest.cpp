/*
 * Checks what saving a screenshot leaves on disk, against a frame whose pixels are known in
 * advance. The fixture paints that frame with scissored clears; each test then saves through the
 * scene and reads the results back by relative name, from the same scratch folder that the
 * directory listings look at. Later tests plant files or links under screenshot names, or make the
 * write itself fail, and compare the folder's listing and the captured standard error with what is
 * expected. Process-wide state changed on the way, such as the screen size, working directory and
 * file size limit, has to be put back before the next test.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <stb_image.h>

#include "scene/Scene.h"
#include "scene/frame/Screenshot.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int Width = 64;
constexpr int Height = 48;
constexpr int BlueRows = 4;

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they index into the result.
std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A frame of a known picture: red, the top rows blue, the top left 2 x 2 pixels green.
class ScreenshotTest : public testing_support::GlTest {
protected:
    ScreenshotTest() : GlTest(Width, Height) {}

    // A fatal failure in the base set-up returns from that function alone, hence the check before
    // any GL call here. The clears run from the largest area to the smallest, since each paints
    // over the one before.
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        screenWidth = Width;
        screenHeight = Height;
        scene_.viewWidth = Width;
        scene_.viewHeight = Height;
        glViewport(0, 0, Width, Height);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so the top four rows start at y = 48 - 4 = 44, and the
        // green square below at y = 46.
        glScissor(0, Height - BlueRows, Width, BlueRows);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, Height - 2, 2, 2);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left on, the scissor would confine later clears and drawing to the 2 x 2 corner.
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    }
    // The screen size is global and outlives the fixture. It goes back to a fixed 800 x 600, not
    // to a value remembered in SetUp.
    void TearDown() override {
        screenWidth = 800;
        screenHeight = 600;
        GlTest::TearDown();
    }

    testing_support::ScratchDirectory scratch_;
    Scene scene_;
};

// Every entry of a directory: a file by its content, a link by its target.
std::map<std::string, std::string> Entries(const std::string& directory) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // The link test comes first because ReadFile would follow the link: a dangling one would
        // then look like an empty file, and one to a file like a copy of it.
        if (entry.is_symlink()) {
            entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        } else {
            const std::vector<unsigned char> content = ReadFile(entry.path().string());
            entries[name] = std::string(content.begin(), content.end());
        }
    }
    return entries;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Three bytes a pixel, rows packed without padding: column 1 of row 1 is at (1 * 64 + 1) * 3 =
// 195. There is no range check, so the image's size must be asserted beforehand.
Rgb PixelAt(const std::vector<unsigned char>& image, int column, int rowFromTop) {
    const std::size_t at = (static_cast<std::size_t>(rowFromTop) * Width + column) * 3;
    return {image[at], image[at + 1], image[at + 2]};
}

// The samples sit on both sides of each colour edge: (1, 1) is the last green pixel, (2, 0) the
// first blue beside it, (63, 3) the last blue and (0, 4) the first red. An image stored bottom row
// first would have red at (0, 0).
TEST_F(ScreenshotTest, WritesHeaderlessRgbTopRowFirst) {
    scene_.SaveScreenshot();

    const std::vector<unsigned char> image = ReadFile("screen00.raw");
    ASSERT_EQ(image.size(), static_cast<std::size_t>(Width * Height * 3));
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    EXPECT_EQ(PixelAt(image, 0, 0), green);
    EXPECT_EQ(PixelAt(image, 1, 1), green);
    EXPECT_EQ(PixelAt(image, 2, 0), blue);
    EXPECT_EQ(PixelAt(image, Width - 1, BlueRows - 1), blue);
    EXPECT_EQ(PixelAt(image, 0, BlueRows), red);
    EXPECT_EQ(PixelAt(image, Width - 1, Height - 1), red);
}

// The PNG beside the raw file holds the same pixels, decoded by a reader of its own.
TEST_F(ScreenshotTest, WritesAPngOfTheSamePixelsUnderTheSameNumber) {
    scene_.SaveScreenshot();

    const std::vector<unsigned char> raw = ReadFile("screen00.raw");
    const std::vector<unsigned char> png = ReadFile("screen00.png");
    ASSERT_GT(png.size(), 8u);
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for RGB output whatever the file holds, while channels receives the file's
    // own count, so the check on channels below still tells an RGB file from an RGBA one.
    unsigned char* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()),
                                                   &width, &height, &channels, 3);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    // Copied and freed before the expectations, so the decoder's buffer is released however they
    // turn out.
    const std::vector<unsigned char> pixels(decoded, decoded + width * height * 3);
    stbi_image_free(decoded);
    EXPECT_EQ(width, Width);
    EXPECT_EQ(height, Height);
    EXPECT_EQ(channels, 3);
    EXPECT_TRUE(pixels == raw);
}

TEST_F(ScreenshotTest, LeavesThePackAlignmentAsItWas) {
    // GL's default is 4, so 8 shows up a save that resets the alignment to the default or leaves
    // its own value behind.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    scene_.SaveScreenshot();
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(ReadFile("screen00.raw").size(), static_cast<std::size_t>(Width * Height * 3));
}

TEST_F(ScreenshotTest, SuccessiveShotsTakeTheNextNames) {
    ::testing::internal::CaptureStderr();
    // Eleven shots take numbers 00 to 10, which carries the count into the second digit.
    for (int i = 0; i < 11; ++i) scene_.SaveScreenshot();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::exists("screen10.raw"));
    EXPECT_TRUE(std::filesystem::exists("screen10.png"));
    EXPECT_FALSE(std::filesystem::exists("screen11.raw"));
    EXPECT_FALSE(std::filesystem::exists("screen11.png"));
}

TEST_F(ScreenshotTest, AllNamesTakenSaysSoAndChangesNothing) {
    // Each file gets its own text, such as "shot 7", so an overwritten one can be told. The
    // temporary stream closes at the end of the statement, which puts the text on disk before the
    // shot.
    for (int i = 0; i < ScreenshotNameCount; ++i)
        std::ofstream(ScreenshotFileName(i)) << "shot " << i;

    ::testing::internal::CaptureStderr();
    scene_.SaveScreenshot();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Screenshot not saved: screen00.raw to screen98.raw are all taken\n");

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
        (void)entry;
        ++files;
    }
    // The planted files are the whole count, so a stray PNG or temporary file would raise it.
    EXPECT_EQ(files, ScreenshotNameCount);
    for (int i = 0; i < ScreenshotNameCount; ++i) {
        const std::vector<unsigned char> content = ReadFile(ScreenshotFileName(i));
        EXPECT_EQ(std::string(content.begin(), content.end()), "shot " + std::to_string(i));
    }
}

// Links under the first names take them, a dangling one too: the shot goes to the next free
// name, and neither link nor the file one of them points to is touched.
TEST_F(ScreenshotTest, LinksUnderScreenshotNamesStayAsTheyWere) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
    std::ofstream("target") << "kept";
    std::filesystem::create_symlink("target", ScreenshotFileName(0));
    // An existence check that follows links reports this name as free, and writing through it
    // would create "missing"; the full comparison at the end would show that file.
    std::filesystem::create_symlink("missing", ScreenshotFileName(1));

    ::testing::internal::CaptureStderr();
    scene_.SaveScreenshot();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    std::map<std::string, std::string> entries = Entries(scratch_.path());
    EXPECT_EQ(entries["screen02.raw"].size(), static_cast<std::size_t>(Width * Height * 3));
    // The shot's own two files are checked and taken out, so that what remains can be compared as
    // a whole with what was planted.
    entries.erase("screen02.raw");
    EXPECT_EQ(entries["screen02.png"].substr(1, 3), "PNG");
    entries.erase("screen02.png");
    EXPECT_EQ(entries, (std::map<std::string, std::string>{
                           {"screen00.raw", "link to target"},
                           {"screen01.raw", "link to missing"},
                           {"target", "kept"},
                       }));
}

// --- Shots that cannot be written -----------------------------------------------------------

// The tests run as root, where permissions do not stop a write; these ways do. Each sets up
// its failure in the scratch folder and returns what undoes it after the shot.
struct FailureCase {
    // Becomes the end of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no spaces.
    const char* name;
    std::function<std::function<void()>(const std::string& scratch)> fail;
    std::string line;  // on standard error
};

const FailureCase FailureCases[] = {
    {"WorkingDirectoryRemoved",
     [](const std::string& scratch) -> std::function<void()> {
         const std::string gone = scratch + "/gone";
         std::filesystem::create_directory(gone);
         // The order matters: the process enters the empty folder and then removes it, which POSIX
         // systems allow. Creating a file by relative name then fails with ENOENT.
         std::filesystem::current_path(gone);
         std::filesystem::remove(gone);
         // Captures the path by value, because the undo runs after this call's reference parameter
         // has gone.
         return [scratch] { std::filesystem::current_path(scratch); };
     },
     std::string("Screenshot not saved: cannot create screen00.raw: ") + std::strerror(ENOENT) +
         "\n"},
    // A file size limit below the shot's 9216 bytes stands in for a full disk: the write is
    // cut short part way. The names before it are taken by a file and a dangling link.
    {"DiskFullPartWay",
     [](const std::string&) -> std::function<void()> {
         std::ofstream(ScreenshotFileName(0)) << "shot 0";
#ifdef _WIN32
         return [] {};
#else
         std::filesystem::create_symlink("missing", ScreenshotFileName(1));
         rlimit previous{};
         getrlimit(RLIMIT_FSIZE, &previous);
         // Copying the old limits keeps the hard one, so lowering the soft limit can be reversed.
         rlimit limited = previous;
         limited.rlim_cur = 4096;
         // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG
         // instead, so this has to come before the limit is set; the undo runs in the opposite
         // order.
         const auto handler = std::signal(SIGXFSZ, SIG_IGN);
         setrlimit(RLIMIT_FSIZE, &limited);
         return [previous, handler] {
             setrlimit(RLIMIT_FSIZE, &previous);
             std::signal(SIGXFSZ, handler);
         };
#endif
     },
     std::string("Screenshot not saved: cannot write screen02.raw: ") + std::strerror(EFBIG) +
         "\n"},
};

class ScreenshotFailureTest : public ScreenshotTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScreenshotFailureTest, SaysSoInOneLineAndLeavesNoFile) {
#ifdef _WIN32
    // The working directory cannot be removed while in use, and there is no file size limit.
    GTEST_SKIP() << "neither failure can be brought about this way on Windows";
#endif
    // The failure is set up before the listing is taken, so the planted file and link count as
    // part of the folder's earlier state.
    const std::function<void()> undo = GetParam().fail(scratch_.path());
    const std::map<std::string, std::string> before = Entries(scratch_.path());

    ::testing::internal::CaptureStderr();
    scene_.SaveScreenshot();
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Undone before the expectations, so the working directory and the size limit are back before
    // the folder is listed again and results are reported.
    undo();

    EXPECT_EQ(written, GetParam().line);
    // Equal listings mean that a raw file cut off at 4096 bytes was removed again and that no PNG
    // was left beside it.
    EXPECT_EQ(Entries(scratch_.path()), before);
}

// The last argument names each test after its case, where GoogleTest would otherwise use the
// index.
INSTANTIATE_TEST_SUITE_P(Failures, ScreenshotFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
