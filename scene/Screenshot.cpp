// Scene::SaveScreenshot: the finished back buffer as a headerless RGB file, top row first,
// screenWidth x screenHeight x 3 bytes. Both pixel buffers live only for the call. Nothing is
// reported on failure; an existing file is never overwritten.

#include "scene/Screenshot.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "app/Globals.h"
#include "scene/Scene.h"

std::string ScreenshotFileName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "screen%02d.raw", number);
    return name;
}

// A name is taken when anything exists under it, also a file that cannot be read, and when
// its state cannot be found out.
int FindFreeScreenshotNumber() {
    for (int number = 0; number < ScreenshotNameCount; ++number) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(ScreenshotFileName(number), error);
        if (status.type() == std::filesystem::file_type::not_found) return number;
    }
    return -1;
}

void Scene::SaveScreenshot() {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(screenWidth) * 3;
    const std::size_t size = rowBytes * static_cast<std::size_t>(screenHeight);

    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[size]);
    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]);
    if (!pixels || !image) return;

    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.get());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);

    // OpenGL delivers the bottom row first; the file starts with the top row.
    for (int row = 0; row < screenHeight; ++row)
        std::memcpy(image.get() + (screenHeight - 1 - row) * rowBytes,
                    pixels.get() + row * rowBytes, rowBytes);
    pixels.reset();

    const int number = FindFreeScreenshotNumber();
    if (number < 0) return;
    const std::string name = ScreenshotFileName(number);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return;
    const bool written = std::fwrite(image.get(), 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::remove(name.c_str());
}
