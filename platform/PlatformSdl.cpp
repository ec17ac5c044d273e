// The platform layer over SDL2.
#include "platform/Platform.h"
#include "platform/MessageQueue.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

bool videoUp = false;
SDL_DisplayMode pendingMode{};
bool havePendingMode = false;
SDL_Window* modeWindow = nullptr;  // the window that holds the fullscreen mode

bool altDown = false;

CursorSource cursorSource;
ClockSource clockSource;

// Written by the termination signal handler, read by the message pump and the message box.
volatile std::sig_atomic_t terminationRequested = 0;
volatile std::sig_atomic_t messageBoxUp = 0;
bool closeDelivered = false;  // the signal's WM_CLOSE has been handed out

int BitsOf(const SDL_DisplayMode& mode) {
    int bits = SDL_BITSPERPIXEL(mode.format);
    return bits == 24 ? 32 : bits;  // 24-bit colour lives in 32-bit pixels
}

// The program's icon, 32 x 32: a lit sphere casting a soft shadow on a floor.
void SetProgramIcon(SDL_Window* window) {
    constexpr int Size = 32;
    Uint32 pixels[Size * Size];
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            const float ball = (fx - 14) * (fx - 14) + (fy - 12) * (fy - 12);
            const float shadow = (fx - 19) * (fx - 19) / 2.2f + (fy - 26) * (fy - 26) * 2.5f;
            Uint32 r = 40, g = 36, b = 60;  // wall
            if (y >= 22) r = 120, g = 80, b = 50;  // floor
            if (y >= 22 && shadow < 40) {
                const float k = 0.35f + 0.65f * shadow / 40;
                r = static_cast<Uint32>(r * k), g = static_cast<Uint32>(g * k),
                b = static_cast<Uint32>(b * k);
            }
            if (ball < 81) {
                const float light = 1 - ((fx - 11) * (fx - 11) + (fy - 9) * (fy - 9)) / 160;
                const float l = light < 0.15f ? 0.15f : light;
                r = static_cast<Uint32>(90 * l), g = static_cast<Uint32>(150 * l),
                b = static_cast<Uint32>(255 * l);
            }
            pixels[y * Size + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, Size, Size, 32, Size * 4, 0x00FF0000,
                                                 0x0000FF00, 0x000000FF, 0xFF000000);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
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
    if (messageBoxUp) {
        EndChildProcesses();
        _exit(0);
    }
    terminationRequested = 1;
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

void CatchTerminationSignals() {
    // SDL would turn SIGTERM and SIGINT into a quit event, which nobody reads while a box is up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action{};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// --- Video subsystem ---------------------------------------------------------------------

bool VideoInit() {
    if (videoUp) return true;
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a display SDL falls back to drivers that show nothing; a demo nobody can see is
    // no demo, unless such a driver was asked for by name. With DISPLAY set, a connection that
    // fails now and then on a loaded X server is tried again.
    const bool namedDriver = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const int attempts = SDL_getenv("DISPLAY") != nullptr ? 3 : 1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) SDL_Delay(250);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "No display: %s\n", SDL_GetError());
            continue;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 ||
                                          SDL_strcmp(driver, "dummy") == 0);
        if (invisible && !namedDriver) {
            std::fprintf(stderr, "No display: only the '%s' video driver is available "
                                 "(is DISPLAY set?)\n", driver);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            continue;
        }
        SDL_DisableScreenSaver();
        videoUp = true;
        return true;
    }
    return false;
}

void VideoQuit() {
    if (!videoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
    queue::Clear();
}

// --- Display mode ------------------------------------------------------------------------

DisplayChange ChangeDisplayMode(int width, int height, int colorBits) {
    if (width <= 0 || height <= 0 || colorBits <= 0) return DisplayChange::BadParam;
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
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && take(BitsOf(desktop)))
        return DisplayChange::Successful;
    return DisplayChange::BadMode;
}

void RestoreDisplayMode() {
    if (modeWindow && SDL_SetWindowFullscreen(modeWindow, 0) != 0)
        std::fprintf(stderr, "The desktop's display mode was not restored: %s\n", SDL_GetError());
    modeWindow = nullptr;
    havePendingMode = false;
}

// --- Window and GL context -----------------------------------------------------------------

WindowHandle CreateWindow(const char* title, int width, int height, bool fullscreen,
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

bool DestroyWindow(WindowHandle window) {
    if (!window) return false;
    if (window == modeWindow) modeWindow = nullptr;
    SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    return true;
}

DeviceContextHandle GetDeviceContext(WindowHandle window) {
    // SDL keeps the drawable with the window; there is nothing separate to obtain.
    return window;
}

int ChoosePixelFormat(DeviceContextHandle deviceContext, const PixelFormat&) {
    // The attributes were fixed when the window was created; index 1 stands for them.
    return deviceContext ? 1 : 0;
}

bool SetPixelFormat(DeviceContextHandle deviceContext, int index, const PixelFormat&) {
    return deviceContext != nullptr && index > 0;
}

GLContextHandle CreateContext(DeviceContextHandle deviceContext) {
    if (!deviceContext) return nullptr;
    return SDL_GL_CreateContext(static_cast<SDL_Window*>(deviceContext));
}

bool MakeCurrent(DeviceContextHandle deviceContext, GLContextHandle context) {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(deviceContext),
                              static_cast<SDL_GLContext>(context)) == 0;
}

