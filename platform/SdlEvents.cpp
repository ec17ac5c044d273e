// SDL's input events as the program's messages, for SDL2 on the desktop and for Emscripten's
// SDL emulation in the browser. Both give letters as lower-case ASCII and digits as their ASCII
// codes; the other names come from each one's own header (the emulation's are SDL 1.3 codes:
// scan codes with bit 10 set). The two SDLs name the event fields alike.
#include "platform/SdlEvents.h"

#include "platform/MessageQueue.h"
#include "platform/Platform.h"

namespace platform {

int VirtualKeyFromSdlKey(int sdlKeycode, bool numLock) {
    const int key = sdlKeycode;
    // SDL names the keypad's keys by their digits whatever the Num Lock state; Windows gives
    // them the navigation codes while Num Lock is off.
    const auto keypad = [numLock](int digit, int navigation) {
        return numLock ? digit : navigation;
    };
    if (key >= 'a' && key <= 'z') return 'A' + (key - 'a');
    if (key >= '0' && key <= '9') return key;
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_TAB: return VK_TAB;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_KP_PERIOD: return keypad(VK_DECIMAL, VK_DELETE);
        case SDLK_KP_0: return keypad(VK_NUMPAD0, VK_INSERT);
        case SDLK_KP_1: return keypad(VK_NUMPAD0 + 1, VK_END);
        case SDLK_KP_2: return keypad(VK_NUMPAD0 + 2, VK_DOWN);
        case SDLK_KP_3: return keypad(VK_NUMPAD0 + 3, VK_NEXT);
        case SDLK_KP_4: return keypad(VK_NUMPAD0 + 4, VK_LEFT);
        case SDLK_KP_5: return keypad(VK_NUMPAD0 + 5, VK_CLEAR);
        case SDLK_KP_6: return keypad(VK_NUMPAD0 + 6, VK_RIGHT);
        case SDLK_KP_7: return keypad(VK_NUMPAD0 + 7, VK_HOME);
        case SDLK_KP_8: return keypad(VK_NUMPAD0 + 8, VK_UP);
        case SDLK_KP_9: return keypad(VK_NUMPAD0 + 9, VK_PRIOR);
        default: return 0;
    }
}

namespace sdl {
namespace {

bool altDown = false;

}  // namespace

bool PostInputEvent(const SDL_Event& event, bool numLockApplied) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int sym = event.key.keysym.sym;
            const bool down = event.type == SDL_KEYDOWN;
            if (sym == SDLK_LALT || sym == SDLK_RALT) {
                altDown = down;
                queue::Post(down ? WM_SYSKEYDOWN : WM_SYSKEYUP, VK_MENU);
                return true;
            }
            const bool numLock = numLockApplied || (event.key.keysym.mod & KMOD_NUM) != 0;
            const int vk = VirtualKeyFromSdlKey(sym, numLock);
            if (vk != 0)
                queue::PostKey(vk, down, (event.key.keysym.mod & KMOD_ALT) != 0 || altDown);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
                queue::PostButton(event.button.button == SDL_BUTTON_LEFT, down);
            return true;
        }
        default: return false;
    }
}

}  // namespace sdl

// --- What SDL leaves to the program --------------------------------------------------------

// SDL keeps no quit of its own for the program to post: the shared queue delivers it.
void PostQuitMessage(int exitCode) { queue::PostQuit(exitCode); }

// No system handling stands behind the window procedure: Alt+F4 closes the window here.
LRESULT DefWindowProc(const Message& message) {
    if (message.message == WM_SYSKEYDOWN && message.wParam == static_cast<WPARAM>(VK_F4))
        queue::Post(WM_CLOSE);
    return 0;
}

}  // namespace platform
