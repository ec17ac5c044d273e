// The camera's reading of the keys and the mouse: the one place in camera/ that reads them.
#include "camera/CameraInput.h"

#include "platform/Platform.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

void CentreCursor() { platform::SetCursorPos(screenWidth / 2, screenHeight / 2); }

CameraInput ReadCameraInput() {
    CameraInput input;
    input.slow = KeyDown(VK_SHIFT);
    input.reset = TakeKey('R');
    input.forward = KeyDown(VK_UP) || KeyDown(VK_LBUTTON);
    input.back = KeyDown(VK_DOWN) || KeyDown(VK_RBUTTON);
    input.up = KeyDown(VK_HOME);
    input.down = KeyDown(VK_END);
    input.right = KeyDown(VK_INSERT);
    input.left = KeyDown(VK_DELETE);
    input.pageDown = KeyDown(VK_NEXT);
    input.pageUp = KeyDown(VK_PRIOR);
    input.turnRight = KeyDown(VK_RIGHT);
    input.turnLeft = KeyDown(VK_LEFT);

    int cursorX = 0;
    int cursorY = 0;
    platform::GetCursorPos(cursorX, cursorY);
    CentreCursor();
    input.cursorX = cursorX - screenWidth / 2;
    input.cursorY = cursorY - screenHeight / 2;
    return input;
}
