// Platform layer: everything the program needs from the operating system, said in the
// program's own terms. The subsystems call these functions and never see SDL or Win32. What
// every system does alike (the message queue, the test seams, the close that a termination
// signal becomes) is written once, in Platform.cpp; one backend file per system does the rest:
// PlatformSdl.cpp over SDL2 (Linux), PlatformWin32.cpp over Win32 and WGL (the native Windows
// program), PlatformWeb.cpp over Emscripten's SDL emulation (the browser). The build picks one.
// The two SDL backends share their event translation (SdlEvents.h). The window with its GL
// context is opened and closed through GlWindow.h.
//
// Owns: the fullscreen display mode, the event queue, the cursor and the clocks. A window,
// its device context and its GL context belong to whoever made them, as the handles of
// GlWindow.h, and are released through this layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

// --- Termination signals ------------------------------------------------------------------

// Takes over the signals that ask a program to end: SIGTERM and SIGINT, and SIGHUP (a closed
// terminal), SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM, which end the program as SIGTERM does;
// has a write to a closed pipe fail with EPIPE instead of ending the program (SIGPIPE
// ignored), and so a write beyond the file size limit (SIGXFSZ ignored). Called at program
// start, before anything else, and safe to call again. A signal ends the program at once, with
// the termination exit code (SetTerminationExitCode), while nothing could hear of it
// otherwise: before the main loop runs (start-up, the questions, loading the scene, which may
// wait on a file), while the loop re-creates the window, and while a message box is up (the
// box's process goes first); so does one that is pending when a box is about to open. While
// the main loop runs (SetTerminationDeferred), the signal comes out of PeekMessage as
// WM_CLOSE, the close button's path, and TerminationPending says so to a long step between
// its pieces.
void CatchTerminationSignals();
// True while the main loop reads its messages between frames, so that a termination signal
// can wait for it; false again while a step that may take long (making the scene anew)
// runs.
void SetTerminationDeferred(bool deferred);
// The exit code of an end by a termination signal outside the main loop; 0 until set.
void SetTerminationExitCode(int code);
// Whether a termination signal has come while the main loop runs: a step that takes long
// (writing a large screenshot) asks between its pieces and stops, leaving nothing half done.
bool TerminationPending();

// --- Video subsystem (what registering the window class is on Windows) ---------------------

bool VideoInit();  // false when no display can be opened; true at once when it is up
void VideoQuit();

// --- Display mode --------------------------------------------------------------------------

enum class DisplayChange {
    Successful,
    Restart,
    BadFlags,
    Failed,
    BadMode,
    NotUpdated,
    BadParam,
};

// Asks for a fullscreen mode of width x height at the colour depth; when the display has that
// size only at its desktop depth (a 16-bit request on a 24-bit desktop), that mode is taken.
// No mode of that size is BadMode. The mode takes effect when the fullscreen window is shown.
DisplayChange ChangeDisplayMode(int width, int height, int colorBits);
// Leaves fullscreen so that the desktop mode returns.
void RestoreDisplayMode();
// The desktop's own mode, which every display can show fullscreen: its size and depth as the
// system last said (when the video subsystem came up, and at each ChangeDisplayMode). False
// where the system names none: in the browser, which takes every mode.
bool DesktopMode(int& width, int& height, int& colorBits);

// Tests decide what ChangeDisplayMode answers, to refuse a mode the display would take (a
// handler that says Successful leaves no mode for the fullscreen window to use); an empty
// handler restores the display's own answers.
using DisplayModeHandler = std::function<DisplayChange(int width, int height, int colorBits)>;
void SetDisplayModeHandler(DisplayModeHandler handler);

// --- Window and GL context -----------------------------------------------------------------

// A window and its GL context are opened and closed together, through GlWindow.h; the calls
// below act on such a window.

// The GL attributes asked of the window's surface.
struct PixelFormat {
    int colorBits = 16;
    int depthBits = 16;
    bool doubleBuffer = true;
};

using WindowHandle = void*;
// The window's drawing surface, through which the GL context reaches it. Over SDL the surface
// is kept with the window, so the handle is the window's own; it is valid while the window is.
using DeviceContextHandle = void*;
using GLContextHandle = void*;

