/*
 * Checks how data/init.txt is turned into display settings. ReadSettings puts its results into
 * globals and returns 1 when the user should be asked about the display, so ReadFrom and ReadAfter
 * prepare the file in a scratch folder, reset the globals, read, and return a snapshot. The reset
 * must come before each read, because a key that the file lacks leaves its global alone. The last
 * tests call ReadSettingLine directly, to pin down how a line is split and cut.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// count bytes of comment lines of at most 99 bytes each.
std::string Filler(std::size_t count) {
    // No line exceeds 99 bytes, because the reader takes a longer one in pieces and the second
    // piece would no longer begin with a slash. Filler(65525) gives 661 lines of 99 bytes and one
    // of 86.
    std::string text;
    while (count > 0) {
        const std::size_t line = count < 99 ? count : 99;
        // A full line is a slash, 97 times x and the newline. A remainder of 1 becomes a bare
        // newline; line - 2 would wrap round to a huge unsigned count there.
        if (line >= 2) {
            text += '/';
            text.append(line - 2, 'x');
        }
        text += "\n";
        count -= line;
    }
    return text;
}

// The expected values are written as brace lists in this order, so moving a field changes the
// meaning of every case. english is 1 for English and 0 for Slovak; ask is what ReadSettings
// returned.
struct Settings {
    int width, height, bits, fullscreen, english, ask;
};

void ResetDisplaySettings() {
    screenWidth = 800;
    screenHeight = 600;
    colorBits = 16;
    fullscreen = 1;
    englishText = TextLanguage::English;
}

// A null pointer means no data folder and no file, while an empty string means an empty file. The
// two differ: the first asks, the second does not.
Settings ReadFrom(const std::string* content) {
    testing_support::ScratchDirectory scratch;
    if (content) {
        std::filesystem::create_directory("data");
        // Binary mode keeps "\r\n" and the byte counts as given on every platform, and the
        // temporary stream is closed before the file is read.
        std::ofstream("data/init.txt", std::ios::binary) << *content;
    }
    ResetDisplaySettings();
    const int ask = ReadSettings();
    return {screenWidth, screenHeight, colorBits, fullscreen, static_cast<int>(englishText), ask};
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct SettingsCase {
    const char* name;
    std::string content;
    Settings expected;
};

class ReadSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ReadSettingsTest, GivesTheExpectedDisplaySettings) {
    const SettingsCase& c = GetParam();
    const Settings s = ReadFrom(&c.content);
    // Compared one by one, so that a failure shows which setting is off.
    EXPECT_EQ(s.width, c.expected.width);
    EXPECT_EQ(s.height, c.expected.height);
    EXPECT_EQ(s.bits, c.expected.bits);
    EXPECT_EQ(s.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(s.english, c.expected.english);
    EXPECT_EQ(s.ask, c.expected.ask);
}

// 150 characters: a comment of 99, then 51 that are read as a line of their own.
std::string LongCommentLine() {
    std::string line(1, '/');
    // 1 + 98 bytes fill the first piece. The other 51 are "width=640" and 42 spaces; having no
    // slash, they count as a setting, and the spaces drop out.
    line.append(98, 'x').append("width=640").append(42, ' ').append(1, '\n');
    return line;
}

// Expected values are width, height, bits, fullscreen, english, ask. Width and height below 1 fall
// back to 800 and 600, but of the colour depths only 0 is replaced: -8 stays. An m after
// fullscreen=n keeps the 0 and still asks. "width=6401\n" is 11 bytes, so behind Filler(65536 -
// 11) it ends exactly at the bound and the height after it is not seen. Behind Filler(65536 - 9)
// just "width=640" fits, which gives 640.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingsTest,
    ::testing::Values(
        SettingsCase{"EmptyFileSetsNothingAndAsksNothing", "", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"AllKeys", "width=1024\nheight=768\ncolorbit=32\nfullscreen=n\nlanguage=1\n",
                     {1024, 768, 32, 0, 0, 0}},
        SettingsCase{"KeysAreCaseInsensitiveAndSpacesVanish",
                     "  Wid th = 6 40 \n\tHEIGHT\t=\t480\ncolor bit = 24\n", {640, 480, 24, 1, 1, 0}},
        SettingsCase{"CommentAfterValue", "FullScreen = No / comment\n", {800, 600, 16, 0, 1, 0}},
        SettingsCase{"CommentLineIsIgnored", "/ width = 320\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"SlashEndsAValue", "width=64/0\n", {64, 600, 16, 1, 1, 0}},
        SettingsCase{"FullscreenYes", "fullscreen=n\nfullscreen=Yes\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"FullscreenAno", "fullscreen=n\nfullscreen=ano\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"FullscreenMAsks", "fullscreen = M\n", {800, 600, 16, 1, 1, 1}},
        SettingsCase{"FullscreenMaybeAsks", "fullscreen=maybe\n", {800, 600, 16, 1, 1, 1}},
        SettingsCase{"FullscreenMKeepsAnEarlierNo", "fullscreen=n\nfullscreen=m\n", {800, 600, 16, 0, 1, 1}},
        SettingsCase{"FullscreenOneHasNoEffect", "fullscreen=1\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"FullscreenEmptyHasNoEffect", "fullscreen=\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"LanguageZeroIsEnglish", "language=1\nlanguage=0\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"LanguageOneIsSlovak", "language=1\n", {800, 600, 16, 1, 0, 0}},
        SettingsCase{"LanguageTwoChangesNothing", "language=1\nlanguage=2\n", {800, 600, 16, 1, 0, 0}},
        SettingsCase{"LanguageWithoutEqualsReadsAsZero", "language=1\nlanguage\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"ZeroSizesAreReplaced", "width=0\nheight=0\ncolorbit=0\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"LetterWidthReadsAsZeroAndIsReplaced", "width=abc\n", {800, 600, 16, 1, 1, 0}},
        SettingsCase{"SizesBelowOneAreReplaced", "width=-5\nheight=-2147483648\ncolorbit=-8\n",
                     {800, 600, -8, 1, 1, 0}},
        SettingsCase{"SizesOfOneStay", "width=1\nheight=1\n", {1, 1, 16, 1, 1, 0}},
        // Only the first 64 KiB are read: a line that ends there is whole, one byte further
        // it is cut where the bound falls, and what lies beyond is absent.
        SettingsCase{"LineEndingAtThe64KiBBoundIsRead", Filler(65536 - 11) + "width=6401\nheight=480\n",
                     {6401, 600, 16, 1, 1, 0}},
        SettingsCase{"LineAcrossThe64KiBBoundIsCutThere", Filler(65536 - 9) + "width=6401\n",
                     {640, 600, 16, 1, 1, 0}},
        SettingsCase{"DigitsStopAtTheFirstOtherCharacter", "width=640x480\n", {640, 600, 16, 1, 1, 0}},
        SettingsCase{"HugeNumberIsHeldAtTheIntRange", "width=99999999999999999999\n",
                     {2147483647, 600, 16, 1, 1, 0}},
        SettingsCase{"LastLineWins", "width=640\nwidth=1280\n", {1280, 600, 16, 1, 1, 0}},
        SettingsCase{"FurtherEqualsAreSkipped", "width==6=4\n", {64, 600, 16, 1, 1, 0}},
        SettingsCase{"CrLfLineEnds", "width=640\r\nfullscreen=n\r\nlanguage=1\r\n\r\n",
                     {640, 600, 16, 0, 0, 0}},
        SettingsCase{"UnknownKeysAreIgnored", "depth=24\nwidth=320\n", {320, 600, 16, 1, 1, 0}},
        SettingsCase{"NoFinalNewline", "height=240", {800, 240, 16, 1, 1, 0}},
        SettingsCase{"LongCommentLineContinuesAsALine", LongCommentLine(), {640, 600, 16, 1, 1, 0}}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(ReadSettings, MissingFileAsksAndKeepsDefaults) {
    const Settings s = ReadFrom(nullptr);
    // This is what sets a missing file apart from an empty one, which leaves the same sizes but
    // returns 0.
    EXPECT_EQ(s.ask, 1);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.bits, 16);
    EXPECT_EQ(s.english, 1);
}

// data/init.txt made by `make` in a scratch folder, then read.
Settings ReadAfter(const std::function<void()>& make) {
    testing_support::ScratchDirectory scratch;
    std::filesystem::create_directory("data");
    // Runs inside the scratch folder with data already there, so it can use the relative path
    // data/init.txt.
    make();
    ResetDisplaySettings();
    const int ask = ReadSettings();
    return {screenWidth, screenHeight, colorBits, fullscreen, static_cast<int>(englishText), ask};
}

// The same values that ResetDisplaySettings puts in, so a match means that nothing from the file
// got through.
void ExpectAskedWithDefaults(const Settings& s) {
    EXPECT_EQ(s.ask, 1);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.bits, 16);
    EXPECT_EQ(s.fullscreen, 1);
    EXPECT_EQ(s.english, 1);
}

// On Linux, opening a directory for reading can succeed and just the read fails, so a successful
// open is no proof of a file.
TEST(ReadSettings, DirectoryInPlaceOfTheFileAsksAsAMissingFileDoes) {
    ExpectAskedWithDefaults(ReadAfter([] { std::filesystem::create_directory("data/init.txt"); }));
}

#ifndef _WIN32
// A FIFO without a writer would hold the open for ever and /dev/zero would never end: neither
// is read, the name goes to standard error and the question is asked as for a missing file.
TEST(ReadSettings, FifoOrDeviceInPlaceOfTheFileIsNotReadAndIsNamed) {
    // Two of the three are links, so the kind of file has to be judged by what the link leads to.
    const std::vector<std::function<void()>> makers = {
        [] { ASSERT_EQ(mkfifo("data/init.txt", 0600), 0); },
        [] { std::filesystem::create_symlink("/dev/zero", "data/init.txt"); },
        [] { std::filesystem::create_symlink("/dev/urandom", "data/init.txt"); },
    };
    for (const auto& make : makers) {
        ::testing::internal::CaptureStderr();
        const Settings s = ReadAfter(make);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "data/init.txt: not a regular file\n");
        ExpectAskedWithDefaults(s);
    }
}
#endif

TEST(ReadSettings, FileWithoutReadPermissionAsksAsAMissingFileDoes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no permission bits: std::filesystem::permissions only sets the "
                    "read-only attribute, which does not stop reading";
#else
    // Root would read the file in spite of its permissions and get 640 and no fullscreen.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
#endif
    ExpectAskedWithDefaults(ReadAfter([] {
        // Both values differ from the defaults, so reading the file after all would show. The
        // permissions are taken away once it is written.
        std::ofstream("data/init.txt") << "fullscreen = n\nwidth = 640\n";
        std::filesystem::permissions("data/init.txt", std::filesystem::perms::none);
    }));
}

std::FILE* FileWith(const std::string& content) {
    // std::tmpfile opens in binary update mode, so carriage returns survive, and the file is
    // deleted when the caller closes it.
    std::FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    // C requires repositioning between writing and reading the same stream; this also goes back to
    // the start.
    std::rewind(f);
    return f;
}

TEST(ReadSettingLine, SplitsKeyAndValueAndKeepsCarriageReturns) {
    // The first "=" ends the key and later ones are dropped, as are spaces: "Col or=Bit=s\r"
    // becomes "Color" and "Bits\r". The carriage return stays for the caller to deal with, so a
    // line that looks blank has the key "\r".
    std::FILE* f = FileWith("Col or=Bit=s\r\n\r\n");
    char line[100], key[100], value[100];
    ASSERT_EQ(ReadSettingLine(line, f, key, value, 100), 1);
    EXPECT_STREQ(key, "Color");
    EXPECT_STREQ(value, "Bits\r");
    ASSERT_EQ(ReadSettingLine(line, f, key, value, 100), 1);
    EXPECT_STREQ(key, "\r");
    EXPECT_STREQ(value, "");
    // 0 means the end of the file, and the line buffer is emptied rather than left with the
    // previous text.
    EXPECT_EQ(ReadSettingLine(line, f, key, value, 100), 0);
    EXPECT_STREQ(line, "");
    std::fclose(f);
}

TEST(ReadSettingLine, DeliversLongLinesInPiecesOf99) {
    std::FILE* f = FileWith(std::string(150, 'k') + "\n");
    char line[100], key[100], value[100];
    // A buffer of 100 holds 99 characters and the terminator. The 150 letters arrive as 99 and 51,
    // and both calls return 1, so the caller sees the rest as a line of its own.
    ASSERT_EQ(ReadSettingLine(line, f, key, value, 100), 1);
    EXPECT_EQ(std::string(key).size(), 99u);
    ASSERT_EQ(ReadSettingLine(line, f, key, value, 100), 1);
    EXPECT_EQ(std::string(key).size(), 51u);
    EXPECT_EQ(ReadSettingLine(line, f, key, value, 100), 0);
    std::fclose(f);
}

TEST(ReadSettingLine, ValueOfAFullLineFitsItsBuffer) {
    std::FILE* f = FileWith("=" + std::string(120, 'v'));
    char line[100], key[100], value[100];
    ASSERT_EQ(ReadSettingLine(line, f, key, value, 100), 1);
    EXPECT_STREQ(key, "");
    // The first piece is "=" and 98 letters, so the value and its terminator take 99 of the 100
    // bytes. The other 22 letters remain unread.
    EXPECT_EQ(std::string(value).size(), 98u);
    std::fclose(f);
}

}  // namespace
