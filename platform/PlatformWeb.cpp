// The platform layer in the browser, over Emscripten's built-in SDL 1.2 emulation: the page's
// canvas is the one window, SDL_SetVideoMode(SDL_OPENGL) gives it its WebGL context, under
// Emscripten's legacy GL emulation, and the emulation's events become the Windows messages the
// program reads. The program's loop never returns to the browser, so the message pump yields
// to it (emscripten_sleep, which needs the program linked with ASYNCIFY) each time it finds the
// queue empty, once a frame: the page then draws the frame and delivers the next events.
//
// The page (platform/web/index.html) sizes the canvas: it fits the page at the picture's aspect,
// its drawing buffer is its size on the page times the device pixel ratio, within the bound
// LimitClientSize gives. The client size is the drawing buffer's; when the page changes it, the
// pump posts WM_SIZE, as a desktop window's frame does when it is dragged.
//
// What a browser cannot do, this layer says yes to and goes on:
// - Display modes: every mode is taken and none is ever set; a fullscreen window is the canvas
//   as a window is (the page's own fullscreen, F1 or its button, is the browser's).
// - Message boxes: the line on standard error (the console) is all; an OK box answers Ok, a
//   question Yes.
// - The cursor cannot be moved by a page: it is a position of this layer's own, moved by the
//   mouse's relative motion (the page locks the pointer on a click) and set by SetCursorPos.
//   Without the lock, the motion is measured from where the pointer enters the canvas, not
//   from where it last left it.
// - Termination signals: none reach a page; closing the tab ends everything.
//
// The queue, the tests' seams and the line of a message box are Platform.cpp's, the key and
// button events SdlEvents.cpp's, as for SDL2 on the desktop.
#include "platform/Platform.h"

#include <SDL/SDL.h>
#include <emscripten.h>

#include <cstdio>

#include "platform/Backend.h"
#include "platform/MessageQueue.h"
#include "platform/SdlEvents.h"

