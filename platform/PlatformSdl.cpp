// The platform layer over SDL2: what only SDL and Linux do. The queue, the tests' seams and
// the signal's close are Platform.cpp's; the key and button events SdlEvents.cpp's.
#include "platform/Platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/Backend.h"
#include "platform/MessageQueue.h"
#include "platform/ProgramIcon.h"
#include "platform/SdlEvents.h"

namespace platform {
namespace {

bool videoUp = false;
SDL_DisplayMode pendingMode{};
bool havePendingMode = false;
SDL_Window* modeWindow = nullptr;  // the window that holds the fullscreen mode

// Written by the termination signal handler, read by the message pump and the message box.
volatile std::sig_atomic_t terminationRequested = 0;
volatile std::sig_atomic_t terminationDeferred = 0;
volatile std::sig_atomic_t terminationExitCode = 0;
volatile std::sig_atomic_t messageBoxUp = 0;

// The client area's bound (LimitClientSize). Without a window manager nothing keeps a window
// to its maximum size, so a larger size is taken back here, before the driver makes a
// drawable of it: the resize goes out ahead of the next frame's requests on the connection.
struct ClientLimit {
    int width = MaxClientSide;
    int height = MaxClientSide;
} clientLimit;

int BitsOf(const SDL_DisplayMode& mode) {
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits == 24 ? 32 : bits;  // 24-bit colour lives in 32-bit pixels
}

// The first display's desktop mode, told to the shared part; false when SDL cannot read it.
bool ReadDesktopMode(SDL_DisplayMode* mode = nullptr) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
    backend::TellDesktopMode(desktop.w, desktop.h, BitsOf(desktop));
    if (mode) *mode = desktop;
    return true;
}

void SetProgramIcon(SDL_Window* window) {
    Uint32 pixels[icon::Size * icon::Size];
    for (int y = 0; y < icon::Size; ++y) {
        for (int x = 0; x < icon::Size; ++x) {
            const icon::Rgb c = icon::Pixel(x, y);
            pixels[y * icon::Size + x] = 0xFF000000u | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
        }
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(pixels, icon::Size, icon::Size, 32,
                                                    icon::Size * 4, 0x00FF0000, 0x0000FF00,
                                                    0x000000FF, 0xFF000000);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Appends the decimal digits of value to text at end; returns the new end.
char* AppendNumber(char* end, long value) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 24);
    while (count > 0) *end++ = digits[--count];
    return end;
}

// Ends the child processes of this process's main thread, where SDL's X11 message box runs
// its window, and waits until each is gone. The list comes from /proc. Signal handler code:
// async-signal-safe calls only.
void EndChildProcesses() {
    char path[64];
    char* end = path;
    for (const char* c = "/proc/self/task/"; *c; ++c) *end++ = *c;
    end = AppendNumber(end, static_cast<long>(getpid()));
    for (const char* c = "/children"; *c; ++c) *end++ = *c;
    *end = '\0';

    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char list[4096];
    ssize_t length = 0;
    while (length < static_cast<ssize_t>(sizeof list)) {
        const ssize_t got = read(fd, list + length, sizeof list - length);
        if (got <= 0) break;
        length += got;
    }
    close(fd);

    long pid = 0;
    for (ssize_t i = 0; i <= length; ++i) {
        const char c = i < length ? list[i] : ' ';
        if (c >= '0' && c <= '9') {
            pid = pid * 10 + (c - '0');
        } else if (pid > 0) {
            kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, 0);
            pid = 0;
        }
    }
}

void OnTerminationSignal(int) {
    // A box blocks the only thread until someone answers; nobody may, so end it and us now.
    // Outside the main loop nobody reads the flag in time: a load may wait on a file.
    if (messageBoxUp || !terminationDeferred) {
        EndChildProcesses();
        _exit(terminationExitCode);
    }
    terminationRequested = 1;
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

// The signals that ask a program to end, each of which ends this one as SIGTERM does.
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

void CatchTerminationSignals() {
    // SDL would turn SIGTERM and SIGINT into a quit event, which nobody reads while a box is up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : TerminationSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : TerminationSignals) sigaction(signal, &action, nullptr);
    // A write to a pipe nobody reads (the rows on standard output) then fails with EPIPE, and
    // a screenshot beyond the file size limit fails like one on a full disk.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void SetTerminationDeferred(bool deferred) { terminationDeferred = deferred ? 1 : 0; }

void SetTerminationExitCode(int code) { terminationExitCode = code; }

// --- Video subsystem ---------------------------------------------------------------------

bool VideoInit() {
    if (videoUp) return true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a display SDL falls back to drivers that show nothing; a demo nobody can see is
    // no demo, unless such a driver was asked for by name. With DISPLAY set, a connection that
    // fails now and then on a loaded X server is tried again.
    const bool namedDriver = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const bool xDisplay = SDL_getenv("DISPLAY") != nullptr;
    // With an X display named, X is the driver: a connection that fails is tried again, not
    // handed to the drivers after it (which would fail too, each with a line of its own).
    if (xDisplay && !namedDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    const int attempts = xDisplay ? 3 : 1;
    // Said once, when the last attempt has failed too: an attempt that a later one mends is
    // no news for the user.
    std::string why;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) SDL_Delay(250);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            continue;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 ||
                                          SDL_strcmp(driver, "dummy") == 0);
        if (invisible && !namedDriver) {
            why = std::string("only the '") + driver +
                  "' video driver is available (is DISPLAY set?)";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            continue;
        }
        SDL_DisableScreenSaver();
        videoUp = true;
        ReadDesktopMode();
        return true;
    }
    std::fprintf(stderr, "No display: %s\n", why.c_str());
    return false;
}

