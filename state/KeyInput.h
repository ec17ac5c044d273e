// Reading the key table: held keys act while down, one-shot keys act once and are cleared;
// and Toggle, which the one-shot keys use to flip their 0/1 flags.
#pragma once

#include "state/Globals.h"

inline bool KeyDown(int key) { return KeyTable[key] != 0; }

// A one-shot key: true once, and its entry is cleared.
inline bool TakeKey(int key) {
    if (!KeyDown(key)) return false;
    KeyTable[key] = 0;
    return true;
}

// A 0/1 flag switched to the other value.
template <typename Flag>
void Toggle(Flag& flag) {
    flag = flag == 0 ? 1 : 0;
}
