// Scene::SaveScreenshot: the finished back buffer as a headerless RGB file, top row first,
// screenWidth x screenHeight x 3 bytes. Both pixel buffers live only for the call. An existing
// file is never overwritten; a shot that cannot be saved says why in one line on standard
// error, leaves no file behind and changes nothing else.

#include "scene/Screenshot.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "platform/Platform.h"
#include "scene/Scene.h"
#include "state/Globals.h"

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

namespace {

// Creates the file for writing only when nothing exists under the name (errno EEXIST then).
// msvcrt, the C runtime the Windows program links, predates fopen's "x" mode; its _open
// takes the same exclusive flag.
std::FILE* OpenNewFile(const std::string& name) {
#ifdef _WIN32
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
#else
    return std::fopen(name.c_str(), "wbx");
#endif
}

}  // namespace

std::FILE* CreateScreenshotFile(int first, std::string& name) {
    for (int number = first < 0 ? 0 : first; number < ScreenshotNameCount; ++number) {
        name = ScreenshotFileName(number);
        errno = 0;
        if (std::FILE* file = OpenNewFile(name)) return file;
        if (errno != EEXIST) return nullptr;
    }
    name.clear();
    return nullptr;
}

namespace {

void ReportNotSaved(const char* what, const std::string& name, int error) {
    std::fprintf(stderr, "Screenshot not saved: %s %s: %s\n", what, name.c_str(),
                 std::strerror(error));
}

}  // namespace

void Scene::SaveScreenshot() {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(screenWidth) * 3;
    const std::size_t size = rowBytes * static_cast<std::size_t>(screenHeight);

    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[size]);
    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]);
    if (!pixels || !image) {
        std::fprintf(stderr, "Screenshot not saved: no memory for %d x %d pixels\n",
                     static_cast<int>(screenWidth), static_cast<int>(screenHeight));
        return;
    }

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
    std::string name;
    std::FILE* file = number < 0 ? nullptr : CreateScreenshotFile(number, name);
    if (file == nullptr) {
        if (name.empty())
            std::fprintf(stderr, "Screenshot not saved: %s to %s are all taken\n",
                         ScreenshotFileName(0).c_str(),
                         ScreenshotFileName(ScreenshotNameCount - 1).c_str());
        else
            ReportNotSaved("cannot create", name, errno);
        return;
    }

    // A full disk (or a file size limit) may cut the write short or show only when the
    // buffer is flushed at the close; either way the partial file goes.
    errno = 0;
    const bool written = std::fwrite(image.get(), 1, size, file) == size;
    int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (error == 0) error = errno;
    if (written && closed) {
        platform::OfferFile(name.c_str());
        return;
    }
    std::remove(name.c_str());
    ReportNotSaved("cannot write", name, error);
}
