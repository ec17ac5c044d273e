// The SDL backends' key translation (platform/SdlEvents.cpp) and SDL's own key and mouse-button
// events through it and the window procedure. Built only with the SDL backend.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/RenderWindow.h"
#include "app/WindowProc.h"
#include "platform/Platform.h"
#include "platform/SdlEvents.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

// A result of 0 means the key has no translation: plus and minus of the main keyboard give 0,
// while those of the keypad give VK_ADD and VK_SUBTRACT. Left and right Shift share one code, as
// do left and right Ctrl, so the key table cannot tell the sides apart. Letters change case on the
// way: SDLK_a is 97, 'A' is 65.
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
        {SDLK_COMMA, VK_OEM_COMMA}, {SDLK_PERIOD, VK_OEM_PERIOD},
        {SDLK_PLUS, 0},         {SDLK_MINUS, 0},
    };
    // None of these keys may depend on Num Lock, so each is translated in both states.
    for (const bool numLock : {false, true})
        for (const Case& c : cases)
            EXPECT_EQ(platform::VirtualKeyFromSdlKey(c.sdl, numLock), c.vk)
                << SDL_GetKeyName(c.sdl) << (numLock ? " with" : " without") << " Num Lock";
}

// SDL numbers its keypad digits 1 to 9 and then 0, while the virtual codes run from 0 to 9, so one
// fixed offset would get 0 wrong; hence every digit is listed. Plus and minus are the same in both
// states.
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

// SDL's own key events through the platform's translation and the window procedure. SDL's
// dummy video driver, asked for by name, needs no display.
class KeyEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL chooses its driver when video starts, so this must come before VideoInit; the 1
        // overrides a value already set.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(platform::VideoInit());
        // The key table and the globals below outlive a test, so each test starts them from the
        // same values.
        ClearKeys();
        windowActive = 1;
        currentScene = nullptr;
        Message m;
        // Drops whatever starting the video has queued; the tests count and index their messages
        // and must see only their own.
        while (platform::PeekMessage(m)) {}
    }
    void TearDown() override {
        platform::VideoQuit();
        unsetenv("SDL_VIDEODRIVER");
        ClearKeys();
    }
    static void PushButton(Uint32 type, Uint8 button) {
        SDL_Event event{};
        event.type = type;
        event.button.type = type;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.button = button;
        // SDL_PushEvent returns 1 for a queued event, 0 for one a filter dropped and a negative
        // number on error. The assertion leaves only this helper, so the test goes on after a
        // failure.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // A pushed event does not change SDL's own keyboard state, so the modifiers under test are
    // just those given in mod.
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
        // Each message is handled before the next is fetched, so one that results from the
        // handling is collected in the same run; the Alt+F4 test needs this.
        while (platform::PeekMessage(m)) {
            messages.push_back(m);
            WindowProc(m);
        }
        return messages;
    }
};

TEST_F(KeyEventTest, KeypadKeysFollowTheNumLockStateOfTheEvent) {
    Push(SDL_KEYDOWN, SDLK_KP_7);
    // Both events are queued before either is read, so a Num Lock state taken from anywhere but
    // the event itself would treat the two keys alike.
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
        // The key table is indexed by virtual code: SDLK_LSHIFT is looked up under VK_SHIFT and
        // SDLK_RCTRL under VK_CONTROL.
        const int vk = platform::VirtualKeyFromSdlKey(key, false);
        Push(SDL_KEYDOWN, key);
        Push(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
        // The key went down as an ordinary key but comes up under Alt. If that release did not
        // clear its entry, the key would seem held after the user had let go.
        Push(SDL_KEYUP, key, KMOD_LALT);
        Pump();
        EXPECT_EQ(KeyTable[vk], 0) << SDL_GetKeyName(key) << " released under Alt";
        // A press under Alt must not set the entry at all.
        Push(SDL_KEYDOWN, key, KMOD_LALT);
        Pump();
        EXPECT_EQ(KeyTable[vk], 0) << SDL_GetKeyName(key) << " pressed under Alt";
        // Alt goes up first, so that the next key in the loop starts as an ordinary one.
        Push(SDL_KEYUP, SDLK_LALT);
        Push(SDL_KEYUP, key);
        Pump();
    }
}

