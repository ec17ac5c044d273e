// The pointer's capture as the camera's input reads it at a frame's head: while captured, the
// cursor's motion from the middle of the window turns the view and the cursor is put back
// there; given back, the cursor is the user's and is never moved. M takes and gives back the
// capture; a click while it is given back takes it, and that click flies nowhere. The
// messages come through the window procedure, as the main loop hands them over.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/WindowProc.h"
#include "camera/CameraInput.h"
#include "platform/Platform.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

// No window is shown, so the middle is that of the configured 800 x 600.
constexpr int CentreX = 400, CentreY = 300;

struct Frame {
    std::vector<Message> messages;  // handed to the window procedure before the frame's head
    std::pair<int, int> cursor{CentreX, CentreY};  // where the user has moved the cursor to
    bool captured;                  // the capture after the head
    std::pair<int, int> motion;     // what the head reads
    bool forward = false, back = false;
    bool warped = false;            // the cursor put back in the middle
};

struct CaptureCase {
    const char* name;
    bool capturedBefore;
    std::vector<Frame> frames;
};

Message Key(unsigned int message, WPARAM key = 0) { return Message{message, key, 0}; }

const Message LeftDown = Key(WM_LBUTTONDOWN), LeftUp = Key(WM_LBUTTONUP);
const Message RightDown = Key(WM_RBUTTONDOWN), RightUp = Key(WM_RBUTTONUP);
const Message MDown = Key(WM_KEYDOWN, 'M'), MUp = Key(WM_KEYUP, 'M');

class PointerCapture : public ::testing::TestWithParam<CaptureCase> {
protected:
    void SetUp() override {
        ClearKeys();
        platform::SetCursorSource({[this](int& x, int& y) { x = cursor.first, y = cursor.second; },
                                   [this](int x, int y) {
                                       cursor = {x, y};
                                       warps.emplace_back(x, y);
                                   }});
    }
    void TearDown() override {
        platform::SetCursorSource({});
        ClearKeys();
        pointerCaptured = 1;
    }
    std::pair<int, int> cursor;
    std::vector<std::pair<int, int>> warps;
};

TEST_P(PointerCapture, FramesReadWhatTheCaptureAllows) {
    const CaptureCase& c = GetParam();
    pointerCaptured = c.capturedBefore ? 1 : 0;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const Frame& frame = c.frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        for (const Message& message : frame.messages) WindowProc(message);
        cursor = frame.cursor;
        warps.clear();
        const CameraInput input = ReadCameraInput();
        EXPECT_EQ(pointerCaptured, frame.captured ? 1 : 0);
        EXPECT_EQ(std::make_pair(input.cursorX, input.cursorY), frame.motion);
        EXPECT_EQ(input.forward, frame.forward);
        EXPECT_EQ(input.back, frame.back);
        if (frame.warped) {
            EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{CentreX, CentreY}}));
        } else {
            EXPECT_TRUE(warps.empty()) << "the cursor was moved to " << warps[0].first << ", "
                                       << warps[0].second;
            EXPECT_EQ(cursor, frame.cursor);
        }
    }
}

const std::pair<int, int> Moved{CentreX + 30, CentreY - 20};
const std::pair<int, int> Far{1000, 800};
const std::pair<int, int> None{0, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerCapture,
    ::testing::Values(
        CaptureCase{"CapturedReadsTheMotionFromTheMiddleAndPutsTheCursorBack",
                    true,
                    {{{}, Moved, true, {30, -20}, false, false, true},
                     {{}, {CentreX, CentreY}, true, None, false, false, true}}},
        CaptureCase{"GivenBackTheCursorIsNeverMovedAndTurnsNothing",
                    false,
                    {{{}, Far, false, None, false, false, false},
                     {{}, Moved, false, None, false, false, false}}},
        CaptureCase{"LosingTheFocusGivesItBack",
                    true,
                    {{{Key(WM_KILLFOCUS)}, Far, false, None, false, false, false}}},
        CaptureCase{"MTakesItWithoutAJumpAndGivesItBack",
                    false,
                    {{{MDown, MUp}, Far, true, None, false, false, true},
                     {{}, Moved, true, {30, -20}, false, false, true},
                     {{MDown}, Far, false, None, false, false, false},
                     {{MUp}, Moved, false, None, false, false, false}}},
        CaptureCase{"AHeldClickTakesItAndDoesNotFlyUntilPressedAgain",
                    false,
                    {{{LeftDown}, Far, true, None, false, false, true},
                     {{}, Moved, true, {30, -20}, false, false, true},
                     {{LeftUp, LeftDown}, {CentreX, CentreY}, true, None, true, false, true}}},
        CaptureCase{"AClickBetweenTwoFramesTakesIt",
                    false,
                    {{{RightDown, RightUp}, Far, true, None, false, false, true},
                     {{RightDown}, {CentreX, CentreY}, true, None, false, true, true}}},
        CaptureCase{"TheRightButtonsClickTakesItAndDoesNotFlyBack",
                    false,
                    {{{RightDown}, Far, true, None, false, false, true},
                     {{}, {CentreX, CentreY}, true, None, false, false, true}}},
        CaptureCase{"ClicksWhileCapturedFlyAndKeepIt",
                    true,
                    {{{LeftDown}, {CentreX, CentreY}, true, None, true, false, true},
                     {{LeftUp, RightDown}, {CentreX, CentreY}, true, None, false, true, true},
                     // A press taken while captured is no click for a later release.
                     {{RightUp, MDown, MUp}, Far, false, None, false, false, false},
                     {{}, Far, false, None, false, false, false}}}),
    [](const ::testing::TestParamInfo<CaptureCase>& info) { return info.param.name; });

// The window grows under the cursor held in its old middle: no motion, and the cursor goes to
// the new middle.
TEST_F(PointerCapture, AGrownWindowMovesTheMiddleWithoutTurningTheView) {
    pointerCaptured = 1;
    CentreCursor();
    screenWidth = 1000;
    screenHeight = 700;
    warps.clear();
    const CameraInput grown = ReadCameraInput();
    EXPECT_EQ(std::make_pair(grown.cursorX, grown.cursorY), None);
    EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{500, 350}}));
    cursor = {510, 340};
    const CameraInput moved = ReadCameraInput();
    EXPECT_EQ(std::make_pair(moved.cursorX, moved.cursorY), std::make_pair(10, -10));
    screenWidth = 800;
    screenHeight = 600;
}

TEST(PointerCentring, ANewCameraCentresTheCursorOnlyWhileItIsCaptured) {
    std::vector<std::pair<int, int>> warps;
    platform::SetCursorSource({[](int& x, int& y) { x = y = 0; },
                               [&warps](int x, int y) { warps.emplace_back(x, y); }});
    pointerCaptured = 0;
    CentreCursor();
    EXPECT_TRUE(warps.empty());
    CapturePointer(true);
    EXPECT_EQ(warps, (std::vector<std::pair<int, int>>{{CentreX, CentreY}}));
    platform::SetCursorSource({});
    pointerCaptured = 1;
}

}  // namespace
