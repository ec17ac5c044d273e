// The free-flying camera: a position and an orthonormal frame, steered by the mouse and keys,
// the only source of the view transform.
//
// Owned by the scene, which flies it once per frame at the frame's head; the views read the
// public fields. The camera keeps no history: each frame's motion comes from that frame's
// input (CameraInput.h) and the frame rate alone.
#pragma once

#include "camera/CameraInput.h"
#include "math/Vec3.h"

// How Camera::Update turns the view: level keeps the horizon level and stops at the poles
// (RotateLevel), free turns about the camera's own axes (RotateFree).
enum class Steering { Level, Free };

// The steering a Camera::Update mode number selects: 0 and 1 are level, any other value free.
// The scene always passes 0.
constexpr Steering SteeringOf(int mode) {
    return mode == 0 || mode == 1 ? Steering::Level : Steering::Free;
}

class Camera {
public:
    // Start pose, and the cursor moved to the middle of the window (CentreCursor).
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
    // One frame of flying from what the input asks: moves and turns the camera, no view
    // applied. fps > 0; mode selects the steering (SteeringOf).
    void Fly(const CameraInput& input, float fps, int mode);
    // One frame of flying from the keys and the mouse as they are now (ReadCameraInput),
    // then the view applied: the camera alone, in one call. The scene's frame reads the input
    // at its head instead and flies the camera there.
    void Update(float fps, int mode);

    Vec3 position;
    Vec3 direction;
    Vec3 up;
    Vec3 right;
};
