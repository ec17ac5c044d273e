#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/RenderWindow.h"
#include "app/WinMain.h"
#include "platform/Platform.h"
#include "state/Globals.h"

namespace {

TEST(VirtualKeyFromSdlKey, TranslatesTheKeysTheProgramUses) {
    struct Case {
        int sdl;
        int vk;
    };
    const Case cases[] = {
        {SDLK_a, 'A'},          {SDLK_z, 'Z'},           {SDLK_l, 'L'},
        {SDLK_0, '0'},          {SDLK_9, '9'},           {SDLK_SPACE, VK_SPACE},
        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_F1, VK_F1},      {SDLK_F4, VK_F4},
        {SDLK_F10, VK_F10},     {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_UP, VK_UP},  {SDLK_DOWN, VK_DOWN},
        {SDLK_LEFT, VK_LEFT},   {SDLK_RIGHT, VK_RIGHT},  {SDLK_HOME, VK_HOME},
        {SDLK_END, VK_END},     {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
        {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_LALT, VK_MENU},
        {SDLK_PLUS, 0},         {SDLK_MINUS, 0},
    };
    for (const bool numLock : {false, true})
        for (const Case& c : cases)
            EXPECT_EQ(platform::VirtualKeyFromSdlKey(c.sdl, numLock), c.vk)
                << SDL_GetKeyName(c.sdl) << (numLock ? " with" : " without") << " Num Lock";
}

TEST(VirtualKeyFromSdlKey, KeypadGivesNavigationKeysWithoutNumLockAndDigitsWithIt) {
    struct Case {
        int sdl;
        int withoutNumLock;
        int withNumLock;
    };
    const Case cases[] = {
        {SDLK_KP_0, VK_INSERT, VK_NUMPAD0},     {SDLK_KP_1, VK_END, VK_NUMPAD0 + 1},
        {SDLK_KP_2, VK_DOWN, VK_NUMPAD0 + 2},   {SDLK_KP_3, VK_NEXT, VK_NUMPAD0 + 3},
        {SDLK_KP_4, VK_LEFT, VK_NUMPAD0 + 4},   {SDLK_KP_5, VK_CLEAR, VK_NUMPAD0 + 5},
        {SDLK_KP_6, VK_RIGHT, VK_NUMPAD0 + 6},  {SDLK_KP_7, VK_HOME, VK_NUMPAD0 + 7},
        {SDLK_KP_8, VK_UP, VK_NUMPAD0 + 8},     {SDLK_KP_9, VK_PRIOR, VK_NUMPAD0 + 9},
        {SDLK_KP_PERIOD, VK_DELETE, VK_DECIMAL}, {SDLK_KP_PLUS, VK_ADD, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT, VK_SUBTRACT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::VirtualKeyFromSdlKey(c.sdl, false), c.withoutNumLock)
            << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(platform::VirtualKeyFromSdlKey(c.sdl, true), c.withNumLock)
            << SDL_GetKeyName(c.sdl);
    }
}

class WindowProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(KeyTable, 0, sizeof KeyTable);
        windowActive = 1;
        currentScene = nullptr;
        Message m;
        while (platform::PeekMessage(m)) {}
    }
    void TearDown() override { std::memset(KeyTable, 0, sizeof KeyTable); }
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

TEST_F(WindowProcTest, SystemKeysAreNotRecorded) {
    Send(WM_SYSKEYDOWN, 'L');
    Send(WM_SYSKEYDOWN, VK_F10);
    Send(WM_SYSKEYDOWN, VK_MENU);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyTable[i], 0) << i;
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

TEST_F(WindowProcTest, AltF4BecomesACloseAndTheCloseAQuit) {
    Send(WM_SYSKEYDOWN, VK_F4);
    Message m;
    ASSERT_TRUE(platform::PeekMessage(m));
    EXPECT_EQ(m.message, WM_CLOSE);
    WindowProc(m);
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

TEST_F(WindowProcTest, LosingTheFocusReleasesEveryKey) {
    Send(WM_KEYDOWN, VK_UP);
    Send(WM_KEYDOWN, VK_SHIFT);
    Send(WM_LBUTTONDOWN);
    Send(WM_KILLFOCUS);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(KeyTable[i], 0) << i;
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

// SDL's own key events through the platform's translation and the window procedure. SDL's
// dummy video driver, asked for by name, needs no display.
class KeyEventTest : public WindowProcTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(platform::VideoInit());
        WindowProcTest::SetUp();
    }
    void TearDown() override {
        platform::VideoQuit();
        unsetenv("SDL_VIDEODRIVER");
        WindowProcTest::TearDown();
    }
    static void Push(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // Every message now waiting, each also handed to the window procedure.
    static std::vector<Message> Pump() {
        std::vector<Message> messages;
        Message m;
        while (platform::PeekMessage(m)) {
            messages.push_back(m);
            WindowProc(m);
        }
        return messages;
    }
};

TEST_F(KeyEventTest, KeypadKeysFollowTheNumLockStateOfTheEvent) {
    Push(SDL_KEYDOWN, SDLK_KP_7);
    Push(SDL_KEYDOWN, SDLK_KP_8, KMOD_NUM);
    const std::vector<Message> messages = Pump();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].wParam, WPARAM{VK_HOME});
    EXPECT_EQ(messages[1].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].wParam, WPARAM{VK_NUMPAD0 + 8});
}

TEST_F(KeyEventTest, KeyReleasedWhileAltIsHeldLeavesTheKeyTable) {
    for (const SDL_Keycode key : {SDLK_w, SDLK_LSHIFT, SDLK_RCTRL}) {
        const int vk = platform::VirtualKeyFromSdlKey(key, false);
        Push(SDL_KEYDOWN, key);
        Push(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
        Push(SDL_KEYUP, key, KMOD_LALT);
        Pump();
        EXPECT_EQ(KeyTable[vk], 0) << SDL_GetKeyName(key) << " released under Alt";
        Push(SDL_KEYDOWN, key, KMOD_LALT);
        Pump();
        EXPECT_EQ(KeyTable[vk], 0) << SDL_GetKeyName(key) << " pressed under Alt";
        Push(SDL_KEYUP, SDLK_LALT);
        Push(SDL_KEYUP, key);
        Pump();
    }
}

}  // namespace
