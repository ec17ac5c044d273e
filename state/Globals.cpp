/*
 * Defines the shared state once, with constant start values set before any global constructor
 * runs.
 */
#include "state/Globals.h"

std::uint8_t KeyTable[256] = {};
std::uint8_t KeyPresses[256] = {};
std::uint8_t windowActive = 1;
std::uint8_t pointerCaptured = 1;

std::int32_t screenWidth = 800;
std::int32_t screenHeight = 600;
std::int32_t colorBits = 16;
std::uint8_t fullscreen = 1;
TextLanguage englishText = TextLanguage::English;

platform::WindowHandle windowHandle = nullptr;

// Must start at 0, or no scene would run.
int loadError = 0;
int loadErrorTold = 0;
