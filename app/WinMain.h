// Program entry and main loop; the window procedure is WindowProc.h.
#pragma once

// Reads the settings and then the command line over them (app/CommandLine.h), asks about
// fullscreen when told to, opens the render window and runs the main loop; or prints the
// usage (--help, exit code 0; a bad command line, on standard error, exit code 1), or runs
// the benchmark. Returns the process exit code: 0 for a normal end, 1 when the program ends
// because something failed.
int WinMain(int argc = 0, const char* const* argv = nullptr);
