// A window with a current OpenGL context, opened and closed as one sequence. The program's
// render window, the GL tests' fixture and the benchmark all draw into one; each tells of a
// failed step in its own way, so the steps are named here and the telling is left to the
// caller.
//
// Opening runs: the window (its surface carries the pixel format's GL attributes), its device
// context, choosing and setting the pixel format, creating the GL context, making it current.
// These are the steps of Win32 and WGL; the other systems fold the ones they have no call for
// into their neighbours, which then never fail alone. It stops at the first step that fails.
// What was made before stays in the record, and the caller releases it with CloseGlWindow when
// it chooses (the render window does so before its message). Closing runs in reverse order,
// every step even when an earlier one failed, and leaves the record empty.
#pragma once

#include <functional>

#include "platform/Platform.h"

namespace platform {

// Owned by whoever opened it; valid from OpenGlWindow until CloseGlWindow.
struct GlWindow {
    WindowHandle window = nullptr;
    DeviceContextHandle deviceContext = nullptr;
    GLContextHandle context = nullptr;
};

// The steps of opening and closing, in the order they run.
enum class GlWindowStep {
    None,  // no step failed
    // Opening
    CreateWindow,
    GetDeviceContext,
    ChoosePixelFormat,
    SetPixelFormat,
    CreateContext,
    MakeCurrent,
    // Closing
    ReleaseCurrent,
    DeleteContext,
    DestroyWindow,
};

// The step's name, for diagnostics ("CreateContext").
const char* GlWindowStepName(GlWindowStep step);

// Opens into an empty record; returns the step that failed, or None when the context is
// current. The window is not shown.
GlWindowStep OpenGlWindow(GlWindow& gl, const char* title, int width, int height,
                          bool fullscreen, const PixelFormat& format);

// Told of each closing step that fails, as it fails.
using GlWindowFailure = std::function<void(GlWindowStep)>;

// Releases the current context and deletes it, forgets the device context (it goes with the
// window) and destroys the window: whatever of these the record holds. Valid on a record in
// any partial state, and again on an empty one.
void CloseGlWindow(GlWindow& gl, const GlWindowFailure& failed = {});

}  // namespace platform
