// What every backend shares, written once: the message queue and the posted quit, the close
// that a termination signal becomes, the tests' seams in front of the message box, the display
// mode, the cursor and the clocks, the line each message box writes, and what the backends
// tell of the window's place on the screen and of the desktop's mode. The system's own half of
// each call is the backend's (Backend.h).
#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/Backend.h"
#include "platform/MessageQueue.h"

namespace platform {
namespace {

std::deque<Message> pendingMessages;
bool quitPosted = false;
int quitCode = 0;
bool closeDelivered = false;  // the termination signal's WM_CLOSE has been handed out

MessageHandler messageHandler;
DisplayModeHandler displayModeHandler;
CursorSource cursorSource;
ClockSource clockSource;

struct Point {
    int x = 0;
    int y = 0;
};
Point clientOrigin;  // of the window shown last, on the screen (TellClientOrigin)
// The client origin when the cursor was last put: the cursor is read against it, so that a
// window moving under a cursor held in its middle is no motion of the cursor.
Point putOrigin;

struct {
    bool known = false;
    int width = 0;
    int height = 0;
    int colorBits = 0;
} desktopMode;  // TellDesktopMode

}  // namespace

// --- The queue -----------------------------------------------------------------------------

namespace queue {

void Post(unsigned int message, WPARAM wParam, LPARAM lParam) {
    pendingMessages.push_back(Message{message, wParam, lParam});
}

bool Take(Message& message) {
    if (pendingMessages.empty()) return false;
    message = pendingMessages.front();
    pendingMessages.pop_front();
    return true;
}

void Clear() { pendingMessages.clear(); }

void PostKey(int virtualKey, bool down, bool altHeld) {
    const WPARAM key = static_cast<WPARAM>(virtualKey);
    if (altHeld || virtualKey == VK_F10)
        Post(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, key);
    else
        Post(down ? WM_KEYDOWN : WM_KEYUP, key);
}

void PostButton(bool left, bool down) {
    if (left)
        Post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    else
        Post(down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
}

void PostQuit(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

bool TakeQuit(Message& message) {
    if (!quitPosted) return false;
    quitPosted = false;
    message = Message{WM_QUIT, static_cast<WPARAM>(quitCode), 0};
    return true;
}

std::optional<MessageAnswer> Announce(const MessageRequest& request) {
    std::fprintf(stderr, "%s: %s\n", Cp1250ToUtf8(request.caption).c_str(),
                 Cp1250ToUtf8(request.text).c_str());
    std::fflush(stderr);
    if (messageHandler) return messageHandler(request);
    return std::nullopt;
}

}  // namespace queue

// --- Display mode --------------------------------------------------------------------------

DisplayChange ChangeDisplayMode(int width, int height, int colorBits) {
    if (width <= 0 || height <= 0 || colorBits <= 0) return DisplayChange::BadParam;
    if (displayModeHandler) return displayModeHandler(width, height, colorBits);
    return backend::ChangeDisplayMode(width, height, colorBits);
}

bool DesktopMode(int& width, int& height, int& colorBits) {
    if (!desktopMode.known) return false;
    width = desktopMode.width;
    height = desktopMode.height;
    colorBits = desktopMode.colorBits;
    return true;
}

void SetDisplayModeHandler(DisplayModeHandler handler) {
    displayModeHandler = std::move(handler);
}

void backend::TellDesktopMode(int width, int height, int colorBits) {
    desktopMode = {width > 0 && height > 0 && colorBits > 0, width, height, colorBits};
}

// --- Messages ------------------------------------------------------------------------------

bool TerminationPending() { return backend::TerminationRequested(); }

bool PeekMessage(Message& message) {
    if (!closeDelivered && backend::TerminationRequested()) {
        closeDelivered = true;
        queue::Post(WM_CLOSE);
    }
    while (!queue::Take(message)) {
        if (queue::TakeQuit(message)) return true;
        if (!backend::PumpEvent()) return false;
    }
    return true;
}

// --- Cursor --------------------------------------------------------------------------------

void backend::TellClientOrigin(int x, int y) { clientOrigin = {x, y}; }

void SetCursorInWindow(int x, int y) {
    putOrigin = clientOrigin;
    if (cursorSource.set)
        cursorSource.set(x, y);
    else
        backend::SetCursorPos(clientOrigin.x + x, clientOrigin.y + y);
}

void GetCursorInWindow(int& x, int& y) {
    if (cursorSource.get) {
        cursorSource.get(x, y);
        return;
    }
    backend::GetCursorPos(x, y);
    x -= putOrigin.x;
    y -= putOrigin.y;
}

void SetCursorSource(CursorSource source) { cursorSource = std::move(source); }

// --- Message boxes -------------------------------------------------------------------------

MessageAnswer ShowMessage(const char* text, const char* caption, MessageButtons buttons,
                          MessageIcon icon) {
    const MessageRequest request{text ? text : "", caption ? caption : "", buttons, icon};
    if (const auto answer = queue::Announce(request)) return *answer;
    std::string reason;
    if (const auto answer = backend::ShowMessageBox(request, reason)) return *answer;
    // Said once, so that a missing X core font never passes silently.
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "Message boxes cannot be shown%s\n", reason.c_str());
        std::fflush(stderr);
    }
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }

// --- Notices -------------------------------------------------------------------------------

namespace {
NoticeListener noticeListener;
}  // namespace

void Notice(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    if (noticeListener) noticeListener(line);
}

void NoticeF(const char* format, ...) {
    char line[1001];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    Notice(line);
}

void SetNoticeListener(NoticeListener listener) { noticeListener = std::move(listener); }

// --- Clocks --------------------------------------------------------------------------------

bool QueryPerformanceFrequency(std::int64_t& frequency) {
    if (clockSource.frequency) return clockSource.frequency(frequency);
    return backend::QueryPerformanceFrequency(frequency);
}

bool QueryPerformanceCounter(std::int64_t& count) {
    if (clockSource.counter) return clockSource.counter(count);
    return backend::QueryPerformanceCounter(count);
}

std::uint32_t TimeGetTime() {
    if (clockSource.millis) return clockSource.millis();
    return backend::TimeGetTime();
}

void SetClockSource(ClockSource source) { clockSource = std::move(source); }

// --- Text -----------------------------------------------------------------------------------

namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at text[i], or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

// The program's own texts are Windows-1250; a file's name in them may come as the system
// gave it, in UTF-8. Each byte is converted once: a well-formed UTF-8 sequence of two or more
// bytes is taken as it is (no Windows-1250 text of the program's forms one), every other
// byte is read as Windows-1250.
std::string Cp1250ToUtf8(const std::string& text) {
    std::string out;
    std::string pending;  // Windows-1250 bytes not converted yet
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = Utf8SequenceAt(text, i)) {
            out += backend::ConvertFromCp1250(pending);
            pending.clear();
            out.append(text, i, length);
            i += length;
        } else {
            pending += text[i++];
        }
    }
    return out + backend::ConvertFromCp1250(pending);
}

}  // namespace platform
