/*
 * Copies pixels with glReadPixels into the caller's buffer, or into a vector sized here to fit
 * them.
 */
#include "scene/frame/ReadDrawable.h"

#include <GL/gl.h>

#include <cstddef>

void ReadDrawableRgb(int width, int height, unsigned char* rgb) {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // At the default alignment of 4, a row of 5 pixels would take 16 bytes instead of 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

std::vector<unsigned char> ReadDrawableRgb(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    ReadDrawableRgb(width, height, rgb.data());
    return rgb;
}
