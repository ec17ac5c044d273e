#include "platform/GlWindow.h"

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
    return "?";
}

GlWindowStep OpenGlWindow(GlWindow& gl, const char* title, int width, int height,
                          bool fullscreen, const PixelFormat& format) {
    gl.window = CreateWindow(title, width, height, fullscreen, format);
    if (gl.window == nullptr) return GlWindowStep::CreateWindow;
    gl.deviceContext = GetDeviceContext(gl.window);
    if (gl.deviceContext == nullptr) return GlWindowStep::GetDeviceContext;
    const int index = ChoosePixelFormat(gl.deviceContext, format);
    if (index == 0) return GlWindowStep::ChoosePixelFormat;
    if (!SetPixelFormat(gl.deviceContext, index, format)) return GlWindowStep::SetPixelFormat;
    gl.context = CreateContext(gl.deviceContext);
    if (gl.context == nullptr) return GlWindowStep::CreateContext;
    if (!MakeCurrent(gl.deviceContext, gl.context)) return GlWindowStep::MakeCurrent;
    return GlWindowStep::None;
}

void CloseGlWindow(GlWindow& gl, const GlWindowFailure& failed) {
    const auto tell = [&failed](GlWindowStep step) {
        if (failed) failed(step);
    };
    if (gl.context) {
        if (!MakeCurrent(nullptr, nullptr)) tell(GlWindowStep::ReleaseCurrent);
        if (!DeleteContext(gl.context)) tell(GlWindowStep::DeleteContext);
        gl.context = nullptr;
    }
    gl.deviceContext = nullptr;
    if (gl.window) {
        if (!DestroyWindow(gl.window)) tell(GlWindowStep::DestroyWindow);
        gl.window = nullptr;
    }
}

}  // namespace platform
