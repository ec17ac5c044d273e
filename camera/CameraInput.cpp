// The camera's reading of the keys and the mouse: the one place in camera/ that reads them.
#include "camera/CameraInput.h"

#include "platform/Platform.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

// Where the cursor was last put, in the window's coordinates: a frame's motion is read from
// there, so that a window grown or moved since, whose middle lies elsewhere now, turns
// nothing.
struct {
    int x = 0;
    int y = 0;
    bool known = false;
} held;

// The middle of the window's client area, in its own coordinates.
void PointerCentre(int& x, int& y) {
    int width = screenWidth;
    int height = screenHeight;
    if (windowHandle) platform::GetClientSize(windowHandle, width, height);
    x = width / 2;
    y = height / 2;
}

}  // namespace

void CapturePointer(bool capture) {
    pointerCaptured = capture ? 1 : 0;
    platform::ShowCursor(!capture);
    CentreCursor();
}

void CentreCursor() {
    if (pointerCaptured == 0) return;
    int x = 0;
    int y = 0;
    PointerCentre(x, y);
    platform::SetCursorInWindow(x, y);
    held = {x, y, true};
}

CameraInput ReadCameraInput() {
    // The pointer first: a click that takes the capture is the capture's alone, so its button
    // is let go of here, before the buttons are read for flying.
    const bool leftClick = TakePress(VK_LBUTTON);
    const bool rightClick = TakePress(VK_RBUTTON);
    bool justTaken = false;
    if (TakeKey('M')) {
        CapturePointer(pointerCaptured == 0);
        justTaken = pointerCaptured != 0;
    } else if (pointerCaptured == 0 && (leftClick || rightClick)) {
        if (leftClick) TakeKey(VK_LBUTTON);
        if (rightClick) TakeKey(VK_RBUTTON);
        CapturePointer(true);
        justTaken = true;
    }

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

    // A capture taken just now has centred the cursor: no motion yet, wherever it was.
    if (pointerCaptured != 0 && !justTaken) {
        int fromX = held.x;
        int fromY = held.y;
        if (!held.known) PointerCentre(fromX, fromY);
        int cursorX = fromX;
        int cursorY = fromY;
        platform::GetCursorInWindow(cursorX, cursorY);
        CentreCursor();
        input.cursorX = cursorX - fromX;
        input.cursorY = cursorY - fromY;
    }
    return input;
}
