#include "app/WinMain.h"

int WinMain() { return 0; }
LRESULT WindowProc(const Message&) { return 0; }
