#include "app/RenderWindow.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>

#include "camera/CameraInput.h"
#include "platform/GlWindow.h"
#include "scene/Scene.h"
#include "state/Globals.h"

platform::DeviceContextHandle deviceContext = nullptr;
platform::GLContextHandle renderingContext = nullptr;
Scene* currentScene = nullptr;

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

bool videoInitialised = false;
bool pixelFormatFilled = false;
platform::PixelFormat pixelFormat;  // filled by the first creation, reused afterwards

bool English() { return englishText == TextLanguage::English; }

// A box in the language of the texts: Slovak as the program has always said it, or English.
void Error(const char* slovak, const char* english, MessageIcon icon = MessageIcon::Warning) {
    platform::ShowMessage(English() ? english : slovak, "ERROR", MessageButtons::Ok, icon);
}

// One text in the language of the texts.
struct Text {
    const char* slovak;
    const char* english;
    const char* Said() const { return English() ? english : slovak; }
};

const Text DisplayModeCaption = {"Chyba pri inicializacii grafickeho rezimu",
                                 "The graphics mode cannot be set"};

// The message for a refused display mode, or none for results without one of their own.
const char* DisplayChangeText(platform::DisplayChange result) {
    switch (result) {
        case platform::DisplayChange::Restart:
            return "The computer must be restarted in order for the graphics mode to work.";
        case platform::DisplayChange::BadFlags:
            return "An invalid set of flags was passed in.";
        case platform::DisplayChange::Failed:
            return "The display driver failed the specified graphics mode.";
        case platform::DisplayChange::BadMode:
            return "The graphics mode is not supported.";
        default:
            return nullptr;
    }
}

// The message for a step of opening the window and its GL context.
Text OpenFailureText(platform::GlWindowStep step) {
    using platform::GlWindowStep;
    switch (step) {
        case GlWindowStep::GetDeviceContext:
            return {"Nejde vytvorit GL Device Context.",
                    "The window's device context for OpenGL cannot be made."};
        case GlWindowStep::ChoosePixelFormat:
            return {"Nejde n\xe1jst PixelFormat.",
                    "The display offers no pixel format the program can draw with (OpenGL "
                    "with a depth buffer)."};
        case GlWindowStep::SetPixelFormat:
            return {"Nejde nastavit PixelFormat.", "The window's pixel format cannot be set."};
        case GlWindowStep::CreateContext:
            return {"Nejde vytvorit GL Rendering Context.",
                    "No OpenGL context can be made: is an OpenGL driver installed?"};
        case GlWindowStep::MakeCurrent:
            return {"Nejde aktivovat GL Rendering Context.",
                    "The OpenGL context cannot be made current."};
        case GlWindowStep::CreateWindow:
        default: return {"Chyba pri tvorbe okna.", "The window cannot be made."};
    }
}

// The message for a step of closing them.
Text CloseFailureText(platform::GlWindowStep step) {
    using platform::GlWindowStep;
    switch (step) {
        case GlWindowStep::ReleaseCurrent:
            return {"DC a RC chyba.", "The OpenGL context cannot be released."};
        case GlWindowStep::DeleteContext:
            return {"Chyba: Delete Rendering Context.", "The OpenGL context cannot be deleted."};
        case GlWindowStep::DestroyWindow:
        default: return {"Chyba: hWnd.", "The window cannot be closed."};
    }
}

// The desktop's own display mode for fullscreen, its size in width and height; false when the
// system names none or refuses even that.
bool TakeDesktopMode(std::int32_t& width, std::int32_t& height) {
    int desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
    if (!platform::DesktopMode(desktopWidth, desktopHeight, desktopBits)) return false;
    if (platform::ChangeDisplayMode(desktopWidth, desktopHeight, desktopBits) !=
        platform::DisplayChange::Successful)
        return false;
    width = std::min(desktopWidth, platform::MaxClientSide);
    height = std::min(desktopHeight, platform::MaxClientSide);
    return true;
}

// The window's bound: MaxClientSide, and what the context can draw into. A configured size
// beyond it becomes the bound, for the window, the picture and the screenshots alike.
void KeepWithinDrawableBound(std::int32_t& width, std::int32_t& height, int limitWidth,
                             int limitHeight) {
    if (width > limitWidth) width = limitWidth;
    if (height > limitHeight) height = limitHeight;
    if (screenWidth > limitWidth) screenWidth = limitWidth;
    if (screenHeight > limitHeight) screenHeight = limitHeight;
}

}  // namespace

