/*
 * Checks how screenshot files are named, how the first free number is found and how the raw and
 * PNG files are created under it. The search and the creation are separate steps, so a name can be
 * taken between them; the creation must then move on to the next number without touching what is
 * there. The tests that use files set up a ScratchDirectory first and work with relative names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scene/frame/Screenshot.h"
#include "tests/support/TestSupport.h"

namespace {

// The temporary stream closes at the end of the statement, so the file is complete on disk when
// this returns.
void Touch(const std::string& name) { std::ofstream(name) << "x"; }

std::string Content(const std::string& name) {
    // A file that cannot be opened gives an empty string, not an error. The dangling link case
    // below counts on that.
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ScreenshotFileName, HasTwoDigits) {
    EXPECT_EQ(ScreenshotFileName(0), "screen00.raw");
    EXPECT_EQ(ScreenshotFileName(7), "screen07.raw");
    EXPECT_EQ(ScreenshotFileName(10), "screen10.raw");
    EXPECT_EQ(ScreenshotFileName(98), "screen98.raw");
    EXPECT_EQ(ScreenshotFileName(7, ScreenshotFormat::Png), "screen07.png");
}

TEST(FindFreeScreenshotNumber, EmptyDirectoryGivesTheFirstName) {
    testing_support::ScratchDirectory scratch;
    EXPECT_EQ(FindFreeScreenshotNumber(), 0);
}

TEST(FindFreeScreenshotNumber, EleventhScreenshotIsNumberTen) {
    testing_support::ScratchDirectory scratch;
    for (int i = 0; i < 10; ++i) Touch(ScreenshotFileName(i));
    EXPECT_EQ(FindFreeScreenshotNumber(), 10);
}

TEST(FindFreeScreenshotNumber, FillsAGapFirst) {
    testing_support::ScratchDirectory scratch;
    for (int i = 0; i < 5; ++i) Touch(ScreenshotFileName(i));
    std::filesystem::remove(ScreenshotFileName(2));
    EXPECT_EQ(FindFreeScreenshotNumber(), 2);
}

// A number is free only when both of its names are.
TEST(FindFreeScreenshotNumber, APngAloneTakesItsNumber) {
    testing_support::ScratchDirectory scratch;
    Touch(ScreenshotFileName(0, ScreenshotFormat::Png));
    Touch(ScreenshotFileName(1));
    EXPECT_EQ(FindFreeScreenshotNumber(), 2);
}

TEST(FindFreeScreenshotNumber, OtherFilesDoNotCount) {
    testing_support::ScratchDirectory scratch;
    // Each name misses in its own way: one digit instead of two, another extension, and 99, which
    // lies past the last number used, 98.
    Touch("screen0.raw");
    Touch("screen00.bmp");
    Touch("screen99.raw");
    EXPECT_EQ(FindFreeScreenshotNumber(), 0);
}

// Whatever stands under screen00.raw takes the name, also what cannot be read or opened; a
// link is taken by itself, whether or not its target exists. The link's target "target" is
// a file of its own, and "missing" does not exist.
// The link cases cannot run where making a symbolic link needs a privilege (Windows).
bool NeedsLinksWithoutThem(const char* caseName) {
#ifdef _WIN32
    // Goes by the case's name, so a new case that makes a symbolic link must have "Link" in its
    // name to be skipped on Windows.
    return std::string(caseName).find("Link") != std::string::npos;
#else
    (void)caseName;
    return false;
#endif
}

struct TakenCase {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*make)(const std::string& name);
};

class TakenNameTest : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenNameTest, AnythingUnderTheNameTakesIt) {
    if (NeedsLinksWithoutThem(GetParam().name))
        GTEST_SKIP() << "symbolic links need a privilege on Windows";
    testing_support::ScratchDirectory scratch;
    // Made for every case, so that the check of its content also shows that the search did not
    // write through a link.
    std::ofstream("target") << "kept";
    GetParam().make(ScreenshotFileName(0));
    EXPECT_EQ(FindFreeScreenshotNumber(), 1);
    EXPECT_EQ(Content("target"), "kept");
    // Opening a dangling link for writing would create its target, so a search that probed names
    // that way would leave this file behind.
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

INSTANTIATE_TEST_SUITE_P(
    FindFreeScreenshotNumber, TakenNameTest,
    ::testing::Values(
        TakenCase{"Directory",
                  [](const std::string& name) { std::filesystem::create_directory(name); }},
        TakenCase{"UnreadableFile",
                  [](const std::string& name) {
                      Touch(name);
                      // With no permissions left, a search that tests a name by opening the file
                      // would take it for free.
                      std::filesystem::permissions(name, std::filesystem::perms::none);
                  }},
        TakenCase{"LinkToAFile",
                  [](const std::string& name) { std::filesystem::create_symlink("target", name); }},
        TakenCase{"DanglingLink",
                  [](const std::string& name) {
                      std::filesystem::create_symlink("missing", name);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindFreeScreenshotNumber, NoneWhenAllNinetyNineAreTaken) {
    testing_support::ScratchDirectory scratch;
    // Only raw files are made: one of the two names is enough to take a number. The result is then
    // -1, which is no valid number.
    for (int i = 0; i < ScreenshotNameCount; ++i) Touch(ScreenshotFileName(i));
    EXPECT_EQ(FindFreeScreenshotNumber(), -1);
}

// The search found screen00.raw free, then something appeared under that name before the
// file was created: that name is skipped, and what appeared stays as it was.
struct TakenMeanwhileCase {
    const char* name;
    void (*appear)(const std::string& name);
    const char* seenUnderTheName;  // "" when nothing can be read there
};

class CreateScreenshotFileTest : public ::testing::TestWithParam<TakenMeanwhileCase> {};

TEST_P(CreateScreenshotFileTest, SkipsANameTakenSinceTheSearch) {
    if (NeedsLinksWithoutThem(GetParam().name))
        GTEST_SKIP() << "symbolic links need a privilege on Windows";
    testing_support::ScratchDirectory scratch;
    std::ofstream("target") << "kept";
    // Number 0 is taken here and still passed below as the starting number, which is the state
    // after a search that has gone out of date.
    GetParam().appear(ScreenshotFileName(0));

    ScreenshotFiles files;
    std::string failed;
    ASSERT_TRUE(CreateScreenshotFiles(0, files, failed));
    std::fputs("new", files.raw);
    // The caller owns both open files. They have to be closed before Content reads them, or the
    // text might still sit in the stream's buffer.
    std::fclose(files.raw);
    std::fputs("new png", files.png);
    std::fclose(files.png);

    EXPECT_EQ(files.rawName, ScreenshotFileName(1));
    EXPECT_EQ(files.pngName, ScreenshotFileName(1, ScreenshotFormat::Png));
    EXPECT_EQ(Content(files.rawName), "new");
    EXPECT_EQ(Content(files.pngName), "new png");
    // Read through the name, so a link to a file shows its target's "kept", and a dangling link
    // shows nothing.
    EXPECT_EQ(Content(ScreenshotFileName(0)), GetParam().seenUnderTheName);
    EXPECT_EQ(Content("target"), "kept");
    EXPECT_FALSE(std::filesystem::exists("missing")) << "a dangling link's target was made";
}

INSTANTIATE_TEST_SUITE_P(
    Appeared, CreateScreenshotFileTest,
    ::testing::Values(
        TakenMeanwhileCase{"File", [](const std::string& name) { std::ofstream(name) << "old"; },
                           "old"},
        TakenMeanwhileCase{
            "LinkToAFile",
            [](const std::string& name) { std::filesystem::create_symlink("target", name); },
            "kept"},
        TakenMeanwhileCase{
            "DanglingLink",
            [](const std::string& name) { std::filesystem::create_symlink("missing", name); },
            ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Something appeared under the PNG's name only: the number is skipped, and its raw file, which
// was already made, does not stay behind.
TEST(CreateScreenshotFiles, APngTakenMeanwhileSkipsTheNumberAndLeavesNoRawFile) {
    testing_support::ScratchDirectory scratch;
    std::ofstream(ScreenshotFileName(0, ScreenshotFormat::Png)) << "old";
    ScreenshotFiles files;
    std::string failed;
    ASSERT_TRUE(CreateScreenshotFiles(0, files, failed));
    std::fclose(files.raw);
    std::fclose(files.png);
    EXPECT_EQ(files.rawName, ScreenshotFileName(1));
    // The raw file of number 0 could be created, as only the PNG name was taken, so it has to be
    // removed again when the pair fails.
    EXPECT_FALSE(std::filesystem::exists(ScreenshotFileName(0)));
    EXPECT_EQ(Content(ScreenshotFileName(0, ScreenshotFormat::Png)), "old");
}

TEST(CreateScreenshotFiles, NoNumberLeftGivesNoFileAndNoName) {
    testing_support::ScratchDirectory scratch;
    // Takes the PNG name of the last number, so the raw name is free but there is no further
    // number to move on to.
    Touch(ScreenshotFileName(ScreenshotNameCount - 1, ScreenshotFormat::Png));
    ScreenshotFiles files;
    // Starts with text in it, so the test can tell that the call empties it: running out of
    // numbers is reported by false and an empty name.
    std::string failed = "unchanged";
    EXPECT_FALSE(CreateScreenshotFiles(ScreenshotNameCount - 1, files, failed));
    EXPECT_EQ(failed, "");
    EXPECT_EQ(files.raw, nullptr);
    EXPECT_FALSE(std::filesystem::exists(ScreenshotFileName(ScreenshotNameCount - 1)));
}

}  // namespace