void VideoQuit() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
    queue::Clear();
}

// --- Display mode ------------------------------------------------------------------------

DisplayChange backend::ChangeDisplayMode(int width, int height, int colorBits) {
    if (!videoUp) return DisplayChange::Failed;
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0) return DisplayChange::Failed;
    const auto take = [&](int bits) {
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
            if (mode.w == width && mode.h == height && BitsOf(mode) == bits) {
                pendingMode = mode;
                havePendingMode = true;
                return true;
            }
        }
        return false;
    };
    if (take(colorBits == 24 ? 32 : colorBits)) return DisplayChange::Successful;
    // Desktops of today list no 16-bit modes, the depth the settings default to: the same size
    // at the desktop's own depth serves instead.
    SDL_DisplayMode desktop;
    if (ReadDesktopMode(&desktop) && take(BitsOf(desktop))) return DisplayChange::Successful;
    return DisplayChange::BadMode;
}

void RestoreDisplayMode() {
    if (modeWindow && SDL_SetWindowFullscreen(modeWindow, 0) != 0)
        std::fprintf(stderr, "The desktop's display mode was not restored: %s\n", SDL_GetError());
    modeWindow = nullptr;
    havePendingMode = false;
}

// --- Window and GL context -----------------------------------------------------------------

WindowHandle backend::CreateWindow(const char* title, int width, int height, bool fullscreen,
                                   const PixelFormat& format) {
    if (!videoUp) return nullptr;
    SDL_GL_ResetAttributes();
    const int channel = format.colorBits >= 24 ? 8 : (format.colorBits >= 16 ? 5 : 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    flags |= fullscreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return nullptr;
    }
    SetProgramIcon(window);
    if (fullscreen) {
        if (!havePendingMode) {
            std::fprintf(stderr, "No fullscreen mode was chosen\n");
            SDL_DestroyWindow(window);
            return nullptr;
        }
        if (SDL_SetWindowDisplayMode(window, &pendingMode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            std::fprintf(stderr, "The fullscreen mode cannot be set: %s\n", SDL_GetError());
            SDL_DestroyWindow(window);
            return nullptr;
        }
        modeWindow = window;
    }
    return window;
}

bool backend::DestroyWindow(WindowHandle window) {
    if (!window) return false;
    if (window == modeWindow) modeWindow = nullptr;
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    return true;
}

// SDL keeps the drawable with the window, and fixed the pixel format with the window's
// attributes: the device context is the window, and only the context itself can fail.
GlWindowStep backend::AttachContext(GlWindow& gl, const PixelFormat&) {
    SDL_Window* window = static_cast<SDL_Window*>(gl.window);
    gl.deviceContext = gl.window;
    gl.context = SDL_GL_CreateContext(window);
    if (!gl.context) return GlWindowStep::CreateContext;
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(gl.context)) != 0)
        return GlWindowStep::MakeCurrent;
    return GlWindowStep::None;
}

bool backend::ReleaseContext() { return SDL_GL_MakeCurrent(nullptr, nullptr) == 0; }

bool backend::DeleteContext(GLContextHandle context) {
    if (!context) return false;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    return true;
}

bool ShowWindow(WindowHandle window) {
    if (!window) return false;
    SDL_Window* w = static_cast<SDL_Window*>(window);
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
    int x = 0, y = 0;
    SDL_GetWindowPosition(w, &x, &y);  // the client area's, on X11
    backend::TellClientOrigin(x, y);
    if (w != modeWindow) return true;
    // SDL switches the mode while showing the window and keeps any failure to itself: the
    // display's mode tells.
    SDL_DisplayMode current;
    const int display = SDL_GetWindowDisplayIndex(w);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &current) != 0) {
        std::fprintf(stderr, "The fullscreen mode cannot be read back: %s\n", SDL_GetError());
        return false;
    }
    if (current.w != pendingMode.w || current.h != pendingMode.h) {
        std::fprintf(stderr, "The display did not take the fullscreen mode %dx%d (it is %dx%d)\n",
                     pendingMode.w, pendingMode.h, current.w, current.h);
        return false;
    }
    return true;
}

