#include "app/WindowProc.h"

#include <cstdint>
#include <cstring>

#include "app/RenderWindow.h"
#include "camera/CameraInput.h"
#include "platform/Platform.h"
#include "scene/Scene.h"
#include "state/Globals.h"

LRESULT WindowProc(const Message& message) {
    switch (message.message) {
        case WM_SIZE:
            if (currentScene)
                currentScene->Resize(LOWORD(static_cast<std::uintptr_t>(message.lParam)),
                                     HIWORD(static_cast<std::uintptr_t>(message.lParam)));
            return 0;
        case WM_ACTIVATE:
            windowActive = HIWORD(message.wParam) == 0 ? 1 : 0;
            return 0;
        case WM_KILLFOCUS:
            // A key released while another window has the focus would otherwise stay down.
            std::memset(KeyTable, 0, sizeof KeyTable);
            // The mouse is the other window's now: the cursor shows and is no longer held.
            CapturePointer(false);
            return 0;
        case WM_CLOSE:
            platform::PostQuitMessage(0);
            return 0;
        case WM_KEYDOWN:
            KeyTable[message.wParam & 0xFF] = 1;
            KeyPresses[message.wParam & 0xFF] = 1;
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // A key released while Alt is held comes as a system key; it is up all the same.
            KeyTable[message.wParam & 0xFF] = 0;
            return 0;
        // A click between two frames is a press too: it takes the pointer's capture.
        case WM_LBUTTONDOWN: KeyTable[VK_LBUTTON] = KeyPresses[VK_LBUTTON] = 1; return 0;
        case WM_LBUTTONUP: KeyTable[VK_LBUTTON] = 0; return 0;
        case WM_RBUTTONDOWN: KeyTable[VK_RBUTTON] = KeyPresses[VK_RBUTTON] = 1; return 0;
        case WM_RBUTTONUP: KeyTable[VK_RBUTTON] = 0; return 0;
        case WM_SYSCOMMAND:
            if (message.wParam == SC_SCREENSAVE || message.wParam == SC_MONITORPOWER) return 0;
            return platform::DefWindowProc(message);
        default:
            return platform::DefWindowProc(message);
    }
}