namespace platform {
namespace {

bool videoUp = false;
SDL_Surface* screen = nullptr;  // the canvas, while a window is open
int screenWidth = 0;
int screenHeight = 0;
// The single GL context comes with the surface; this stands for it until it is deleted.
bool contextMade = false;

// The cursor's position, in the canvas's coordinates (the page's "screen").
int cursorX = 0;
int cursorY = 0;

LPARAM SizeParam(int width, int height) {
    return static_cast<LPARAM>(MAKELONG(static_cast<std::uint16_t>(width),
                                        static_cast<std::uint16_t>(height)));
}

// The page fits the canvas at the aspect width : height (Module.fitCanvas of index.html); a
// page without it keeps the canvas at the size SDL gave it.
void FitCanvas(int width, int height) {
    EM_ASM({ if (Module['fitCanvas']) Module['fitCanvas']($0, $1); }, width, height);
}

// The canvas's drawing buffer now.
void CanvasSize(int& width, int& height) {
    width = EM_ASM_INT({ return Module['canvas'] ? Module['canvas'].width : 0; });
    height = EM_ASM_INT({ return Module['canvas'] ? Module['canvas'].height : 0; });
}

// Screenshots are numbered on across reloads of the page: the page's storage keeps the number
// after the last one offered (OfferFile), and the names below it are taken here by empty files,
// so the program's search for a free name starts after them. From 100 on it starts again at 0.
void KeepScreenshotNumbering() {
    EM_ASM({
        var next = 0;
        try { next = parseInt(localStorage.getItem('varonel.nextScreenshot') || '0', 10) || 0; }
        catch (e) {}
        if (next >= 100) next = 0;
        for (var i = 0; i < next; ++i) {
            var name = 'screen' + (i < 10 ? '0' : '') + i + '.raw';
            try { FS.writeFile(name, new Uint8Array(0)); } catch (e) {}
        }
    });
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

void CatchTerminationSignals() {}
void SetTerminationDeferred(bool) {}

// --- Video subsystem ---------------------------------------------------------------------

bool VideoInit() {
    if (videoUp) return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No display: %s\n", SDL_GetError());
        return false;
    }
    static bool numbered = false;
    if (!numbered) KeepScreenshotNumbering();
    numbered = true;
    videoUp = true;
    return true;
}

void VideoQuit() {
    if (!videoUp) return;
    SDL_Quit();
    videoUp = false;
    queue::Clear();
}

// --- Display mode ------------------------------------------------------------------------

DisplayChange backend::ChangeDisplayMode(int, int, int) {
    if (!videoUp) return DisplayChange::Failed;
    return DisplayChange::Successful;
}

void RestoreDisplayMode() {}

// --- Window and GL context -----------------------------------------------------------------

WindowHandle backend::CreateWindow(const char* title, int width, int height, bool,
                                   const PixelFormat& format) {
    if (!videoUp || screen) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    screen = SDL_SetVideoMode(width, height, 0, SDL_OPENGL | SDL_RESIZABLE);
    if (!screen) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_WM_SetCaption(title, nullptr);
    // Without the pointer lock, the emulation measures the motion from the last position it
    // saw on the canvas, when it takes the event from its queue. The first motion after the
    // pointer enters the canvas is marked as it arrives, and taken as no motion: the next ones
    // are measured from where it entered.
    EM_ASM({
        var canvas = Module['canvas'];
        if (!canvas || canvas.varonelEnters) return;
        canvas.varonelEnters = true;
        var entered = false;
        canvas.addEventListener('mouseenter', function () { entered = true; }, true);
        canvas.addEventListener('mousemove', function (event) {
            if (entered) event.varonelEntered = true;
            entered = false;
        }, true);
        var measure = Browser.calculateMouseEvent;
        Browser.calculateMouseEvent = function (event) {
            measure(event);
            if (event.varonelEntered && !Browser.pointerLock)
                Browser.mouseMovementX = Browser.mouseMovementY = 0;
        };
    });
    FitCanvas(width, height);
    CanvasSize(screenWidth, screenHeight);
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = width;
        screenHeight = height;
    }
    // The fitted size reaches the program as a resized window's does.
    if (screenWidth != width || screenHeight != height)
        queue::Post(WM_SIZE, 0, SizeParam(screenWidth, screenHeight));
    return screen;
}

bool backend::DestroyWindow(WindowHandle window) {
    if (!window || window != screen) return false;
    // The canvas stays on the page; the next window takes it over.
    screen = nullptr;
    return true;
}

// The canvas is the device context, its pixel format came with SDL_SetVideoMode, and its one
// context stands until it is deleted; while it does, no second one can be made.
GlWindowStep backend::AttachContext(GlWindow& gl, const PixelFormat&) {
    gl.deviceContext = gl.window;
    if (contextMade) return GlWindowStep::CreateContext;
    contextMade = true;
    gl.context = gl.window;
    return GlWindowStep::None;  // one context, always current
}

bool backend::ReleaseContext() { return true; }  // the one context stays current

bool backend::DeleteContext(GLContextHandle context) {
    if (!context || !contextMade) return false;
    contextMade = false;
    return true;
}

bool ShowWindow(WindowHandle window) { return window != nullptr && window == screen; }

void SetWindowTitle(WindowHandle window, const char* title) {
    if (!window || !title) return;
    EM_ASM({ if (Module['onTitle']) Module['onTitle'](UTF8ToString($0)); }, title);
}

void SwapWindow(WindowHandle window) {
    // The browser shows the canvas when control goes back to it (in PeekMessage).
    if (!window) return;
    SDL_GL_SwapBuffers();
    // The page (and its tests) can tell the frames apart by this count.
    EM_ASM({ Module['frames'] = (Module['frames'] || 0) + 1; });
}

void* GlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void GetClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    if (window && window == screen) {
        width = screenWidth;
        height = screenHeight;
    }
}

// The page decides the canvas's size: the size asked for becomes the aspect it fits the canvas
// at, and the pump reports the drawing buffer that results.
void SetClientSize(WindowHandle window, int width, int height) {
    if (!window || window != screen || width <= 0 || height <= 0) return;
    FitCanvas(width, height);
}

// The page keeps the drawing buffer within the bound, at the picture's aspect.
void LimitClientSize(WindowHandle window, int width, int height) {
    if (!window || window != screen || width <= 0 || height <= 0) return;
    EM_ASM({
        Module['canvasLimitWidth'] = $0;
        Module['canvasLimitHeight'] = $1;
        if (Module['refitCanvas']) Module['refitCanvas']();
    }, width, height);
}

// --- Messages ------------------------------------------------------------------------------

