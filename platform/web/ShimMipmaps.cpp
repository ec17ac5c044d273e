/*
 * Turns a picture into a chain of mipmap levels. MipmapChain checks its input, resamples the
 * picture once to its final sides, then halves the latest level until both sides are 1. The two
 * scaling functions do no checks of their own and need positive sizes.
 */
#include "platform/web/ShimMipmaps.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace glshim {

// The loop leaves `lower` as the largest power not above n. For 5 the distances to 4 and 8 are 1
// and 3, giving 4; for 6 they tie at 2, giving 8.
int NearestPowerOfTwo(int n) {
    int lower = 1;
    while (lower <= n / 2) lower *= 2;
    const int upper = lower * 2;
    return n - lower < upper - n ? lower : upper;
}

std::vector<std::uint8_t> Resample(const std::uint8_t* src, int w, int h, int W, int H) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 3);
    for (int y = 0; y < H; ++y) {
        // Pixel centres lie at half steps. Going from 4 rows to 2, row 0 maps to 0.5, midway
        // between source rows 0 and 1; going from 2 to 4 it maps to -0.25, which the clamp moves
        // to 0.
        const float fy = std::clamp((y + 0.5f) * h / H - 0.5f, 0.0f, static_cast<float>(h - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, h - 1);
        const float ty = fy - y0;
        for (int x = 0; x < W; ++x) {
            const float fx =
                std::clamp((x + 0.5f) * w / W - 0.5f, 0.0f, static_cast<float>(w - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, w - 1);
            const float tx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<float>(src[(static_cast<std::size_t>(py) * w + px) * 3 + c]);
                };
                const float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
                const float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
                // The cast truncates, so adding 0.5 rounds to nearest; a mean of bytes is at most
                // 255, so the result still fits.
                out[(static_cast<std::size_t>(y) * W + x) * 3 + c] =
                    static_cast<std::uint8_t>(top * (1 - ty) + bottom * ty + 0.5f);
            }
        }
    }
    return out;
}

MipmapLevel HalveLevel(const MipmapLevel& level) {
    const int w = level.width, h = level.height;
    MipmapLevel next;
    next.width = std::max(w / 2, 1);
    next.height = std::max(h / 2, 1);
    next.rgb.resize(static_cast<std::size_t>(next.width) * next.height * 3);
    for (int y = 0; y < next.height; ++y)
        for (int x = 0; x < next.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // With a width of 1 the second column would be 1, outside the picture, so
                        // column 0 is counted twice.
                        const int sx = std::min(2 * x + dx, w - 1);
                        const int sy = std::min(2 * y + dy, h - 1);
                        sum += level.rgb[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
                    }
                // Adding 2 before the division rounds halves up: a sum of 6 gives 2.
                next.rgb[(static_cast<std::size_t>(y) * next.width + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return next;
}

std::vector<MipmapLevel> MipmapChain(const std::uint8_t* rgb, int width, int height,
                                     int largest) {
    std::vector<MipmapLevel> levels;
    if (rgb == nullptr || width <= 0 || height <= 0 || largest < 1) return levels;
    MipmapLevel level;
    // The sides remain powers of two under the cap only if `largest` is one itself.
    level.width = std::min(NearestPowerOfTwo(width), largest);
    level.height = std::min(NearestPowerOfTwo(height), largest);
    level.rgb = Resample(rgb, width, height, level.width, level.height);
    for (;;) {
        // Both sides must reach 1, so a 4 x 1 level is followed by 2 x 1 and 1 x 1.
        const bool last = level.width == 1 && level.height == 1;
        levels.push_back(std::move(level));
        if (last) break;
        level = HalveLevel(levels.back());
    }
    return levels;
}

}  // namespace glshim
