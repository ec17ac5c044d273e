// What the keys and the mouse ask of the camera in one frame, read once at the frame's head
// (ReadCameraInput) and flown by Camera::Fly, which reads nothing else: the camera's motion is
// data between the two.
#pragma once

struct CameraInput {
    bool slow = false;     // Shift: a fifth of the speed
    bool reset = false;    // R, once per key-down: back to the start pose first
    bool forward = false;  // up arrow or left button
    bool back = false;     // down arrow or right button
    bool up = false;       // Home
    bool down = false;     // End
    bool right = false;    // Insert
    bool left = false;     // Delete
    bool pageDown = false;  // turns the view up (and wins over Page Up)
    bool pageUp = false;    // turns it down
    bool turnRight = false;  // right arrow (wins over the left arrow)
    bool turnLeft = false;
    // How far the cursor moved since the last frame, in pixels, right and down positive.
    int cursorX = 0;
    int cursorY = 0;
};

// The keys of the camera, R taken; the pointer's capture taken or given back (M, and a click
// while it is given back, which then neither flies nor counts as held); while the pointer is
// captured, the cursor read against the middle of the window and put back there.
CameraInput ReadCameraInput();

// Takes the pointer for steering (the cursor hidden and put in the middle of the window) or
// gives it back (the cursor shown where it is, and no longer moved).
void CapturePointer(bool capture);

// The cursor put in the middle of the window while the pointer is captured (a new camera,
// and every read); the middle of the configured size where no window is shown (a camera made
// in a test).
void CentreCursor();