// Alt is a system key, and so is every key that goes down while it is held, whether SDL's
// modifiers say so (Alt held since before the window had the keys) or only the Alt event did
// (a sender that leaves the modifiers out). Once Alt is up, keys reach the key table again.
TEST_F(KeyEventTest, AltMakesSystemKeysOnlyWhileItIsHeld) {
    struct Event {
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::pair<unsigned int, WPARAM>> delivered;
        bool wDown;  // KeyTable['W'] afterwards
    };
    // In the third case W goes down under Alt as a system key, but its release comes after Alt is
    // up and so is a plain WM_KEYUP; only the second press, a WM_KEYDOWN, marks W as held. The
    // fourth case has no modifiers at all, so the earlier Alt event must be remembered; the fifth
    // has no Alt event, so the modifiers must be enough.
    const Case cases[] = {
        {"left Alt pressed and released, then W",
         {{SDL_KEYDOWN, SDLK_LALT, KMOD_LALT}, {SDL_KEYUP, SDLK_LALT, KMOD_NONE},
          {SDL_KEYDOWN, SDLK_w, KMOD_NONE}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, 'W'}},
         true},
        {"right Alt pressed and released, then W",
         {{SDL_KEYDOWN, SDLK_RALT, KMOD_RALT}, {SDL_KEYUP, SDLK_RALT, KMOD_NONE},
          {SDL_KEYDOWN, SDLK_w, KMOD_NONE}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, 'W'}},
         true},
        {"W under Alt, Alt released, W released and pressed again",
         {{SDL_KEYDOWN, SDLK_LALT, KMOD_LALT}, {SDL_KEYDOWN, SDLK_w, KMOD_LALT},
          {SDL_KEYUP, SDLK_LALT, KMOD_NONE}, {SDL_KEYUP, SDLK_w, KMOD_NONE},
          {SDL_KEYDOWN, SDLK_w, KMOD_NONE}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'W'}, {WM_SYSKEYUP, VK_MENU},
          {WM_KEYUP, 'W'}, {WM_KEYDOWN, 'W'}},
         true},
        {"W while Alt is down, the modifiers left out",
         {{SDL_KEYDOWN, SDLK_LALT, KMOD_NONE}, {SDL_KEYDOWN, SDLK_w, KMOD_NONE}},
         {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'W'}},
         false},
        {"W with Alt in the modifiers only",
         {{SDL_KEYDOWN, SDLK_w, KMOD_LALT}},
         {{WM_SYSKEYDOWN, 'W'}},
         false},
    };
    for (const Case& c : cases) {
        // The whole sequence is queued before any of it is read, so whether Alt is held has to be
        // worked out in the order of the events.
        for (const Event& e : c.events) Push(e.type, e.key, e.mod);
        std::vector<std::pair<unsigned int, WPARAM>> delivered;
        for (const Message& m : Pump()) delivered.emplace_back(m.message, m.wParam);
        EXPECT_EQ(delivered, c.delivered) << c.name;
        EXPECT_EQ(KeyTable['W'] != 0, c.wDown) << c.name;
        // Both keys up again for the next case.
        Push(SDL_KEYUP, SDLK_LALT);
        // The last two cases leave W, and the fourth also Alt, without a release; an Alt still
        // remembered as held would turn the next W into a system key.
        Push(SDL_KEYUP, SDLK_w);
        Pump();
        ClearKeys();
    }
}

// Alt+F4 is a system key; its default handling here is a close, which becomes the quit.
TEST_F(KeyEventTest, AltF4BecomesACloseAndTheCloseAQuit) {
    // No Alt event is sent; the modifier alone makes F4 a system key.
    Push(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
    const std::vector<Message> messages = Pump();
    // One pushed event gives three messages, as the close and the quit follow from handling the
    // key.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[0].wParam, WPARAM{VK_F4});
    EXPECT_EQ(messages[1].message, WM_CLOSE);
    EXPECT_EQ(messages[2].message, WM_QUIT);
    // For WM_QUIT, wParam is the exit code.
    EXPECT_EQ(messages[2].wParam, 0u);
}

// The left and right buttons keep their side; the middle one means nothing to the program.
TEST_F(KeyEventTest, MouseButtonsBecomeTheirMessagesAndTheMiddleOneNone) {
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    std::vector<unsigned int> kinds;
    // Six events give four messages. The middle button must be skipped inside PeekMessage: if it
    // returned false there, Pump would stop after the first message and lose the rest.
    for (const Message& m : Pump()) kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<unsigned int>{WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONUP,
                                                WM_RBUTTONUP}));
}

}  // namespace
