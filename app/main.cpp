// The process entry: hands over to WinMain, whose result is the exit code.
#include "app/WinMain.h"

int main() { return WinMain(); }
