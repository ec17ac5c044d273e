// The message queue that every backend fills from its system's events and PeekMessage
// empties, the quit delivered once that queue is empty, and the line every message box writes
// before it opens (or a test's handler answers it). Platform.cpp keeps them; the backends post
// into them. Private to this folder.
#pragma once

#include <optional>

#include "platform/Platform.h"

namespace platform::queue {

void Post(unsigned int message, WPARAM wParam = 0, LPARAM lParam = 0);
bool Take(Message& message);  // the oldest queued message; false when there is none
void Clear();

// A key going down or up as Windows reports it: with Alt held, and F10 always, a system key.
void PostKey(int virtualKey, bool down, bool altHeld);
// The left or right mouse button going down or up.
void PostButton(bool left, bool down);

// A quit, taken once: one posted by PostQuitMessage where the system keeps none of its own,
// or the system's own as its backend reads it.
void PostQuit(int exitCode);
bool TakeQuit(Message& message);

// Writes "caption: text" (UTF-8) as one line on standard error; the answer of the handler a
// test set, or nothing when the box is the backend's to show.
std::optional<MessageAnswer> Announce(const MessageRequest& request);

}  // namespace platform::queue
