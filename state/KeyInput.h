// Reading the key table: held keys act while down, one-shot keys act once and are cleared.
// Only the input readers at a frame's head and the main loop read it (scene/FrameInput.cpp,
// camera/CameraInput.cpp, app/).
#pragma once

#include "state/Globals.h"

inline bool KeyDown(int key) { return KeyTable[key] != 0; }

// A one-shot key: true once per key-down, also when the key is up again by now, and its
// entries are cleared.
inline bool TakeKey(int key) {
    const bool pressed = KeyDown(key) || KeyPresses[key] != 0;
    KeyTable[key] = 0;
    KeyPresses[key] = 0;
    return pressed;
}

// A key-down since the last look, also when the key is up again by now; whether it is held
// is left as it is.
inline bool TakePress(int key) {
    const bool pressed = KeyPresses[key] != 0;
    KeyPresses[key] = 0;
    return pressed;
}

// Every key up and no key-down waiting (tests, between cases).
inline void ClearKeys() {
    for (std::uint8_t& key : KeyTable) key = 0;
    for (std::uint8_t& press : KeyPresses) press = 0;
}
