// What one frame must do, read once at its head (ReadFrameInput): the one-shot keys taken, the
// held keys as they are, the camera's motion. The frame acts on this alone: below its head
// no key, button or cursor is read (a test holds it), so a frame can be drawn from an input
// made by hand (the benchmark's help panel) and two views can share one.
#pragma once

#include "camera/CameraInput.h"

struct FrameInput {
    // One-shot keys, each true once per key-down.
    bool switchLanguage = false;   // Ctrl+L
    bool toggleLighting = false;   // L without Ctrl
    bool toggleSpin = false;       // C
    bool toggleHidden = false;     // K: the current object
    bool nextObject = false;       // space
    bool toggleWireframe = false;  // P
    bool addLight = false;         // + on the keypad
    bool removeLight = false;      // - on the keypad
    bool nextTechnique = false;    // V
    bool togglePreview = false;    // T
    bool screenshot = false;       // F
    bool toggleSplit = false;      // O: the split view
    bool toggleErrorMap = false;   // Z: the error map against the ray cast
    // Comma and period: the split's divider a step left and right; each key-down is one step.
    int dividerSteps = 0;
    // Held keys.
    bool slow = false;  // Shift: half the speed of settings and motion
    bool help = false;  // H: the help panel
    bool spinXDown = false, spinXUp = false;  // Y, B
    bool spinYDown = false, spinYUp = false;  // G, J
    bool moveRight = false, moveLeft = false;  // D, A: the current object along x
    bool moveUp = false, moveDown = false;     // W, S: along y
    bool moveNear = false, moveFar = false;    // X, E: along z
    // The shadow texture size as a power of two from a digit key (1 to 9; 0 only when no other
    // digit is down), or -1 for none.
    int sizeExponent = -1;
    CameraInput camera;
};

// The keys, the buttons and the cursor as they are now, the one-shot keys taken.
FrameInput ReadFrameInput();
