// The process entry: hands over to WinMain, whose result is the exit code.
#include "app/WinMain.h"
#include "platform/Platform.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The termination signals are taken over before any library of the process initialises, from
// the executable's pre-initialisation array: a signal in the first milliseconds of a start
// ends the program as one at any later moment does (exit code 0), not by the signal.
namespace {
void CatchSignalsFirst(int, char**, char**) { platform::CatchTerminationSignals(); }
}  // namespace
__attribute__((section(".preinit_array"), used)) void (*const varonelPreinit)(int, char**, char**) =
    CatchSignalsFirst;
#endif

int main(int argc, char** argv) { return WinMain(argc, argv); }
