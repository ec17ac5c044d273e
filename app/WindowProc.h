// The window procedure: what each message from the platform layer changes in the key table,
// the window's state and the scene's drawable. The main loop (WinMain.cpp) and the
// benchmark's loop (BenchmarkMode.cpp) hand it every message they take.
#pragma once

#include "platform/WinTypes.h"

// Records input and window state; draws nothing.
LRESULT WindowProc(const Message& message);
