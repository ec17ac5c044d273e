/*
 * Does the arithmetic for keeping the help panel as a texture, with no GL calls. BoxFor turns the
 * backdrop's text-space corners into window pixels, and TexelsFromGlyphs turns the pixels read
 * back from that box into texels. An empty box or a false result means there is no picture to
 * keep.
 */
#include "scene/overlay/HelpPicture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "assets/BitmapFont.h"

HelpPicture::Box HelpPicture::BoxFor(double right, double bottom, int viewWidth,
                                     int viewHeight) {
    Box box;
    const double height = BitmapFont::SpaceHeight - bottom;
    // The negated comparisons refuse NaN as well as zero and negative extents.
    if (!(right > 0) || !(height > 0) || viewWidth <= 0 || viewHeight <= 0) return box;
    const double scaleX = viewWidth / right, scaleY = viewHeight / height;
    auto clamp = [](double value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    // Low edges round down and high ones up, to take in partly covered pixels: with right 880 and
    // viewWidth 1000, 90.9 to 909.1 becomes 90 to 910.
    const int x0 = clamp(std::floor(HelpLeft * scaleX), viewWidth);
    const int x1 = clamp(std::ceil(HelpRight * scaleX), viewWidth);
    const int y0 = clamp(std::floor((HelpBottom - bottom) * scaleY), viewHeight);
    const int y1 = clamp(std::ceil((HelpTop - bottom) * scaleY), viewHeight);
    if (x1 <= x0 || y1 <= y0) return box;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool HelpPicture::TexelsFromGlyphs(const std::vector<unsigned char>& rgba, int width,
                                   int height, int textureWidth, int textureHeight,
                                   std::vector<unsigned char>& texels) {
    if (width <= 0 || height <= 0 || width > textureWidth || height > textureHeight ||
        rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    std::vector<unsigned char> made(static_cast<std::size_t>(textureWidth) * textureHeight * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (in[0] != in[1] || in[1] != in[2]) return false;
            unsigned char* out = &made[(static_cast<std::size_t>(y) * textureWidth + x) * 4];
            out[0] = out[1] = out[2] = in[0];
            // Adding 127 rounds to nearest: grey 128 gives 12954 / 255 = 50.8, stored as 51.
            out[3] = static_cast<unsigned char>((HelpBackdropKeeps * (255 - in[0]) + 127) / 255);
        }
    texels.swap(made);
    return true;
}
