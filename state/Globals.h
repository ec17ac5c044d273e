// The program-wide input and display state: what the application shell writes and the
// camera, the assets and the scene read. Plain globals, outside any Scene, for the same reason
// as the scene's program-wide tables: F1 destroys the scene and the window and makes both
// again, and the settings, the language and the keys held must not be cleared by that
// re-creation. loadError is the load chain's one report, raised by readers and models that do
// not know who asked. Grouped by owner; the others only read, except where noted.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

// --- Window procedure (app/WinMain.cpp) ----------------------------------------------------

// 1 while the key (Windows virtual-key code) or mouse button is down; entries 1 and 2 are the
// left and right buttons. Only the window procedure sets entries; one-shot consumers clear them.
extern std::uint8_t KeyTable[256];
// 1 once a key-down message of the key has arrived, until a one-shot consumer takes it
// (TakeKey): a key pressed and released between two frames still acts once.
extern std::uint8_t KeyPresses[256];

extern std::uint8_t windowActive;  // frames are drawn only while 1

// --- Pointer capture (camera/CameraInput.cpp: CapturePointer) -------------------------------

// 1 while the mouse steers the view: the cursor hidden and held in the middle of the window.
// Taken by a new window, which is shown with the focus, by M and by a click in the window;
// given back by M and whenever the window loses the focus.
extern std::uint8_t pointerCaptured;

// --- Display settings (app/Settings.cpp overwrites the defaults) ----------------------------

extern std::int32_t screenWidth;   // 800
extern std::int32_t screenHeight;  // 600
extern std::int32_t colorBits;     // 16
extern std::uint8_t fullscreen;    // 1 fullscreen, 0 window; F1 inverts it
// The language of every text. Stored as the number the settings file's "language" line
// names the other way round: English is 1, Slovak 0.
enum class TextLanguage : std::int32_t { Slovak = 0, English = 1 };
constexpr TextLanguage OtherLanguage(TextLanguage language) {
    return language == TextLanguage::English ? TextLanguage::Slovak : TextLanguage::English;
}
extern TextLanguage englishText;  // English; Ctrl+L in the scene's controls switches it

// --- Render window (app/RenderWindow.cpp) ---------------------------------------------------

// The one window, or none; the scene sizes its first view from its client area.
extern platform::WindowHandle windowHandle;

// --- Load chain (raised by assets/ and scene/, read by app/) --------------------------------

// Raised by any failure in the scene's load chain; a scene runs only while it is 0.
extern int loadError;
// 1 when a box of the load chain has told the user what raised loadError (a file that could
// not be used names itself); the render window then adds no box of its own. The scene clears
// it as it starts loading and sets it.
extern int loadErrorTold;

// A 0/1 flag switched to the other value.
template <typename Flag>
void Toggle(Flag& flag) {
    flag = flag == 0 ? 1 : 0;
}
