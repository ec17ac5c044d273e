/*
 * Checks how screenshots are named and how the next number is found: the lowest one whose name is
 * not taken in the working directory, or -1 when none is left. The search tests fill a scratch
 * directory with small files first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/Screenshot.h"
#include "tests/support/TestSupport.h"

namespace {

void Touch(const std::string& name) { std::ofstream(name) << "x"; }

TEST(ScreenshotFileName, HasTwoDigits) {
    EXPECT_EQ(ScreenshotFileName(0), "screen00.raw");
    EXPECT_EQ(ScreenshotFileName(7), "screen07.raw");
    EXPECT_EQ(ScreenshotFileName(10), "screen10.raw");
    EXPECT_EQ(ScreenshotFileName(98), "screen98.raw");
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

TEST(FindFreeScreenshotNumber, OtherFilesDoNotCount) {
    testing_support::ScratchDirectory scratch;
    // Near misses: one digit only, another extension, and a number past the last one, 98.
    Touch("screen0.raw");
    Touch("screen00.bmp");
    Touch("screen99.raw");
    EXPECT_EQ(FindFreeScreenshotNumber(), 0);
}

TEST(FindFreeScreenshotNumber, AnythingUnderTheNameTakesIt) {
    testing_support::ScratchDirectory scratch;
    std::filesystem::create_directory(ScreenshotFileName(0));
    Touch(ScreenshotFileName(1));
    // A file that cannot be opened still takes its name, as does the folder above, so the search
    // must ask whether the name exists, not whether it opens.
    std::filesystem::permissions(ScreenshotFileName(1), std::filesystem::perms::none);
    EXPECT_EQ(FindFreeScreenshotNumber(), 2);
}

TEST(FindFreeScreenshotNumber, NoneWhenAllNinetyNineAreTaken) {
    testing_support::ScratchDirectory scratch;
    // Takes numbers 0 to ScreenshotNameCount - 1, which leaves no gap to fall back on.
    for (int i = 0; i < ScreenshotNameCount; ++i) Touch(ScreenshotFileName(i));
    EXPECT_EQ(FindFreeScreenshotNumber(), -1);
}

}  // namespace
