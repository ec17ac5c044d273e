// What each backend file does for the parts of this layer that every system shares
// (Platform.cpp, GlWindow.cpp): the system's own half of a call, behind the test seams and
// the queue, which the shared part keeps. One of PlatformSdl.cpp, PlatformWin32.cpp and
// PlatformWeb.cpp defines all of these. Private to this folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/GlWindow.h"
#include "platform/Platform.h"

namespace platform::backend {

// --- Display mode --------------------------------------------------------------------------

// ChangeDisplayMode for a size and depth that are all above 0.
DisplayChange ChangeDisplayMode(int width, int height, int colorBits);

// --- Window and GL context (GlWindow.cpp runs them in its order) ---------------------------

// A window at the screen origin whose client area is exactly width x height, not shown yet.
// The GL attributes of the pixel format apply to the window's surface. Resizable and
// maximisable as a window; borderless and of fixed size in fullscreen, where the mode set by
// ChangeDisplayMode is used. Null when the window, or its fullscreen mode, cannot be made.
WindowHandle CreateWindow(const char* title, int width, int height, bool fullscreen,
                          const PixelFormat& format);
// Destroys the window; its device context goes with it.
bool DestroyWindow(WindowHandle window);
// The opening steps after the window, on gl.window: fills gl.deviceContext and gl.context as
// far as it gets, and returns the step that failed, or None when the context is current.
GlWindowStep AttachContext(GlWindow& gl, const PixelFormat& format);
bool ReleaseContext();  // no context is current afterwards
bool DeleteContext(GLContextHandle context);

// --- Messages ------------------------------------------------------------------------------

// Whether a termination signal has come (CatchTerminationSignals); PeekMessage then hands out
// one WM_CLOSE.
bool TerminationRequested();
// Handles the system's next event, which queues its messages (none, one or more); false when
// the system has no event waiting.
bool PumpEvent();

// --- Cursor and clocks, without the tests' sources -----------------------------------------

// In screen coordinates.
void SetCursorPos(int x, int y);
void GetCursorPos(int& x, int& y);
bool QueryPerformanceFrequency(std::int64_t& frequency);
bool QueryPerformanceCounter(std::int64_t& count);
std::uint32_t TimeGetTime();

// --- What a backend tells the shared part (defined in Platform.cpp) ------------------------

// A backend whose cursor lives in the window alone (the browser's canvas) tells neither: the
// window then lies at the origin of the cursor's coordinates, and no desktop mode is known.

// Where the client area of the window shown last lies on the screen: when it is shown, and
// whenever it moves.
void TellClientOrigin(int x, int y);
// The desktop's own display mode, whenever the backend has read it.
void TellDesktopMode(int width, int height, int colorBits);

// --- Message boxes -------------------------------------------------------------------------

// Shows the box and waits for its answer. None when the box cannot be shown, and reason then
// goes on the line "Message boxes cannot be shown" with its own punctuation (": what SDL
// says", " (error 1400)").
std::optional<MessageAnswer> ShowMessageBox(const MessageRequest& request, std::string& reason);

// Windows-1250 bytes as UTF-8, every byte converted (Cp1250ToUtf8 decides which bytes are).
std::string ConvertFromCp1250(const std::string& text);

}  // namespace platform::backend
