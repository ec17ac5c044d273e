// The frame's head: the only place below the main loop where the scene reads the keys.
#include "scene/frame/FrameInput.h"

#include "platform/WinTypes.h"
#include "state/KeyInput.h"

FrameInput ReadFrameInput() {
    FrameInput input;
    // L is the language with Ctrl and lighting without: one key-down, one of the two.
    const bool control = KeyDown(VK_CONTROL);
    const bool l = TakeKey('L');
    input.switchLanguage = control && l;
    input.toggleLighting = !control && l;
    input.toggleSpin = TakeKey('C');
    input.toggleHidden = TakeKey('K');
    input.nextObject = TakeKey(VK_SPACE);
    input.toggleWireframe = TakeKey('P');
    input.addLight = TakeKey(VK_ADD);
    input.removeLight = TakeKey(VK_SUBTRACT);
    input.nextTechnique = TakeKey('V');
    input.togglePreview = TakeKey('T');
    input.screenshot = TakeKey('F');
    input.toggleSplit = TakeKey('O');
    input.toggleErrorMap = TakeKey('Z');
    input.dividerSteps = (TakeKey(VK_OEM_PERIOD) ? 1 : 0) - (TakeKey(VK_OEM_COMMA) ? 1 : 0);

    input.slow = KeyDown(VK_SHIFT);
    input.help = KeyDown('H');
    input.spinXDown = KeyDown('Y');
    input.spinXUp = KeyDown('B');
    input.spinYDown = KeyDown('G');
    input.spinYUp = KeyDown('J');
    input.moveRight = KeyDown('D');
    input.moveLeft = KeyDown('A');
    input.moveUp = KeyDown('W');
    input.moveDown = KeyDown('S');
    input.moveNear = KeyDown('X');
    input.moveFar = KeyDown('E');
    for (int i = 1; i <= 10; ++i) {
        const int digit = i % 10;
        if (KeyDown('0' + digit)) {
            input.sizeExponent = digit;
            break;
        }
    }
    input.camera = ReadCameraInput();
    return input;
}
