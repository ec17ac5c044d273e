// POSIX (Linux, the browser's file system): the name is opened with O_NONBLOCK, so that a FIFO
// without a writer does not hold the open, and fstat tells what it is; a regular file goes on
// in blocking mode. Windows has no FIFOs in a folder, but a name such as CON or NUL stands for
// a device in any folder: the open handle must be a disk file and its status a regular file.
#include "platform/RegularFile.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

OpenedFile OpenRegularFile(const char* path, bool binary) {
    OpenedFile opened;
    if (path == nullptr) {
        opened.error = ENOENT;
        return opened;
    }
#ifdef _WIN32
    errno = 0;
    std::FILE* file = std::fopen(path, binary ? "rb" : "r");
    if (file == nullptr) {
        opened.error = errno != 0 ? errno : ENOENT;
        return opened;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    struct _stat64 status {};
    if (::GetFileType(handle) != FILE_TYPE_DISK || _fstat64(_fileno(file), &status) != 0 ||
        (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        opened.notRegular = true;
        return opened;
    }
    opened.file = file;
#else
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        opened.error = errno;
        ::close(descriptor);
        return opened;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        opened.notRegular = true;
        return opened;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, binary ? "rb" : "r");
    if (file == nullptr) {
        opened.error = errno;
        ::close(descriptor);
        return opened;
    }
    opened.file = file;
#endif
    return opened;
}

void ReportNotRegularFile(const char* path) {
    std::fprintf(stderr, "%s: not a regular file\n", path ? path : "");
    std::fflush(stderr);
}

}  // namespace platform