namespace {

void TranslateEvent(const SDL_Event& event) {
    // The browser has already applied Num Lock: with it off, the keypad's keys come as the
    // navigation keys themselves.
    if (sdl::PostInputEvent(event, true)) return;
    switch (event.type) {
        case SDL_QUIT:  // the page is being left
            queue::Post(WM_CLOSE);
            break;
        case SDL_VIDEORESIZE:  // the pump reads the canvas's size itself
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_HIDDEN: queue::Post(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1)); break;
                case SDL_WINDOWEVENT_SHOWN: queue::Post(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: queue::Post(WM_KILLFOCUS); break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            cursorX += event.motion.xrel;
            cursorY += event.motion.yrel;
            break;
        default: break;
    }
}

}  // namespace

bool backend::TerminationRequested() { return false; }

bool backend::PumpEvent() {
    if (!videoUp) return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) {
        // A drawing buffer the page has resized is reported before the frame is drawn.
        if (screen) {
            int width = 0, height = 0;
            CanvasSize(width, height);
            if (width > 0 && height > 0 && (width != screenWidth || height != screenHeight)) {
                screenWidth = width;
                screenHeight = height;
                queue::Post(WM_SIZE, 0, SizeParam(width, height));
                return true;
            }
        }
        // An empty queue ends the program's look at its messages for this frame: the
        // browser gets its turn, shows what was drawn and queues the next events.
        emscripten_sleep(0);
        return false;
    }
    TranslateEvent(event);
    return true;
}

// --- Cursor --------------------------------------------------------------------------------

void ShowCursor(bool show) {
    // SDL's emulation hides the cursor only by locking the pointer, and only in fullscreen;
    // the page's canvas style does it anywhere.
    if (show) {
        EM_ASM({ if (Module['canvas']) Module['canvas'].style.removeProperty('cursor'); });
    } else {
        EM_ASM({ if (Module['canvas']) Module['canvas'].style.cursor = 'none'; });
    }
}

void backend::SetCursorPos(int x, int y) {
    cursorX = x;
    cursorY = y;
}

void backend::GetCursorPos(int& x, int& y) {
    x = cursorX;
    y = cursorY;
}

// --- Message boxes -------------------------------------------------------------------------

// No box: the line on the console was all, and the answer is the one that goes on.
std::optional<MessageAnswer> backend::ShowMessageBox(const MessageRequest& request,
                                                    std::string&) {
    return request.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

// --- Clocks --------------------------------------------------------------------------------

// emscripten_get_now: milliseconds as a double, with the fraction the browser allows.
bool backend::QueryPerformanceFrequency(std::int64_t& frequency) {
    frequency = 1000000;  // microseconds
    return true;
}

bool backend::QueryPerformanceCounter(std::int64_t& count) {
    count = static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
    return true;
}

std::uint32_t backend::TimeGetTime() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

// --- Files the program has written ---------------------------------------------------------

// The file lives in the page's memory: it is handed to the browser as a download of the same
// name, through a link clicked by the page itself. A screenshot's number is kept for the next
// visit of the page (KeepScreenshotNumbering).
void OfferFile(const char* path) {
    if (!path || !*path) return;
    EM_ASM({
        var path = UTF8ToString($0);
        try {
            var bytes = FS.readFile(path);
            var name = path.split('/').pop();
            var png = name.slice(-4).toLowerCase() === '.png';
            // screenNN.png: the number is the digits after "screen".
            var number = name.indexOf('screen') === 0 ? parseInt(name.slice(6), 10) : NaN;
            if (number >= 0) {
                try {
                    var next = number + 1;
                    var stored = parseInt(localStorage.getItem('varonel.nextScreenshot') || '0', 10) || 0;
                    if (next > stored || stored >= 100) localStorage.setItem('varonel.nextScreenshot', String(next));
                } catch (e) {}
            }
            var url = URL.createObjectURL(new Blob([bytes],
                {type: png ? 'image/png' : 'application/octet-stream'}));
            var link = document.createElement('a');
            link.href = url;
            link.download = path.split('/').pop();
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
            // The page may show what it offers (the benchmark's table).
            if (Module.onFileOffered) Module.onFileOffered(name, bytes);
        } catch (e) {
            err('Screenshot not offered for download: ' + path + ': ' + e);
        }
    }, path);
}

}  // namespace platform
