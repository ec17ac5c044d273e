// The one sink of the program's notices: each is a line on standard error and reaches the
// listener, whoever wrote it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

// Checks that a notice reaches both standard error, ended by a newline, and the registered
// listener, which gets the same text without it. The fixture's listener appends to heard, so a
// test captures standard error, sends its notices and compares the two records.
class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetNoticeListener([this](const std::string& line) { heard.push_back(line); });
    }
    // The listener holds this, and the fixture is destroyed after its test: left registered, it
    // would write to a dead heard.
    void TearDown() override { platform::SetNoticeListener({}); }
    std::vector<std::string> heard;
};

TEST_F(NoticeTest, EachNoticeIsOneLineOnStandardErrorAndReachesTheListener) {
    ::testing::internal::CaptureStderr();
    platform::Notice("cube maps are not available: no GLSL");
    platform::NoticeF("Screenshot not saved: %s to %s are all taken", "screen00.png",
                      "screen98.png");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cube maps are not available: no GLSL\n"
              "Screenshot not saved: screen00.png to screen98.png are all taken\n");
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "cube maps are not available: no GLSL",
                         "Screenshot not saved: screen00.png to screen98.png are all taken"}));
}

TEST_F(NoticeTest, AFormattedNoticeIsCutAtAThousandBytes) {
    // Longer than the limit by itself, so the cut falls inside the name and the text after %s is
    // lost.
    const std::string name(5000, 'x');
    ::testing::internal::CaptureStderr();
    platform::NoticeF("%s: cannot open the model file", name.c_str());
    const std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::string(1000, 'x'));
    // The newline comes on top of the cut text: 1001 bytes written for 1000 heard.
    EXPECT_EQ(written, heard[0] + "\n");
}

TEST_F(NoticeTest, WithoutAListenerTheLineIsStillWritten) {
    // Replaces the listener from SetUp, so heard must stay empty.
    platform::SetNoticeListener({});
    ::testing::internal::CaptureStderr();
    platform::Notice("shadow textures: back buffer side by side");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "shadow textures: back buffer side by side\n");
    EXPECT_TRUE(heard.empty());
}

}  // namespace
