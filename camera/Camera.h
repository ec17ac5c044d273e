// The free-flying camera: a position and an orthonormal frame, steered by the mouse and keys,
// the only source of the view transform.
#pragma once

#include "camera/Vec3.h"

class Camera {
public:
    // Start pose, and the cursor moved to the middle of the configured screen.
    Camera();

    void Reset();
    void Move(float alongRight, float alongUp, float alongDirection);
    void RotateLevel(float yaw, float pitch, float roll);
    void RotateFree(float yaw, float pitch, float roll);
    void ApplyView() const;
    // fps > 0; mode 0 or 1 steers level, any other value free.
    void Update(float fps, int mode);

    Vec3 position;
    Vec3 direction;
    Vec3 up;
    Vec3 right;
};
