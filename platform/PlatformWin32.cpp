// The platform layer over Win32: the window class, the display mode, the window and its WGL
// context, the message queue, the cursor, message boxes and the clocks, each in the system's
// own calls.
//
// Messages. The window procedure below is the one Windows calls, for posted messages from
// DispatchMessage and for sent ones from inside the call that sends them (ShowWindow sends
// WM_SIZE and WM_ACTIVATE). It translates what the program's WindowProc takes into a Message
// and queues it, returning 0 as the program's procedure does; what a window sends while it is
// being destroyed (WM_KILLFOCUS) is not queued. PeekMessage hands the queue out in order,
// before it pumps the system's queue again. So every message reaches the program's WindowProc
// from its own loop, as over SDL, never in the middle of a platform call. Messages whose
// answer matters at once are answered here: the screen saver and monitor power requests are
// refused, and all other system commands (close, move, size, minimise, the window menu) go to
// DefWindowProcA as they come. WM_MOVE tells the shared part where the client area lies.
//
// The queue, the tests' seams, the console's close and the line of a message box are
// Platform.cpp's; this file has the system's own calls only.
#include "platform/Platform.h"

// The program's names for Windows messages and keys are those of the Windows headers; the
// headers' macros go, and the system's functions are called as ::Name.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#undef CreateWindow
#undef PeekMessage
#undef DefWindowProc
#undef LOWORD
#undef HIWORD
#undef MAKELONG

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Backend.h"
#include "platform/MessageQueue.h"

namespace platform {
namespace {

const char* const ClassName = "OpenGL";
constexpr int IconResource = 103;

bool classRegistered = false;
HINSTANCE instance = nullptr;

HWND messageWindow = nullptr;  // the window whose default handling DefWindowProc runs
// The window DestroyWindow is taking down: what it sends on its way (losing the focus, the
// last activation) tells the program nothing, whose next window may already be up when the
// queue is read.
HWND closingWindow = nullptr;

// Written by the console control handler, on a thread of its own, read by the message pump.
volatile LONG terminationRequested = 0;
volatile LONG terminationDeferred = 0;
volatile LONG messageBoxUp = 0;
volatile LONG terminationExitCode = 0;

// The client area's bound (LimitClientSize), kept by the window's largest tracking size.
SIZE clientLimit{MaxClientSide, MaxClientSide};

LRESULT CALLBACK NativeWindowProc(HWND window, UINT message, ::WPARAM wParam, ::LPARAM lParam) {
    if (window == closingWindow) return ::DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_MOVE:
            // The client area's top left corner, in screen coordinates.
            backend::TellClientOrigin(
                static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
            break;
        case WM_GETMINMAXINFO: {
            RECT frame{0, 0, clientLimit.cx, clientLimit.cy};
            ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE)),
                                 FALSE,
                                 static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_EXSTYLE)));
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMaxTrackSize.x = std::min<LONG>(info->ptMaxTrackSize.x, frame.right - frame.left);
            info->ptMaxTrackSize.y = std::min<LONG>(info->ptMaxTrackSize.y, frame.bottom - frame.top);
            return 0;
        }
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_KILLFOCUS:
        case WM_CLOSE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            messageWindow = window;
            queue::Post(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
            return 0;
        case WM_SYSCOMMAND: {
            const WPARAM command = static_cast<WPARAM>(wParam) & 0xFFF0;
            if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
            break;
        }
        default: break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// The device context AttachContext took, kept with its window for SwapWindow and for the
// release before the window goes.
HDC DeviceContextOf(HWND window) {
    return reinterpret_cast<HDC>(::GetWindowLongPtrA(window, GWLP_USERDATA));
}

DWORD StyleFor(bool fullscreen) {
    return (fullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

DWORD ExtendedStyleFor(bool fullscreen) {
    return fullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
}

PIXELFORMATDESCRIPTOR DescriptorOf(const PixelFormat& format) {
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL |
                         (format.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = static_cast<BYTE>(format.colorBits);
    descriptor.cDepthBits = static_cast<BYTE>(format.depthBits);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;  // no alpha, stencil, accumulation or auxiliary buffers
}

std::wstring WideFromCodePage(unsigned int codePage, const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return std::wstring(text.begin(), text.end());
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            // A box holds the only thread of the program until someone answers; nobody may,
            // so the program ends now, box and all.
            // So does it outside the main loop, where nobody would read the request in time.
            if (messageBoxUp || !terminationDeferred)
                ::TerminateProcess(::GetCurrentProcess(),
                                   static_cast<UINT>(terminationExitCode));
            ::InterlockedExchange(&terminationRequested, 1);
            if (event == CTRL_CLOSE_EVENT) {
                // Windows ends the process when this handler returns; give the loop its turn.
                ::Sleep(2000);
            }
            return TRUE;
        default: return FALSE;
    }
}

// The desktop's current mode, told to the shared part; false when Windows cannot read it.
bool ReadDesktopMode(DEVMODEA* mode = nullptr) {
    DEVMODEA desktop{};
    desktop.dmSize = sizeof desktop;
    if (!::EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop)) return false;
    backend::TellDesktopMode(static_cast<int>(desktop.dmPelsWidth),
                             static_cast<int>(desktop.dmPelsHeight),
                             static_cast<int>(desktop.dmBitsPerPel));
    if (mode) *mode = desktop;
    return true;
}

// A program of the GUI subsystem started from a console has no standard streams of its own;
// it writes into that console. Streams redirected to a file or a pipe stay as they are.
void AttachParentConsole() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stderr);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) std::freopen("CONOUT$", "w", stdout);
}

}  // namespace

