/*
 * Turns one frame's input into a pose and hands that pose to OpenGL. Fly scales keys and cursor
 * pixels into steps, moves along the axes as they stood before the turn, then passes yaw and pitch
 * to one of two rotations. Both add a multiple of up to the direction and restore perpendicular
 * axes with cross products, so no angles are stored.
 */
#include "camera/Camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "camera/CameraInput.h"

namespace {

constexpr float RadiansPerPixel = 0.005f;

// Turns v about the world y axis by the angle whose cosine and sine are c and s; positive
// angles carry -z towards +x.
Vec3 TurnAboutVertical(Vec3 v, float c, float s) {
    return {c * v.x - s * v.z, v.y, c * v.z + s * v.x};
}

float HorizontalLength(float x, float z) {
    return static_cast<float>(std::sqrt(static_cast<double>(x * x + z * z)));
}

}  // namespace

// The cursor in the middle from the start, so that the first frame reads no motion.
Camera::Camera() {
    Reset();
    CentreCursor();
}

void Camera::Reset() {
    position = {2, 2, 8};
    direction = {0, 0, -1};
    up = {0, 1, 0};
    right = {1, 0, 0};
}

void Camera::Move(float alongRight, float alongUp, float alongDirection) {
    position += alongRight * right + alongUp * up + alongDirection * direction;
}

void Camera::RotateLevel(float yaw, float pitch, float roll) {
    const float alpha = std::atan(yaw);
    const float c = std::cos(alpha);
    const float s = std::sin(alpha);

    direction = Normalized(TurnAboutVertical(direction, c, s));
    const Vec3 rightBefore = right;
    right = TurnAboutVertical(right, c, s);
    up = Normalized(Cross(right, direction));

    // Whether this pitch step would carry the view over the pole it is heading for.
    const Vec3 turned = direction;
    // Near a pole the horizontal part of pitch * up opposes the view's own; once it is as long,
    // the step reaches or crosses the pole. With direction (0, 0.8, -0.6) and up (0, 0.6, 0.8),
    // pitch 1 gives 0.8 against 0.6 and stops at (0, 1, 0); pitch 0.5 gives 0.4 and passes.
    const float h = HorizontalLength(pitch * up.x, pitch * up.z);
    const float l = HorizontalLength(turned.x, turned.z);

    direction = Normalized(direction + pitch * up);
    if (h >= l) {
        // The signs must agree, or a view at the pole, where l is 0, could never pitch away again.
        if (turned.y > 0 && pitch > 0) direction = {0, 1, 0};
        if (turned.y < 0 && pitch < 0) direction = {0, -1, 0};
    }
    up = Normalized(Cross(right, direction));

    if (roll != 0) {
        up = Normalized(up + roll * Normalized(rightBefore));
        right = Normalized(Cross(direction, up));
    }
}

void Camera::RotateFree(float yaw, float pitch, float roll) {
    direction = Normalized(direction + yaw * right + pitch * up);
    // Yaw has tilted direction towards the old right, so right is rebuilt last, from the new pair.
    up = Normalized(Cross(right, direction));
    right = Normalized(Cross(direction, up));
    if (roll != 0) {
        up = Normalized(up + roll * right);
        right = Normalized(Cross(direction, up));
    }
}

void Camera::ApplyView() const {
    const Vec3 centre = position + direction;
    glLoadIdentity();
    gluLookAt(static_cast<double>(position.x), static_cast<double>(position.y),
              static_cast<double>(position.z), static_cast<double>(centre.x),
              static_cast<double>(centre.y), static_cast<double>(centre.z),
              static_cast<double>(up.x), static_cast<double>(up.y), static_cast<double>(up.z));
}

void Camera::Fly(const CameraInput& input, float fps, int mode) {
    // Distance for this frame: at 50 fps 0.1, or 0.02 when slow.
    const float step = (input.slow ? 1.0f : 5.0f) / fps;

    if (input.reset) Reset();

    if (input.forward) Move(0, 0, step);
    if (input.back) Move(0, 0, -step);
    if (input.up) Move(0, step, 0);
    if (input.down) Move(0, -step, 0);
    if (input.right) Move(step, 0, 0);
    if (input.left) Move(-step, 0, 0);

    // Pixels are already one frame's motion, so fps does not scale them; 100 pixels give 0.5,
    // about 26.6 degrees.
    float yaw = static_cast<float>(input.cursorX) * RadiansPerPixel;
    float down = static_cast<float>(input.cursorY) * RadiansPerPixel;

    const float turn = 0.3f * step;
    if (input.pageDown)
        down -= turn;
    else if (input.pageUp)
        down += turn;
    if (input.turnRight)
        yaw += turn;
    else if (input.turnLeft)
        yaw -= turn;

    if (SteeringOf(mode) == Steering::Level)
        RotateLevel(yaw, -down, 0);
    else
        RotateFree(yaw, -down, 0);
}

void Camera::Update(float fps, int mode) {
    Fly(ReadCameraInput(), fps, mode);
    ApplyView();
}