bool DeleteContext(GLContextHandle context) {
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

void* GlFunction(const char* name) { return SDL_GL_GetProcAddress(name); }

void GetClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    if (window) SDL_GetWindowSize(static_cast<SDL_Window*>(window), &width, &height);
}

void SetClientSize(WindowHandle window, int width, int height) {
    if (window) SDL_SetWindowSize(static_cast<SDL_Window*>(window), width, height);
}

// --- Messages ------------------------------------------------------------------------------

namespace {

void Queue(unsigned int message, WPARAM wParam = 0, LPARAM lParam = 0) {
    queue::Post(message, wParam, lParam);
}

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // SIGTERM or the last window going away: the same path as the close button.
            Queue(WM_CLOSE);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: Queue(WM_CLOSE); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    Queue(WM_SIZE, 0,
                          static_cast<LPARAM>(MAKELONG(static_cast<std::uint16_t>(event.window.data1),
                                                       static_cast<std::uint16_t>(event.window.data2))));
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: Queue(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1)); break;
                case SDL_WINDOWEVENT_RESTORED: Queue(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0)); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: Queue(WM_KILLFOCUS); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode sym = event.key.keysym.sym;
            const bool down = event.type == SDL_KEYDOWN;
            if (sym == SDLK_LALT || sym == SDLK_RALT) {
                altDown = down;
                Queue(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, VK_MENU);
                break;
            }
            const int vk = VirtualKeyFromSdlKey(sym, (event.key.keysym.mod & KMOD_NUM) != 0);
            if (vk == 0) break;
            queue::PostKey(vk, down, (event.key.keysym.mod & KMOD_ALT) != 0 || altDown);
            break;
        }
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
    if (terminationRequested && !closeDelivered) {
        closeDelivered = true;
        Queue(WM_CLOSE);
    }
    while (!queue::Take(message)) {
        if (queue::TakeQuit(message)) return true;
        if (!videoUp) return false;
        SDL_Event event;
        if (!SDL_PollEvent(&event)) return false;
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
    if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SetCursorPos(int x, int y) {
    if (cursorSource.set) {
        cursorSource.set(x, y);
        return;
    }
    if (videoUp) SDL_WarpMouseGlobal(x, y);
}

void GetCursorPos(int& x, int& y) {
    if (cursorSource.get) {
        cursorSource.get(x, y);
        return;
    }
    x = y = 0;
    if (videoUp) SDL_GetGlobalMouseState(&x, &y);
}

void SetCursorSource(CursorSource source) { cursorSource = std::move(source); }

// --- Message boxes -------------------------------------------------------------------------

MessageAnswer ShowMessage(const char* text, const char* caption, MessageButtons buttons,
                          MessageIcon icon) {
    const MessageRequest request{text ? text : "", caption ? caption : "", buttons, icon};
    if (const auto answer = queue::Announce(request)) return *answer;
    const std::string utf8Text = Cp1250ToUtf8(request.text);
    const std::string utf8Caption = Cp1250ToUtf8(request.caption);

    const MessageAnswer fallback = buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                                    : MessageAnswer::Ok;
    Uint32 flags = 0;
    switch (icon) {
        case MessageIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
        case MessageIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
        case MessageIcon::Information:
        case MessageIcon::Question: flags = SDL_MESSAGEBOX_INFORMATION; break;
        case MessageIcon::None: break;
    }
    SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"}};
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    if (buttons == MessageButtons::YesNo) {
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
    if (terminationRequested) _exit(0);
    SDL_ClearError();
    const int shown = SDL_ShowMessageBox(&data, &pressed);
    messageBoxUp = 0;
    if (shown != 0) {
        // Said once, so that a missing X core font never passes silently.
        static bool told = false;
        if (!told) {
            told = true;
            const char* reason = SDL_GetError();
            std::fprintf(stderr, "Message boxes cannot be shown: %s\n",
                         reason && *reason ? reason : "SDL gives no reason");
            std::fflush(stderr);
        }
        return fallback;
    }
    if (buttons == MessageButtons::YesNo) return pressed == 1 ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

// --- Clocks --------------------------------------------------------------------------------

bool QueryPerformanceFrequency(std::int64_t& frequency) {
    if (clockSource.frequency) return clockSource.frequency(frequency);
    frequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
    return frequency != 0;
}

bool QueryPerformanceCounter(std::int64_t& count) {
    if (clockSource.counter) return clockSource.counter(count);
    count = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
    return true;
}

std::uint32_t TimeGetTime() {
    if (clockSource.millis) return clockSource.millis();
    return static_cast<std::uint32_t>(SDL_GetTicks64());
}

void SetClockSource(ClockSource source) { clockSource = std::move(source); }

// --- Files the program has written ---------------------------------------------------------

void OfferFile(const char*) {}  // the file is where the user looks for it

}  // namespace platform
