// Reading the key table: held keys act while down, one-shot keys act once and are cleared;
// and Toggle, which the one-shot keys use to flip their 0/1 flags.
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

// Every key up and no key-down waiting (tests, between cases).
inline void ClearKeys() {
    for (std::uint8_t& key : KeyTable) key = 0;
    for (std::uint8_t& press : KeyPresses) press = 0;
}

// A 0/1 flag switched to the other value.
template <typename Flag>
void Toggle(Flag& flag) {
    flag = flag == 0 ? 1 : 0;
}
