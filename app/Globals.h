// Process-wide state of the application shell: the key table written by the window
// procedure, the display settings (overwritten by the settings file), the running scene and
// the load-chain failure flag. Plain globals, read directly by every subsystem.
#pragma once

#include <cstdint>

struct Scene;

// 1 while the key (Windows virtual-key code) or mouse button is down; entries 1 and 2 are the
// left and right buttons. Only the window procedure sets entries; one-shot consumers clear them.
extern std::uint8_t KeyTable[256];

extern std::int32_t screenWidth;   // 800
extern std::int32_t screenHeight;  // 600
extern std::int32_t colorBits;     // 16
extern std::uint8_t fullscreen;    // 1 fullscreen, 0 window
extern std::int32_t englishText;   // 1 English, 0 Slovak
extern std::uint8_t windowActive;  // frames are drawn only while 1

extern Scene* currentScene;  // the running scene, or none

// Raised by any failure in the scene's load chain; a scene runs only while it is 0.
extern int loadError;