// Shows, raises and gives the keyboard focus. A fullscreen window switches the display mode
// here; false when the display did not take it.
bool ShowWindow(WindowHandle window);
void SwapWindow(WindowHandle window);
// The window's title, UTF-8 (in the browser, the page is told: Module.onTitle).
void SetWindowTitle(WindowHandle window, const char* title);
// An OpenGL function beyond OpenGL 1.1, by name, for the current context; null when the
// driver has none by that name. Whether the context offers it must be asked of the context.
void* GlFunction(const char* name);
void GetClientSize(WindowHandle window, int& width, int& height);
// Asks for a new client size, as a user dragging the frame would; the window procedure then
// hears of it as WM_SIZE.
void SetClientSize(WindowHandle window, int width, int height);
// The largest side of a client area the program asks for or keeps, in a window or in
// fullscreen: it bounds the memory of the drawable (8192 x 8192 pixels: under 400 MB of colour
// and depth for a software renderer). The GL's own bound, GL_MAX_VIEWPORT_DIMS, may be lower.
constexpr int MaxClientSide = 8192;
// From now on the window's client area stays within width x height: a larger size, whoever
// asks for it (a user dragging the frame, another program), is taken back to the bound before
// the next frame, and the window procedure hears of the bounded size.
void LimitClientSize(WindowHandle window, int width, int height);

// --- Messages ------------------------------------------------------------------------------

// Takes the next message, translated from the system's events into the Windows meaning (see
// WinTypes.h). Returns false when the queue is empty. A posted quit comes out as WM_QUIT.
bool PeekMessage(Message& message);
void PostQuitMessage(int exitCode);
// Default handling of messages the window procedure does not take: Alt+F4 becomes WM_CLOSE.
LRESULT DefWindowProc(const Message& message);

// --- Cursor --------------------------------------------------------------------------------

void ShowCursor(bool show);
// The cursor in the coordinates of the shown window's client area, (0, 0) at its top left
// corner, wherever the window lies on the screen; outside the window the values run past its
// edges (or below 0). It is read against the place the window had when the cursor was last
// put, so that a window moving under a cursor held in its middle is no motion of the cursor.
void GetCursorInWindow(int& x, int& y);
void SetCursorInWindow(int x, int y);

// Tests replace the cursor: the camera then reads and warps this source instead. Its
// coordinates are the window's, as if the window lay at the screen's origin.
struct CursorSource {
    std::function<void(int& x, int& y)> get;
    std::function<void(int x, int y)> set;
};
void SetCursorSource(CursorSource source);  // an empty source restores the real cursor

// --- Message boxes -------------------------------------------------------------------------

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
    std::string text;     // Windows-1250, as the program stores it
    std::string caption;  // Windows-1250
    MessageButtons buttons;
    MessageIcon icon;
};

// A modal box with the given texts. The same caption and text are written as one line
// "caption: text" (UTF-8) to standard error. When the box cannot be shown (no display, no X
// core fonts) only that line is written and the answer is Ok, or No for a question; the first
// time, a second line says that boxes cannot be shown, and why.
MessageAnswer ShowMessage(const char* text, const char* caption, MessageButtons buttons,
                          MessageIcon icon);

// Tests replace the box: every request goes to the handler, which answers it.
using MessageHandler = std::function<MessageAnswer(const MessageRequest&)>;
void SetMessageHandler(MessageHandler handler);  // an empty handler restores the real box

std::string Cp1250ToUtf8(const std::string& text);

// --- Notices -------------------------------------------------------------------------------

// One line the program tells the user as it runs, needing no answer ("cube maps are not
// available: ..."), without a line end: written as a line to standard error (the browser's
// console), and handed to every listener. The one sink for what the program reports outside
// message boxes, so that whatever shows such lines (a test, a line on the screen) reads them
// all.
void Notice(const std::string& line);
// A printf-style Notice, cut at 1,000 bytes.
void NoticeF(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Told of every notice after it is written; an empty listener removes it.
using NoticeListener = std::function<void(const std::string& line)>;
void SetNoticeListener(NoticeListener listener);

// --- Clocks --------------------------------------------------------------------------------

bool QueryPerformanceFrequency(std::int64_t& frequency);
bool QueryPerformanceCounter(std::int64_t& count);
std::uint32_t TimeGetTime();  // milliseconds, wrapping at 2^32

// Tests replace the clocks; an empty function restores the real one.
struct ClockSource {
    std::function<bool(std::int64_t&)> frequency;
    std::function<bool(std::int64_t&)> counter;
    std::function<std::uint32_t()> millis;
};
void SetClockSource(ClockSource source);

// --- Files the program has written ---------------------------------------------------------

// Hands a file just written (a screenshot) to the user where the platform keeps files out of
// the user's reach: the browser offers it as a download. The desktop backends do nothing.
void OfferFile(const char* path);

}  // namespace platform