bool CreateRenderWindow(const char* title, std::int32_t width, std::int32_t height,
                        std::int32_t colorDepth, std::uint8_t fullscreenFlag) {
    fullscreen = fullscreenFlag;
    KeepWithinDrawableBound(width, height, platform::MaxClientSide, platform::MaxClientSide);

    if (!platform::VideoInit()) {
        Error("Chyba pri registracii triedy okna.",
              "No display can be opened: start Varonel on a desktop (or set DISPLAY).");
        return false;
    }
    videoInitialised = true;

    // In fullscreen the window is of the display mode's size: the configured one, or the
    // desktop's own where the display has no mode of the configured size. The picture then
    // fills the screen at its aspect, as it fills a resized window; the overlay and the
    // screenshots keep to the configured size's scale.
    if (fullscreen == 1) {
        const platform::DisplayChange result =
            platform::ChangeDisplayMode(width, height, colorDepth);
        if (result != platform::DisplayChange::Successful && !TakeDesktopMode(width, height)) {
            if (const char* text = DisplayChangeText(result))
                platform::ShowMessage(text, DisplayModeCaption.Said(), MessageButtons::Ok,
                                      MessageIcon::Error);
            const bool english = English();
            const platform::MessageAnswer answer = platform::ShowMessage(
                english ? "The graphics mode cannot be set. Would you like to continue in a window?"
                        : "Chyba pri inicializacii grafickeho rezimu. Chcete pokracovat v okne?",
                english ? "Error" : "Chyba", MessageButtons::YesNo, MessageIcon::Warning);
            if (answer == platform::MessageAnswer::Yes) {
                fullscreen = 0;
            } else {
                Error("Program se uzavrie.", "The program will close.", MessageIcon::Error);
                return false;
            }
        }
    }

    // The GL attributes belong to the window's surface, so the pixel format is settled before
    // the window is made.
    if (!pixelFormatFilled) {
        pixelFormat.colorBits = colorDepth;
        pixelFormat.depthBits = 16;
        pixelFormat.doubleBuffer = true;
        pixelFormatFilled = true;
    }

    platform::GlWindow gl;
    const platform::GlWindowStep failed =
        platform::OpenGlWindow(gl, title, width, height, fullscreen == 1, pixelFormat);
    windowHandle = gl.window;
    deviceContext = gl.deviceContext;
    renderingContext = gl.context;
    if (failed != platform::GlWindowStep::None) {
        DestroyRenderWindow();
        const Text text = OpenFailureText(failed);
        Error(text.slovak, text.english);
        return false;
    }

    GLint viewport[2] = {platform::MaxClientSide, platform::MaxClientSide};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    const int limitWidth = std::clamp<int>(viewport[0], 1, platform::MaxClientSide);
    const int limitHeight = std::clamp<int>(viewport[1], 1, platform::MaxClientSide);
    if (width > limitWidth || height > limitHeight) {
        KeepWithinDrawableBound(width, height, limitWidth, limitHeight);
        platform::SetClientSize(windowHandle, width, height);
    }
    platform::LimitClientSize(windowHandle, limitWidth, limitHeight);

    if (!platform::ShowWindow(windowHandle)) {
        // The fullscreen mode was refused only as the window appeared.
        DestroyRenderWindow();
        Error("Chyba pri tvorbe okna.", "The window cannot be shown in fullscreen.");
        return false;
    }
    // Shown with the focus, the window takes the mouse for steering.
    CapturePointer(true);

    Scene* scene = new (std::nothrow) Scene();
    if (scene) {
        scene->Create();
        currentScene = scene;
    }
    if (scene && loadError == 0) return true;

    if (scene) {
        scene->Destroy();
        delete scene;
        currentScene = nullptr;
    }
    DestroyRenderWindow();
    // A file that could not be used has named itself in a box already.
    if (!scene || !loadErrorTold)
        Error("Chyba pri vytvarani sceny.",
              "The scene could not be created: the program ran out of memory.");
    return false;
}

void DestroyRenderWindow() {
    CapturePointer(false);
    if (fullscreen == 1) platform::RestoreDisplayMode();
    // The context is released and deleted, the device context goes with the window, and the
    // window is destroyed; each failure is told as it happens.
    platform::GlWindow gl{windowHandle, deviceContext, renderingContext};
    platform::CloseGlWindow(gl, [](platform::GlWindowStep step) {
        platform::ShowMessage(CloseFailureText(step).Said(), "ERROR", platform::MessageButtons::Ok,
                              MessageIcon::Information);
    });
    windowHandle = gl.window;
    deviceContext = gl.deviceContext;
    renderingContext = gl.context;
    // The video subsystem stays up until the program ends (see EndVideo): bringing it down and
    // up again between two windows leaves SDL's display records unusable for message boxes.
}

void EndVideo() {
    if (videoInitialised) {
        platform::VideoQuit();
        videoInitialised = false;
    }
}
