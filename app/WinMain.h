// Program entry, main loop and window procedure.
#pragma once

#include "platform/WinTypes.h"

// Reads the settings, asks about fullscreen when told to, opens the render window and runs
// the main loop. The command line is ignored. Returns the process exit code: 0 for a normal
// end, 1 when the program ends because something failed.
int WinMain();

// Records input and window state; draws nothing.
LRESULT WindowProc(const Message& message);
