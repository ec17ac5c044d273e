#include <gtest/gtest.h>

#include <cstring>

#include "app/RenderWindow.h"
#include "app/WindowProc.h"
#include "platform/Platform.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearKeys();
        windowActive = 1;
        currentScene = nullptr;
        Message m;
        while (platform::PeekMessage(m)) {}
    }
    void TearDown() override { ClearKeys(); }
    static void Send(unsigned int message, WPARAM wParam = 0, LPARAM lParam = 0) {
        EXPECT_EQ(WindowProc(Message{message, wParam, lParam}), 0);
    }
};

TEST_F(WindowProcTest, KeysAndButtonsFollowDownAndUp) {
    Send(WM_KEYDOWN, 'W');
    Send(WM_KEYDOWN, 'W');  // auto-repeat sets it again
    Send(WM_LBUTTONDOWN);
    Send(WM_RBUTTONDOWN);
    EXPECT_EQ(KeyTable['W'], 1);
    EXPECT_EQ(KeyTable[VK_LBUTTON], 1);
    EXPECT_EQ(KeyTable[VK_RBUTTON], 1);
    Send(WM_KEYUP, 'W');
    Send(WM_LBUTTONUP);
    Send(WM_RBUTTONUP);
    EXPECT_EQ(KeyTable['W'], 0);
    EXPECT_EQ(KeyTable[VK_LBUTTON], 0);
    EXPECT_EQ(KeyTable[VK_RBUTTON], 0);
}

// Down and up both arrive before the next frame: the key is up, but a one-shot control takes
// the press once; a held control sees the key up. Each key-down message is one press.
TEST_F(WindowProcTest, AKeyTappedBetweenTwoFramesIsTakenOnce) {
    Send(WM_KEYDOWN, 'F');
    Send(WM_KEYUP, 'F');
    EXPECT_FALSE(KeyDown('F'));
    EXPECT_TRUE(TakeKey('F'));
    EXPECT_FALSE(TakeKey('F'));

    Send(WM_KEYDOWN, 'T');
    EXPECT_TRUE(TakeKey('T'));
    Send(WM_KEYDOWN, 'T');  // auto-repeat while held: one more press
    EXPECT_TRUE(TakeKey('T'));
    EXPECT_FALSE(TakeKey('T'));
    Send(WM_KEYUP, 'T');
    EXPECT_FALSE(TakeKey('T'));

    Send(WM_SYSKEYDOWN, 'L');  // a system key is no press
    EXPECT_FALSE(TakeKey('L'));
}

// Two taps, or auto-repeat's key-downs, before the next frame: the frame takes one press. A
// one-shot key acts at most once a frame, so that presses never pile up behind a slow frame.
TEST_F(WindowProcTest, PressesBetweenTheSameTwoFramesAreTakenOnce) {
    for (int tap = 0; tap < 2; ++tap) {
        Send(WM_KEYDOWN, 'F');
        Send(WM_KEYUP, 'F');
    }
    EXPECT_TRUE(TakeKey('F'));
    EXPECT_FALSE(TakeKey('F'));

    for (int repeat = 0; repeat < 3; ++repeat) Send(WM_KEYDOWN, VK_ADD);
    EXPECT_TRUE(TakeKey(VK_ADD));
    EXPECT_FALSE(TakeKey(VK_ADD));
    Send(WM_KEYUP, VK_ADD);

    Send(WM_KEYDOWN, 'K');
    Send(WM_KEYUP, 'K');
    Send(WM_KEYDOWN, 'K');  // held again at the frame
    EXPECT_TRUE(TakeKey('K'));
    EXPECT_FALSE(TakeKey('K'));
    Send(WM_KEYUP, 'K');
}

TEST_F(WindowProcTest, SystemKeysAreNotRecorded) {
    Send(WM_SYSKEYDOWN, 'L');
    Send(WM_SYSKEYDOWN, VK_F10);
    Send(WM_SYSKEYDOWN, VK_MENU);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyTable[i] + KeyPresses[i], 0) << i;
}

TEST_F(WindowProcTest, KeyReleasedWhileAltIsHeldIsUp) {
    for (const int key : {int{'W'}, VK_SHIFT, VK_CONTROL}) {
        Send(WM_KEYDOWN, key);
        Send(WM_SYSKEYDOWN, VK_MENU);
        Send(WM_SYSKEYUP, key);
        Send(WM_SYSKEYUP, VK_MENU);
        EXPECT_EQ(KeyTable[key], 0) << key;
    }
}

// How Alt+F4 becomes a close is the backend's default handling (tested with each backend and
// end to end); the close itself always becomes a quit with 0.
TEST_F(WindowProcTest, CloseBecomesAQuitWithZero) {
    Send(WM_CLOSE);
    Message m;
    ASSERT_TRUE(platform::PeekMessage(m));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
    EXPECT_FALSE(platform::PeekMessage(m));
}

TEST_F(WindowProcTest, MinimisingStopsDrawingAndRestoringResumes) {
    Send(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1));
    EXPECT_EQ(windowActive, 0);
    Send(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0));  // inactive but not minimised
    EXPECT_EQ(windowActive, 1);
    Send(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 1));
    EXPECT_EQ(windowActive, 0);
    Send(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0));
    EXPECT_EQ(windowActive, 1);
}

TEST_F(WindowProcTest, LosingTheFocusReleasesEveryKeyAndThePointer) {
    pointerCaptured = 1;
    Send(WM_KEYDOWN, VK_UP);
    Send(WM_KEYDOWN, VK_SHIFT);
    Send(WM_LBUTTONDOWN);
    Send(WM_KILLFOCUS);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyTable[i], 0) << i;
    EXPECT_EQ(pointerCaptured, 0);
    pointerCaptured = 1;
}

TEST_F(WindowProcTest, SizeWithoutASceneIsIgnored) {
    Send(WM_SIZE, 0, static_cast<LPARAM>(MAKELONG(640, 480)));
    EXPECT_EQ(currentScene, nullptr);
}

TEST_F(WindowProcTest, ScreenSaverRequestsAreSwallowed) {
    Send(WM_SYSCOMMAND, SC_SCREENSAVE);
    Send(WM_SYSCOMMAND, SC_MONITORPOWER);
    Message m;
    EXPECT_FALSE(platform::PeekMessage(m));
}

}  // namespace
