// The platform layer in the browser, over Emscripten's built-in SDL 1.2 emulation: the page's
// canvas is the one window, SDL_SetVideoMode(SDL_OPENGL) gives it its WebGL context, under
// Emscripten's legacy GL emulation, and the emulation's events become the Windows messages the
// program reads. The program's loop never returns to the browser, so the message pump yields
// to it (emscripten_sleep, which needs the program linked with ASYNCIFY) each time it finds the
// queue empty, once a frame: the page then draws the frame and delivers the next events.
//
// What a browser cannot do, this layer says yes to and goes on:
// - Display modes: every mode is taken and none is ever set; a fullscreen window is the canvas
//   at the configured size, as a window is.
// - Message boxes: the line on standard error (the console) is all; an OK box answers Ok, a
//   question Yes.
// - The cursor cannot be moved by a page: it is a position of this layer's own, moved by the
//   mouse's relative motion (the page locks the pointer on a click) and set by SetCursorPos.
// - Termination signals: none reach a page; closing the tab ends everything.
#include "platform/Platform.h"
#include "platform/MessageQueue.h"

#include <SDL/SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <utility>

namespace platform {
namespace {

bool videoUp = false;
SDL_Surface* screen = nullptr;  // the canvas, while a window is open
int screenWidth = 0;
int screenHeight = 0;
// The single GL context comes with the surface; this stands for it until it is deleted.
bool contextMade = false;

bool altDown = false;

// The cursor's position, in the canvas's coordinates (the page's "screen").
int cursorX = 0;
int cursorY = 0;

CursorSource cursorSource;
ClockSource clockSource;

void Queue(unsigned int message, WPARAM wParam = 0, LPARAM lParam = 0) {
    queue::Post(message, wParam, lParam);
}

LPARAM SizeParam(int width, int height) {
    return static_cast<LPARAM>(MAKELONG(static_cast<std::uint16_t>(width),
                                        static_cast<std::uint16_t>(height)));
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

void CatchTerminationSignals() {}

// --- Video subsystem ---------------------------------------------------------------------

bool VideoInit() {
    if (videoUp) return true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No display: %s\n", SDL_GetError());
        return false;
    }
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

DisplayChange ChangeDisplayMode(int width, int height, int colorBits) {
    if (width <= 0 || height <= 0 || colorBits <= 0) return DisplayChange::BadParam;
    if (!videoUp) return DisplayChange::Failed;
    return DisplayChange::Successful;
}

void RestoreDisplayMode() {}

// --- Window and GL context -----------------------------------------------------------------

WindowHandle CreateWindow(const char* title, int width, int height, bool,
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
    screenWidth = width;
    screenHeight = height;
    SDL_WM_SetCaption(title, nullptr);
    return screen;
}

bool DestroyWindow(WindowHandle window) {
    if (!window || window != screen) return false;
    // The canvas stays on the page; the next window takes it over.
    screen = nullptr;
    return true;
}

DeviceContextHandle GetDeviceContext(WindowHandle window) { return window; }

int ChoosePixelFormat(DeviceContextHandle deviceContext, const PixelFormat&) {
    return deviceContext ? 1 : 0;
}

bool SetPixelFormat(DeviceContextHandle deviceContext, int index, const PixelFormat&) {
    return deviceContext != nullptr && index > 0;
}

GLContextHandle CreateContext(DeviceContextHandle deviceContext) {
    if (!deviceContext || contextMade) return nullptr;
    contextMade = true;
    return deviceContext;
}

bool MakeCurrent(DeviceContextHandle deviceContext, GLContextHandle context) {
    // One context, always current; releasing it is a no-op that succeeds.
    if (!deviceContext && !context) return true;
    return deviceContext != nullptr && context != nullptr && contextMade;
}

bool DeleteContext(GLContextHandle context) {
    if (!context || !contextMade) return false;
    contextMade = false;
    return true;
}

bool ShowWindow(WindowHandle window) { return window != nullptr && window == screen; }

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

void SetClientSize(WindowHandle window, int width, int height) {
    if (!window || window != screen || width <= 0 || height <= 0) return;
    SDL_Surface* resized = SDL_SetVideoMode(width, height, 0, SDL_OPENGL | SDL_RESIZABLE);
    if (!resized) return;
    screen = resized;
    screenWidth = width;
    screenHeight = height;
    Queue(WM_SIZE, 0, SizeParam(width, height));
}

// --- Messages ------------------------------------------------------------------------------

namespace {

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:  // the page is being left
            Queue(WM_CLOSE);
            break;
        case SDL_VIDEORESIZE:
            screenWidth = event.resize.w;
            screenHeight = event.resize.h;
            Queue(WM_SIZE, 0, SizeParam(event.resize.w, event.resize.h));
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_HIDDEN: Queue(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1)); break;
                case SDL_WINDOWEVENT_SHOWN: Queue(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Queue(WM_KILLFOCUS); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int sym = event.key.keysym.sym;
            const bool down = event.type == SDL_KEYDOWN;
            if (sym == SDLK_LALT || sym == SDLK_RALT) {
                altDown = down;
                Queue(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, VK_MENU);
                break;
            }
            // The browser has already applied Num Lock: with it off, the keypad's keys come as
            // the navigation keys themselves.
            const int vk = VirtualKeyFromSdlKey(sym, true);
            if (vk == 0) break;
            queue::PostKey(vk, down, (event.key.keysym.mod & KMOD_ALT) != 0 || altDown);
            break;
        }
        case SDL_MOUSEMOTION:
            cursorX += event.motion.xrel;
            cursorY += event.motion.yrel;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
                queue::PostButton(event.button.button == SDL_BUTTON_LEFT, down);
            break;
        }
        default: break;
    }
}

}  // namespace

