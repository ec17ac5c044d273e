/*
 * Holds messages in a first-in, first-out queue and a posted quit in a separate slot, which lets
 * PeekMessage deliver WM_QUIT only once the queue is empty. Message box requests bypass both: they
 * are written to standard error, then offered to the handler.
 */
#include "platform/MessageQueue.h"

#include <cstdio>
#include <deque>
#include <utility>

namespace platform {
namespace {

std::deque<Message> pendingMessages;
bool quitPosted = false;
int quitCode = 0;
MessageHandler messageHandler;

}  // namespace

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

// A posted quit is kept apart and survives this.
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

// A second quit posted before the first is taken replaces its code: PostQuit(0) then PostQuit(3)
// yields one WM_QUIT carrying 3.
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
    // Flushed before any handler or box runs, so the line is out while an answer is awaited.
    std::fflush(stderr);
    if (messageHandler) return messageHandler(request);
    return std::nullopt;
}

}  // namespace queue

void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }

}  // namespace platform
