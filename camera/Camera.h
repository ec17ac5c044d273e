// The free-flying camera: a position and an orthonormal frame, steered by the mouse and keys,
// the only source of the view transform.
//
// Owned by the scene, which updates it once per frame; other code reads the public fields
// between updates. The camera keeps no history: each frame's motion comes from the key table,
// the cursor and the frame rate alone.
#pragma once

#include "math/Vec3.h"

class Camera {
public:
    // Start pose, and the cursor moved to the middle of the configured screen.
    Camera();

    // Start pose: at (2, 2, 8) looking along -z, up +y, right +x.
    void Reset();
    void Move(float alongRight, float alongUp, float alongDirection);
    // Turns about the world vertical and pitches with a clamp at the poles, so the horizon
    // stays level and the view never turns over. yaw and pitch act as tangents of the angles.
    void RotateLevel(float yaw, float pitch, float roll);
    // Turns about the camera's own axes; no clamp, the horizon may tilt.
    void RotateFree(float yaw, float pitch, float roll);
    // Replaces the current matrix by the look-at transform of the pose.
    void ApplyView() const;
    // fps > 0; mode 0 or 1 steers level, any other value free.
    void Update(float fps, int mode);

    Vec3 position;
    Vec3 direction;
    Vec3 up;
    Vec3 right;
};
