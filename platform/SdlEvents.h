// What the two SDL backends share: PlatformSdl.cpp over SDL2 on the desktop, PlatformWeb.cpp
// over Emscripten's SDL emulation in the browser. SDL's key and mouse-button events become the
// program's messages here, through the one table of key codes; Alt+F4 and the posted quit,
// which SDL leaves to the program, are handled here too. The Windows build has none of this.
// Private to this folder.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <SDL/SDL.h>
#else
#include <SDL.h>
#endif

namespace platform {

// SDL key codes to Windows virtual-key codes; 0 for keys without one. With Num Lock off the
// keypad's digits and point are its navigation keys (arrows, Home, End, Page Up/Down, Insert,
// Delete; 5 is VK_CLEAR), as on Windows; with it on they are VK_NUMPADn and VK_DECIMAL.
int VirtualKeyFromSdlKey(int sdlKeycode, bool numLock);

namespace sdl {

// Queues the messages of a key or mouse-button event and returns true; false for any other
// event, which is the backend's. Alt itself is a system key, and a key that goes down or up
// while it is held is one too. numLockApplied: the system has already made the keypad's keys
// the navigation keys while Num Lock is off (the browser does), so its digits are digits;
// otherwise the event's own Num Lock state decides.
bool PostInputEvent(const SDL_Event& event, bool numLockApplied);

}  // namespace sdl
}  // namespace platform
