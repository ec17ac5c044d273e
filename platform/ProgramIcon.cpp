/*
 * Each pixel is computed from its coordinates alone; wall, floor, shadow and ball are laid in that
 * order, the later covering the earlier.
 */
#include "platform/ProgramIcon.h"

namespace platform::icon {

Rgb Pixel(int x, int y) {
    const float fx = x + 0.5f, fy = y + 0.5f;
    const float ball = (fx - 14) * (fx - 14) + (fy - 12) * (fy - 12);
    const float shadow = (fx - 19) * (fx - 19) / 2.2f + (fy - 26) * (fy - 26) * 2.5f;
    unsigned r = 40, g = 36, b = 60;  // wall
    if (y >= 22) r = 120, g = 80, b = 50;  // floor
    if (y >= 22 && shadow < 40) {
        // Rises from 0.35 at the shadow's centre to 1 at its rim, so the edge melts into the
        // floor.
        const float k = 0.35f + 0.65f * shadow / 40;
        r = static_cast<unsigned>(r * k), g = static_cast<unsigned>(g * k),
        b = static_cast<unsigned>(b * k);
    }
    if (ball < 81) {
        const float light = 1 - ((fx - 11) * (fx - 11) + (fy - 9) * (fy - 9)) / 160;
        // At pixel (20, 17), still on the ball, light is about -0.016; a negative must not reach
        // the unsigned casts.
        const float l = light < 0.15f ? 0.15f : light;
        r = static_cast<unsigned>(90 * l), g = static_cast<unsigned>(150 * l),
        b = static_cast<unsigned>(255 * l);
    }
    return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
               static_cast<std::uint8_t>(b)};
}

}  // namespace platform::icon