// --- Termination signals -------------------------------------------------------------------

// Windows has no SIGTERM for a GUI program; the console's Ctrl+C, Ctrl+Break and closing take
// its place when the program runs from one.
void CatchTerminationSignals() {
    AttachParentConsole();
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void SetTerminationDeferred(bool deferred) {
    ::InterlockedExchange(&terminationDeferred, deferred ? 1 : 0);
}

void SetTerminationExitCode(int code) { ::InterlockedExchange(&terminationExitCode, code); }

// --- Video subsystem -----------------------------------------------------------------------

bool VideoInit() {
    if (classRegistered) return true;
    instance = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = NativeWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = ClassName;
    windowClass.hIconSm = static_cast<HICON>(::LoadImageA(
        instance, MAKEINTRESOURCEA(IconResource), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    if (!::RegisterClassExA(&windowClass)) {
        std::fprintf(stderr, "The window class cannot be registered (error %lu)\n",
                     ::GetLastError());
        return false;
    }
    classRegistered = true;
    ReadDesktopMode();
    return true;
}

void VideoQuit() {
    if (!classRegistered) return;
    if (!::UnregisterClassA(ClassName, instance))
        std::fprintf(stderr, "The window class cannot be unregistered (error %lu)\n",
                     ::GetLastError());
    classRegistered = false;
    queue::Clear();
}

// --- Display mode --------------------------------------------------------------------------

DisplayChange backend::ChangeDisplayMode(int width, int height, int colorBits) {
    const auto listed = [&](DWORD bits) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        for (DWORD i = 0; ::EnumDisplaySettingsA(nullptr, i, &mode); ++i) {
            if (mode.dmPelsWidth == static_cast<DWORD>(width) &&
                mode.dmPelsHeight == static_cast<DWORD>(height) && mode.dmBitsPerPel == bits)
                return true;
        }
        return false;
    };
    DWORD bits = static_cast<DWORD>(colorBits);
    // Displays of today list no 16-bit modes, the depth the settings default to: the same size
    // at the desktop's own depth serves instead.
    DEVMODEA desktop{};
    if (!listed(bits) && ReadDesktopMode(&desktop) && listed(desktop.dmBitsPerPel))
        bits = desktop.dmBitsPerPel;

    DEVMODEA request{};
    request.dmSize = sizeof request;
    request.dmPelsWidth = static_cast<DWORD>(width);
    request.dmPelsHeight = static_cast<DWORD>(height);
    request.dmBitsPerPel = bits;
    request.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    switch (::ChangeDisplaySettingsA(&request, CDS_FULLSCREEN)) {
        case DISP_CHANGE_SUCCESSFUL: return DisplayChange::Successful;
        case DISP_CHANGE_RESTART: return DisplayChange::Restart;
        case DISP_CHANGE_BADFLAGS: return DisplayChange::BadFlags;
        case DISP_CHANGE_BADMODE: return DisplayChange::BadMode;
        case DISP_CHANGE_NOTUPDATED: return DisplayChange::NotUpdated;
        case DISP_CHANGE_BADPARAM: return DisplayChange::BadParam;
        case DISP_CHANGE_FAILED:
        default: return DisplayChange::Failed;
    }
}

void RestoreDisplayMode() {
    if (::ChangeDisplaySettingsA(nullptr, 0) != DISP_CHANGE_SUCCESSFUL)
        std::fprintf(stderr, "The desktop's display mode was not restored\n");
}

// --- Window and GL context -----------------------------------------------------------------

WindowHandle backend::CreateWindow(const char* title, int width, int height, bool fullscreen,
                                   const PixelFormat&) {
    if (!classRegistered) return nullptr;
    const DWORD style = StyleFor(fullscreen);
    const DWORD extendedStyle = ExtendedStyleFor(fullscreen);
    // The frame's own size, from an empty client area, so that a client size near the top of
    // the int range is refused here instead of wrapping around inside Windows' arithmetic.
    RECT border{0, 0, 0, 0};
    ::AdjustWindowRectEx(&border, style, FALSE, extendedStyle);
    const long long frameWidth = static_cast<long long>(width) + (border.right - border.left);
    const long long frameHeight = static_cast<long long>(height) + (border.bottom - border.top);
    if (frameWidth > INT_MAX || frameHeight > INT_MAX) {
        std::fprintf(stderr, "No window: %d x %d is too large for a window\n", width, height);
        return nullptr;
    }
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    HWND window = ::CreateWindowExA(extendedStyle, ClassName, title, style, 0, 0,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                    nullptr, instance, nullptr);
    if (!window) {
        std::fprintf(stderr, "No window (error %lu)\n", ::GetLastError());
        return nullptr;
    }
    return window;
}

bool backend::DestroyWindow(WindowHandle window) {
    if (!window) return false;
    HWND hwnd = static_cast<HWND>(window);
    if (HDC deviceContext = DeviceContextOf(hwnd)) {
        if (!::ReleaseDC(hwnd, deviceContext))
            std::fprintf(stderr, "The device context cannot be released\n");
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    }
    if (hwnd == messageWindow) messageWindow = nullptr;
    closingWindow = hwnd;
    const bool destroyed = ::DestroyWindow(hwnd) != FALSE;
    closingWindow = nullptr;
    return destroyed;
}

// GetDC, ChoosePixelFormat, SetPixelFormat, wglCreateContext, wglMakeCurrent: each its own
// step, so that each can fail alone.
GlWindowStep backend::AttachContext(GlWindow& gl, const PixelFormat& format) {
    HWND hwnd = static_cast<HWND>(gl.window);
    HDC deviceContext = ::GetDC(hwnd);
    if (!deviceContext) return GlWindowStep::GetDeviceContext;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(deviceContext));
    gl.deviceContext = deviceContext;
    const PIXELFORMATDESCRIPTOR descriptor = DescriptorOf(format);
    const int index = ::ChoosePixelFormat(deviceContext, &descriptor);
    if (index == 0) return GlWindowStep::ChoosePixelFormat;
    if (!::SetPixelFormat(deviceContext, index, &descriptor)) return GlWindowStep::SetPixelFormat;
    HGLRC context = ::wglCreateContext(deviceContext);
    if (!context) return GlWindowStep::CreateContext;
    gl.context = context;
    if (!::wglMakeCurrent(deviceContext, context)) return GlWindowStep::MakeCurrent;
    return GlWindowStep::None;
}

bool backend::ReleaseContext() { return ::wglMakeCurrent(nullptr, nullptr) != FALSE; }

bool backend::DeleteContext(GLContextHandle context) {
    if (!context) return false;
    return ::wglDeleteContext(static_cast<HGLRC>(context)) != FALSE;
}

// The fullscreen mode was set by ChangeDisplayMode already; showing cannot refuse it.
bool ShowWindow(WindowHandle window) {
    if (!window) return false;
    HWND hwnd = static_cast<HWND>(window);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    ::SetFocus(hwnd);
    POINT origin{0, 0};
    if (::ClientToScreen(hwnd, &origin)) backend::TellClientOrigin(origin.x, origin.y);
    return true;
}

void SwapWindow(WindowHandle window) {
    if (!window) return;
    if (HDC deviceContext = DeviceContextOf(static_cast<HWND>(window))) ::SwapBuffers(deviceContext);
}

void SetWindowTitle(WindowHandle window, const char* title) {
    if (!window || !title) return;
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
    if (length <= 0) return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, title, -1, wide.data(), length);
    ::SetWindowTextW(static_cast<HWND>(window), wide.c_str());
}