void SwapWindow(WindowHandle window) {
    if (window) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

void SetWindowTitle(WindowHandle window, const char* title) {
    if (window && title) SDL_SetWindowTitle(static_cast<SDL_Window*>(window), title);
}

void* GlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void GetClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    if (window) SDL_GetWindowSize(static_cast<SDL_Window*>(window), &width, &height);
}

void SetClientSize(WindowHandle window, int width, int height) {
    if (window) SDL_SetWindowSize(static_cast<SDL_Window*>(window), width, height);
}

void LimitClientSize(WindowHandle window, int width, int height) {
    clientLimit = {width, height};
    if (window) SDL_SetWindowMaximumSize(static_cast<SDL_Window*>(window), width, height);
}

// --- Messages ------------------------------------------------------------------------------

namespace {

void TranslateEvent(const SDL_Event& event) {
    if (sdl::PostInputEvent(event, false)) return;
    switch (event.type) {
        case SDL_QUIT:
            // SIGTERM or the last window going away: the same path as the close button.
            queue::Post(WM_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            // A window destroyed since (the one before an F1) tells the program nothing: its
            // focus going with it is no other window taking the focus from the program.
            if (SDL_GetWindowFromID(event.window.windowID) == nullptr) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: queue::Post(WM_CLOSE); break;
                case SDL_WINDOWEVENT_MOVED:
                    backend::TellClientOrigin(event.window.data1, event.window.data2);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    int width = event.window.data1, height = event.window.data2;
                    if (width > clientLimit.width || height > clientLimit.height) {
                        width = std::min(width, clientLimit.width);
                        height = std::min(height, clientLimit.height);
                        if (SDL_Window* window = SDL_GetWindowFromID(event.window.windowID))
                            SDL_SetWindowSize(window, width, height);
                    }
                    queue::Post(WM_SIZE, 0,
                                static_cast<LPARAM>(MAKELONG(static_cast<std::uint16_t>(width),
                                                             static_cast<std::uint16_t>(height))));
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED: queue::Post(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1)); break;
                case SDL_WINDOWEVENT_RESTORED: queue::Post(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: queue::Post(WM_KILLFOCUS); break;
                default: break;
            }
            break;
        default: break;
    }
}

}  // namespace

bool backend::TerminationRequested() { return terminationRequested != 0; }

bool backend::PumpEvent() {
    if (!videoUp) return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    TranslateEvent(event);
    return true;
}

// --- Cursor --------------------------------------------------------------------------------

void ShowCursor(bool show) {
    if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void backend::SetCursorPos(int x, int y) {
    if (videoUp) SDL_WarpMouseGlobal(x, y);
}

void backend::GetCursorPos(int& x, int& y) {
    x = y = 0;
    if (videoUp) SDL_GetGlobalMouseState(&x, &y);
}

// --- Message boxes -------------------------------------------------------------------------

std::optional<MessageAnswer> backend::ShowMessageBox(const MessageRequest& request,
                                                    std::string& reason) {
    const std::string utf8Text = Cp1250ToUtf8(request.text);
    const std::string utf8Caption = Cp1250ToUtf8(request.caption);
    const bool question = request.buttons == MessageButtons::YesNo;

    Uint32 flags = 0;
    switch (request.icon) {
        case MessageIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
        case MessageIcon::Information:
        case MessageIcon::Question: flags = SDL_MESSAGEBOX_INFORMATION; break;
        case MessageIcon::None: break;
    }
    SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    // Yes before No, left to right, as Windows places them.
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
    SDL_MessageBoxData data{};
    data.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    if (question) {
        data.numbuttons = 2;
        data.buttons = yesNoButtons;
    } else {
        data.numbuttons = 1;
        data.buttons = okButtons;
    }
    int pressed = -1;
    // From here a termination signal ends the program, box and all; one that came before
    // ends it now, before the box opens.
    messageBoxUp = 1;
    if (terminationRequested) _exit(terminationExitCode);
    SDL_ClearError();
    const int shown = SDL_ShowMessageBox(&data, &pressed);
    messageBoxUp = 0;
    if (shown != 0) {
        const char* error = SDL_GetError();
        reason = std::string(": ") + (error && *error ? error : "SDL gives no reason");
        return std::nullopt;
    }
    if (question) return pressed == 1 ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

// --- Clocks --------------------------------------------------------------------------------

bool backend::QueryPerformanceFrequency(std::int64_t& frequency) {
    frequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    return frequency != 0;
}

bool backend::QueryPerformanceCounter(std::int64_t& count) {
    count = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
    return true;
}

std::uint32_t backend::TimeGetTime() {
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

// --- Files the program has written ---------------------------------------------------------

void OfferFile(const char*) {}  // the file is where the user looks for it

}  // namespace platform
