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
//   mouse's relative motion and set by SetCursorPos. The mouse turns the view only while the
//   pointer is locked to the canvas (the page locks it on a click, and M or Escape gives it
//   back) or while a button pressed on the canvas is held (a drag, measured from where it was
//   pressed); a pointer merely passing over the picture leaves the view alone. The pointer
//   stays visible over the page; the lock hides it.
// - Touch: the page reads the canvas's touches itself (a finger's drag turns, two fingers fly,
//   its buttons are keys) and queues what they mean in Module.pageInput, which the pump reads
//   as it reads SDL's events: key codes as the program's messages, turns as cursor motion.
// - The window's title is the page's to show (Module.onTitle); the tab keeps the page's own.
// - GL_RENDERER names the browser's renderer where WEBGL_debug_renderer_info tells it,
//   instead of WebGL's masked "WebKit WebGL".
// - The offscreen passes' drawing is sent to the GPU when they end (FlushOffscreenPasses).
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

// Without the pointer lock, the emulation measures the motion from the last position it saw on
// the canvas. A motion steers only while the pointer is locked or a button pressed on the
// canvas is held, which is decided as each motion arrives (the emulation takes it from its
// queue later); any other motion is taken as none, though its position is kept, so that a drag
// is measured from where the button went down. Leaving the canvas lets the button go, as the
// emulation does (it posts the button's release then).
void WatchSteering() {
    EM_ASM({
        var canvas = Module['canvas'];
        if (!canvas || canvas.varonelSteering) return;
        canvas.varonelSteering = true;
        var held = false;
        canvas.addEventListener('mousedown', function () { held = true; }, true);
        canvas.addEventListener('mouseleave', function () { held = false; }, true);
        window.addEventListener('mouseup', function (event) { held = event.buttons !== 0; }, true);
        window.addEventListener('blur', function () { held = false; });
        canvas.addEventListener('mousemove', function (event) {
            event.varonelSteers = Browser.pointerLock || held;
        }, true);
        var measure = Browser.calculateMouseEvent;
        Browser.calculateMouseEvent = function (event) {
            measure(event);
            if (event.type === 'mousemove' && !event.varonelSteers)
                Browser.mouseMovementX = Browser.mouseMovementY = 0;
        };
    });
}

// The canvas's context is WebGL 2 where the browser gives one (the cube shadow maps then keep
// depth and compare it in the texture unit), else WebGL 1: the emulation asks for the version
// it was built for as soon as the browser names WebGL 2, and would have no context at all
// where that name exists but the context is refused (a blocklisted driver, WebGL 2 switched
// off), so a refusal is asked again for WebGL 1.
void FallBackToWebGl1() {
    EM_ASM({
        if (GL.varonelFallback) return;
        GL.varonelFallback = true;
        var make = GL.createContext;
        GL.createContext = function (canvas, attributes) {
            var handle = make(canvas, attributes);
            if (!handle && attributes.majorVersion > 1) {
                attributes.majorVersion = 1;
                handle = make(canvas, attributes);
            }
            return handle;
        };
    });
}

// WebGL answers GL_RENDERER with "WebKit WebGL" (the emulation asks it as it is); the
// renderer's own name comes through WEBGL_debug_renderer_info where the browser offers it.
void UnmaskRenderer() {
    EM_ASM({
        var gl = typeof GLctx !== 'undefined' ? GLctx : null;
        if (!gl || gl.varonelRenderer !== undefined) return;
        var name = "";
        try {
            var info = gl.getExtension('WEBGL_debug_renderer_info');
            if (info) name = gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || "";
        } catch (e) {}
        gl.varonelRenderer = name;
        if (!name) return;
        var ask = gl.getParameter;
        gl.getParameter = function (which) {
            return which === 0x1F01 /* GL_RENDERER */ ? name : ask.call(gl, which);
        };
    });
}

// WebGL sends the program's commands on to the GPU when its buffer fills or the program waits
// for a result; the drawing of the offscreen passes (the shadow textures, the cube maps) is
// sent as soon as the canvas's own framebuffer is bound again, so that it is drawn while the
// camera view is still being given.
void FlushOffscreenPasses() {
    EM_ASM({
        var gl = typeof GLctx !== 'undefined' ? GLctx : null;
        if (!gl || gl.varonelFlushes) return;
        gl.varonelFlushes = true;
        var bind = gl.bindFramebuffer;
        var offscreen = false;
        gl.bindFramebuffer = function (target, framebuffer) {
            bind.call(gl, target, framebuffer);
            if (framebuffer) {
                offscreen = true;
            } else if (offscreen) {
                offscreen = false;
                gl.flush();
            }
        };
    });
}

// The page's own input, queued in Module.pageInput as [kind, a, b]: kind 0 a key going down
// (b 1) or up (b 0), a as a Windows virtual-key code; kind 1 a turn by a, b pixels of cursor
// motion. One entry a call; false when the queue is empty.
bool TakePageInput() {
    static int entry[3];
    const int taken = EM_ASM_INT({
        var queue = Module['pageInput'];
        if (!queue || !queue.length) return 0;
        var e = queue.shift();
        HEAP32[($0 >> 2) + 0] = e[0] | 0;
        HEAP32[($0 >> 2) + 1] = e[1] | 0;
        HEAP32[($0 >> 2) + 2] = e[2] | 0;
        return 1;
    }, entry);
    if (!taken) return false;
    if (entry[0] == 0 && entry[1] > 0 && entry[1] < 256) {
        queue::PostKey(entry[1], entry[2] != 0, false);
    } else if (entry[0] == 1) {
        cursorX += entry[1];
        cursorY += entry[2];
    }
    return true;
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
            var name = 'screen' + (i < 10 ? "0" : "") + i + '.raw';
            try { FS.writeFile(name, new Uint8Array(0)); } catch (e) {}
        }
    });
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

void CatchTerminationSignals() {}
void SetTerminationDeferred(bool) {}
void SetTerminationExitCode(int) {}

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
    FallBackToWebGl1();
    screen = SDL_SetVideoMode(width, height, 0, SDL_OPENGL | SDL_RESIZABLE);
    if (!screen) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return nullptr;
    }
    // (SDL_WM_SetCaption would set the tab's title: the page shows the program's instead.)
    SetWindowTitle(screen, title);
    WatchSteering();
    UnmaskRenderer();
    FlushOffscreenPasses();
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
    if (TakePageInput()) return true;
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

// The pointer stays visible over the page: the mouse steers only while it is locked, which
// hides it, or during a drag, where it is seen moving.
void ShowCursor(bool) {}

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
            var csv = name.slice(-4).toLowerCase() === '.csv';
            // A screenshot, screenNN.png, keeps its number; no other file moves the numbering.
            var shot = /^screen([0-9][0-9])[.]png$/.exec(name);
            var number = shot ? parseInt(shot[1], 10) : NaN;
            if (number >= 0) {
                try {
                    var next = number + 1;
                    var stored = parseInt(localStorage.getItem('varonel.nextScreenshot') || '0', 10) || 0;
                    if (next > stored || stored >= 100) localStorage.setItem('varonel.nextScreenshot', String(next));
                } catch (e) {}
            }
            var url = URL.createObjectURL(new Blob([bytes],
                {type: png ? 'image/png' : csv ? 'text/csv' : 'application/octet-stream'}));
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
