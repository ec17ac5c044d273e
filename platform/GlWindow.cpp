/*
 * Runs the backend's window and context calls in a fixed order, with the GlWindow record as the
 * only state. Opening fills its handles; closing tests and nulls them, so how far opening came
 * decides what is undone.
 */
#include "platform/GlWindow.h"

#include "platform/Backend.h"

namespace platform {

const char* GlWindowStepName(GlWindowStep step) {
    switch (step) {
        case GlWindowStep::None: return "None";
        case GlWindowStep::CreateWindow: return "CreateWindow";
        case GlWindowStep::GetDeviceContext: return "GetDeviceContext";
        case GlWindowStep::ChoosePixelFormat: return "ChoosePixelFormat";
        case GlWindowStep::SetPixelFormat: return "SetPixelFormat";
        case GlWindowStep::CreateContext: return "CreateContext";
        case GlWindowStep::MakeCurrent: return "MakeCurrent";
        case GlWindowStep::ReleaseCurrent: return "ReleaseCurrent";
        case GlWindowStep::DeleteContext: return "DeleteContext";
        case GlWindowStep::DestroyWindow: return "DestroyWindow";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

GlWindowStep OpenGlWindow(GlWindow& gl, const char* title, int width, int height,
                          bool fullscreen, const PixelFormat& format) {
    gl.window = backend::CreateWindow(title, width, height, fullscreen, format);
    // AttachContext works on gl.window, so it is not called without one.
    if (gl.window == nullptr) return GlWindowStep::CreateWindow;
    return backend::AttachContext(gl, format);
}

void CloseGlWindow(GlWindow& gl, const GlWindowFailure& failed) {
    const auto tell = [&failed](GlWindowStep step) {
        // The default callback is empty, and calling an empty std::function would throw.
        if (failed) failed(step);
    };
    if (gl.context) {
        if (!backend::ReleaseContext()) tell(GlWindowStep::ReleaseCurrent);
        if (!backend::DeleteContext(gl.context)) tell(GlWindowStep::DeleteContext);
        // Cleared even when a step above failed, so a second close does not repeat it.
        gl.context = nullptr;
    }
    // Outside both tests, since opening can stop with a device context but no GL context.
    gl.deviceContext = nullptr;
    if (gl.window) {
        if (!backend::DestroyWindow(gl.window)) tell(GlWindowStep::DestroyWindow);
        gl.window = nullptr;
    }
}

}  // namespace platform
