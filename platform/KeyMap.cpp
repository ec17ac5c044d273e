// SDL key codes to Windows virtual-key codes: the one table of the program.
#include <SDL.h>

#include "platform/Platform.h"

namespace platform {

// Tries the contiguous key ranges by arithmetic, then single keys in the switch. Several SDL keys
// can share one result, so the mapping has no unique inverse.
int VirtualKeyFromSdlKey(int sdlKeycode) {
    const SDL_Keycode key = static_cast<SDL_Keycode>(sdlKeycode);
    // Virtual-key codes of letters are upper-case ASCII, SDL's are lower-case: SDLK_c gives 'A' +
    // 2 = 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    // Both sides number F1 to F12 without gaps: SDLK_F5 gives VK_F1 + 4. Higher function keys end
    // at the default.
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_TAB: return VK_TAB;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        // Left and right modifiers merge into one code, so the result does not tell which side was
        // pressed.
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
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        // SDL numbers keypad 0 after keypad 9, so the offset arithmetic of the top-row digits
        // would fail here.
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_1: return VK_NUMPAD0 + 1;
        case SDLK_KP_2: return VK_NUMPAD0 + 2;
        case SDLK_KP_3: return VK_NUMPAD0 + 3;
        case SDLK_KP_4: return VK_NUMPAD0 + 4;
        case SDLK_KP_5: return VK_NUMPAD0 + 5;
        case SDLK_KP_6: return VK_NUMPAD0 + 6;
        case SDLK_KP_7: return VK_NUMPAD0 + 7;
        case SDLK_KP_8: return VK_NUMPAD0 + 8;
        case SDLK_KP_9: return VK_NUMPAD0 + 9;
        // 0 is no virtual-key code, so it can mark a key without a counterpart.
        default: return 0;
    }
}

}  // namespace platform
