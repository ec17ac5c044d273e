// Scene::SaveScreenshot: the finished back buffer as a headerless RGB file, top row first, of
// the picture's size (the drawable's, viewWidth x viewHeight: screenWidth x screenHeight until
// the window is resized), and the same pixels as a PNG. Both pixel buffers live only for the
// call. An existing
// file is never overwritten; a shot that cannot be saved says why in one line on standard
// error, leaves no file behind and changes nothing else.

#include "scene/frame/Screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

#include "assets/PngWriter.h"
#include "platform/Platform.h"
#include "scene/Scene.h"
#include "scene/frame/ReadDrawable.h"
#include "state/Globals.h"

std::string ScreenshotFileName(int number, ScreenshotFormat format) {
    char name[32];
    std::snprintf(name, sizeof name, "screen%02d.%s", number,
                  format == ScreenshotFormat::Png ? "png" : "raw");
    return name;
}

namespace {

// A name is taken when anything exists under it, also a file that cannot be read, and when
// its state cannot be found out.
bool NameIsFree(const std::string& name) {
    std::error_code error;
    return std::filesystem::symlink_status(name, error).type() ==
           std::filesystem::file_type::not_found;
}

}  // namespace

int FindFreeScreenshotNumber() {
    for (int number = 0; number < ScreenshotNameCount; ++number)
        if (NameIsFree(ScreenshotFileName(number, ScreenshotFormat::Raw)) &&
            NameIsFree(ScreenshotFileName(number, ScreenshotFormat::Png)))
            return number;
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

bool CreateScreenshotFiles(int first, ScreenshotFiles& files, std::string& failed) {
    for (int number = first < 0 ? 0 : first; number < ScreenshotNameCount; ++number) {
        files.rawName = ScreenshotFileName(number, ScreenshotFormat::Raw);
        files.pngName = ScreenshotFileName(number, ScreenshotFormat::Png);
        errno = 0;
        files.raw = OpenNewFile(files.rawName);
        if (files.raw == nullptr) {
            if (errno == EEXIST) continue;
            failed = files.rawName;
            return false;
        }
        errno = 0;
        files.png = OpenNewFile(files.pngName);
        if (files.png != nullptr) return true;
        const int error = errno;
        std::fclose(files.raw);
        files.raw = nullptr;
        std::remove(files.rawName.c_str());
        errno = error;
        if (error == EEXIST) continue;
        failed = files.pngName;
        return false;
    }
    failed.clear();
    return false;
}

namespace {

// On standard error as it is, and under the statistics in short.
void NotSaved(Scene& scene, const std::string& why) {
    platform::Notice("Screenshot not saved: " + why);
    scene.Say("screenshot not saved: " + why, "snimka obrazovky neulozena: " + why);
}

void ReportNotSaved(Scene& scene, const char* what, const std::string& name, int error) {
    NotSaved(scene, std::string(what) + " " + name + ": " + std::strerror(error));
}

// Writes all bytes, or remembers the first errno of a failed write.
struct FileWriter {
    std::FILE* file;
    bool failed = false;
    int error = 0;

    void Write(const void* data, std::size_t size) {
        if (failed) return;
        errno = 0;
        if (std::fwrite(data, 1, size, file) != size) {
            failed = true;
            error = errno;
        }
    }
};

// Closes the file; false, with the error, when the write or the close failed (a full disk or
// a file size limit may show only when the buffer is flushed at the close).
bool Finish(FileWriter& writer, int& error) {
    errno = 0;
    const bool closed = std::fclose(writer.file) == 0;
    error = writer.failed ? writer.error : errno;
    return !writer.failed && closed;
}

}  // namespace

void Scene::SaveScreenshot() {
    // The picture fills the drawable, so the shot is of the drawable.
    const int width = viewWidth, height = viewHeight;
    if (width <= 0 || height <= 0) return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t size = rowBytes * static_cast<std::size_t>(height);

    std::unique_ptr<unsigned char[]> pixels(new (std::nothrow) unsigned char[size]);
    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]);
    if (!pixels || !image) {
        NotSaved(*this, "no memory for " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels");
        return;
    }

    ReadDrawableRgb(width, height, pixels.get());

    // OpenGL delivers the bottom row first; the file starts with the top row.
    for (int row = 0; row < height; ++row)
        std::memcpy(image.get() + (height - 1 - row) * rowBytes,
                    pixels.get() + row * rowBytes, rowBytes);
    pixels.reset();

    const int number = FindFreeScreenshotNumber();
    ScreenshotFiles files;
    std::string failed;
    if (number < 0 || !CreateScreenshotFiles(number, files, failed)) {
        if (number < 0 || failed.empty())
            NotSaved(*this, ScreenshotFileName(0) + " to " +
                                ScreenshotFileName(ScreenshotNameCount - 1) + " are all taken");
        else
            ReportNotSaved(*this, "cannot create", failed, errno);
        return;
    }

    // Written a piece at a time; a termination signal stops the writing between two pieces,
    // so that the program ends soon. A short write of either file, at once or at the close,
    // or a stop removes both.
    constexpr int RowsAPiece = 32;
    FileWriter raw{files.raw};
    FileWriter png{files.png};
    PngWriter encoder(width, height, [&png](const unsigned char* data, std::size_t bytes) {
        png.Write(data, bytes);
        return !png.failed;
    });
    bool stopped = false;
    for (int row = 0; row < height && !raw.failed && !stopped; row += RowsAPiece) {
        const int rows = std::min(RowsAPiece, height - row);
        raw.Write(image.get() + row * rowBytes, rows * rowBytes);
        stopped = platform::TerminationPending();
    }
    for (int row = 0; row < height && !raw.failed && !png.failed && !stopped; ++row) {
        encoder.AddRow(image.get() + row * rowBytes);
        if (row % RowsAPiece == RowsAPiece - 1) stopped = platform::TerminationPending();
    }
    const bool encoded = !stopped && !raw.failed && encoder.Finish();
    int rawError = 0, pngError = 0;
    const bool rawWritten = Finish(raw, rawError);
    const bool pngWritten = Finish(png, pngError) && encoded;
    if (rawWritten && pngWritten) {
        platform::OfferFile(files.pngName.c_str());
        Say("saved " + files.pngName, "ulozene " + files.pngName);
        return;
    }
    std::remove(files.rawName.c_str());
    std::remove(files.pngName.c_str());
    if (stopped)
        NotSaved(*this, "the program is ending");
    else if (!rawWritten)
        ReportNotSaved(*this, "cannot write", files.rawName, rawError);
    else
        ReportNotSaved(*this, "cannot write", files.pngName, pngError);
}