void* GlFunction(const char* name) {
    // Some drivers hand out small numbers instead of null for a name they do not know.
    const PROC function = ::wglGetProcAddress(name);
    const auto value = reinterpret_cast<std::intptr_t>(function);
    if (value >= -1 && value <= 3) return nullptr;
    return reinterpret_cast<void*>(function);
}

void GetClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    RECT client{};
    if (window && ::GetClientRect(static_cast<HWND>(window), &client)) {
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
}

void SetClientSize(WindowHandle window, int width, int height) {
    if (!window) return;
    HWND hwnd = static_cast<HWND>(window);
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
    ::SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LimitClientSize(WindowHandle window, int width, int height) {
    clientLimit = {width, height};
    if (!window) return;
    int current = 0, currentHeight = 0;
    GetClientSize(window, current, currentHeight);
    if (current > width || currentHeight > height)
        SetClientSize(window, std::min(current, width), std::min(currentHeight, height));
}

// --- Messages ------------------------------------------------------------------------------

bool backend::TerminationRequested() { return terminationRequested != 0; }

// A message of the system's queue goes to the window procedure above, which queues it; its
// quit is taken from the shared queue like SDL's.
bool backend::PumpEvent() {
    MSG native;
    if (!::PeekMessageA(&native, nullptr, 0, 0, PM_REMOVE)) return false;
    if (native.message == WM_QUIT) {
        queue::PostQuit(static_cast<int>(native.wParam));
        return true;
    }
    ::TranslateMessage(&native);
    ::DispatchMessageA(&native);
    return true;
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// The message's own default handling, run now for a message that was queued: Alt+F4 sends
// the window SC_CLOSE, which becomes WM_CLOSE.
LRESULT DefWindowProc(const Message& message) {
    if (!messageWindow) return 0;
    return ::DefWindowProcA(messageWindow, message.message, static_cast<::WPARAM>(message.wParam),
                            static_cast<::LPARAM>(message.lParam));
}

// --- Cursor --------------------------------------------------------------------------------

// Windows counts the calls; the program means a state, so the count is brought to it.
void ShowCursor(bool show) {
    if (show) {
        while (::ShowCursor(TRUE) < 0) {
        }
    } else {
        while (::ShowCursor(FALSE) >= 0) {
        }
    }
}

void backend::SetCursorPos(int x, int y) { ::SetCursorPos(x, y); }

void backend::GetCursorPos(int& x, int& y) {
    POINT point{0, 0};
    ::GetCursorPos(&point);
    x = point.x;
    y = point.y;
}

// --- Message boxes -------------------------------------------------------------------------

std::string backend::ConvertFromCp1250(const std::string& text) {
    const std::wstring wide = WideFromCodePage(1250, text);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr,
                                             nullptr);
    if (length <= 0) return text;
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::optional<MessageAnswer> backend::ShowMessageBox(const MessageRequest& request,
                                                    std::string& reason) {
    const bool question = request.buttons == MessageButtons::YesNo;
    UINT flags = question ? MB_YESNO : MB_OK;
    switch (request.icon) {
        case MessageIcon::Error: flags |= MB_ICONERROR; break;
        case MessageIcon::Warning: flags |= MB_ICONWARNING; break;
        case MessageIcon::Information: flags |= MB_ICONINFORMATION; break;
        case MessageIcon::Question: flags |= MB_ICONQUESTION; break;
        case MessageIcon::None: break;
    }
    const std::wstring wideText = WideFromCodePage(1250, request.text);
    const std::wstring wideCaption = WideFromCodePage(1250, request.caption);
    // From here Ctrl+C ends the program, box and all; one that came before ends it now.
    ::InterlockedExchange(&messageBoxUp, 1);
    if (terminationRequested)
        ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(terminationExitCode));
    const int pressed = ::MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), flags);
    ::InterlockedExchange(&messageBoxUp, 0);
    if (pressed == 0) {
        reason = " (error " + std::to_string(::GetLastError()) + ")";
        return std::nullopt;
    }
    if (question) return pressed == IDYES ? MessageAnswer::Yes : MessageAnswer::No;
    return MessageAnswer::Ok;
}

// --- Clocks --------------------------------------------------------------------------------

bool backend::QueryPerformanceFrequency(std::int64_t& frequency) {
    LARGE_INTEGER value{};
    const bool ok = ::QueryPerformanceFrequency(&value) != FALSE;
    frequency = ok ? static_cast<std::int64_t>(value.QuadPart) : 0;
    return ok && frequency != 0;
}

bool backend::QueryPerformanceCounter(std::int64_t& count) {
    LARGE_INTEGER value{};
    const bool ok = ::QueryPerformanceCounter(&value) != FALSE;
    count = static_cast<std::int64_t>(value.QuadPart);
    return ok;
}

std::uint32_t backend::TimeGetTime() {
    return static_cast<std::uint32_t>(::timeGetTime());
}

// --- Files the program has written ---------------------------------------------------------

void OfferFile(const char*) {}  // the file is where the user looks for it

}  // namespace platform