bool PeekMessage(Message& message) {
    while (!queue::Take(message)) {
        if (queue::TakeQuit(message)) return true;
        if (!videoUp) return false;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) {
            // An empty queue ends the program's look at its messages for this frame: the
            // browser gets its turn, shows what was drawn and queues the next events.
            emscripten_sleep(0);
            return false;
        }
        TranslateEvent(event);
    }
    return true;
}

void PostQuitMessage(int exitCode) { queue::PostQuit(exitCode); }

LRESULT DefWindowProc(const Message& message) {
    if (message.message == WM_SYSKEYDOWN && message.wParam == static_cast<WPARAM>(VK_F4))
        Queue(WM_CLOSE);
    return 0;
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

void SetCursorPos(int x, int y) {
    if (cursorSource.set) {
        cursorSource.set(x, y);
        return;
    }
    cursorX = x;
    cursorY = y;
}

void GetCursorPos(int& x, int& y) {
    if (cursorSource.get) {
        cursorSource.get(x, y);
        return;
    }
    x = cursorX;
    y = cursorY;
}

void SetCursorSource(CursorSource source) { cursorSource = std::move(source); }

// --- Message boxes -------------------------------------------------------------------------

MessageAnswer ShowMessage(const char* text, const char* caption, MessageButtons buttons,
                          MessageIcon icon) {
    const MessageRequest request{text ? text : "", caption ? caption : "", buttons, icon};
    if (const auto answer = queue::Announce(request)) return *answer;
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

// --- Clocks --------------------------------------------------------------------------------

// emscripten_get_now: milliseconds as a double, with the fraction the browser allows.
bool QueryPerformanceFrequency(std::int64_t& frequency) {
    if (clockSource.frequency) return clockSource.frequency(frequency);
    frequency = 1000000;  // microseconds
    return true;
}

bool QueryPerformanceCounter(std::int64_t& count) {
    if (clockSource.counter) return clockSource.counter(count);
    count = static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
    return true;
}

std::uint32_t TimeGetTime() {
    if (clockSource.millis) return clockSource.millis();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(emscripten_get_now()));
}

void SetClockSource(ClockSource source) { clockSource = std::move(source); }

// --- Files the program has written ---------------------------------------------------------

// The file lives in the page's memory: it is handed to the browser as a download of the same
// name, through a link clicked by the page itself.
void OfferFile(const char* path) {
    if (!path || !*path) return;
    EM_ASM({
        var path = UTF8ToString($0);
        try {
            var bytes = FS.readFile(path);
            var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
            var link = document.createElement('a');
            link.href = url;
            link.download = path.split('/').pop();
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        } catch (e) {
            err('Screenshot not offered for download: ' + path + ': ' + e);
        }
    }, path);
}

}  // namespace platform
