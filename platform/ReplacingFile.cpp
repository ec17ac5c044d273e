// POSIX (Linux, the browser's file system): lstat tells what the name stands for without
// opening it (a FIFO would hold the open), the temporary is created exclusively and rename
// puts it in place. Windows: the name is opened without access, as it stands (a link not
// followed), and must be a disk file that is no folder and no link; MoveFileEx replaces it.
#include "platform/ReplacingFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

constexpr int TemporaryNames = 100;

std::string TemporaryName(const std::string& path, int attempt) {
    std::string name = path + ".partial";
    if (attempt > 0) {
        name += '-';
        name += std::to_string(attempt + 1);
    }
    return name;
}

// What the name stands for now: true when it may be written (nothing there, or a regular file
// that may be written); false with the reason otherwise.
bool MayReplace(const std::string& path, std::string& why) {
#ifdef _WIN32
    const HANDLE handle = ::CreateFileA(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return true;  // nothing there, or not to be reached
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    const DWORD type = ::GetFileType(handle);
    ::CloseHandle(handle);
    if (known && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        why = "a symbolic link, which is not replaced";
        return false;
    }
    if (!known || type != FILE_TYPE_DISK ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = "not a regular file";
        return false;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        why = std::strerror(EACCES);
        return false;
    }
    return true;
#else
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return true;
        why = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        why = "a symbolic link, which is not replaced";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
        return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
#endif
}

// Creates the file for writing only when nothing exists under the name (errno EEXIST then).
std::FILE* CreateNew(const std::string& name) {
#ifdef _WIN32
    const int fd = ::_open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                           _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = ::_fdopen(fd, "wb");
    if (!file) ::_close(fd);
    return file;
#else
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) ::close(fd);
    return file;
#endif
}

// Renames from to the name to, replacing a file there; false, with errno set, on failure.
bool Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Open(const std::string& path, std::string& why) {
    Discard();
    if (path.empty()) {
        why = std::strerror(ENOENT);
        return false;
    }
    if (!MayReplace(path, why)) return false;
    for (int attempt = 0; attempt < TemporaryNames; ++attempt) {
        const std::string name = TemporaryName(path, attempt);
        errno = 0;
        file_ = CreateNew(name);
        if (file_ != nullptr) {
            path_ = path;
            temporary_ = name;
            error_ = 0;
            return true;
        }
        if (errno != EEXIST) {
            why = std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
    }
    why = "every temporary name beside it is taken";
    return false;
}

bool ReplacingFile::Write(const std::string& text, std::string& why) {
    if (file_ == nullptr) {
        why = std::strerror(EBADF);
        return false;
    }
    if (error_ == 0) {
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
            std::fflush(file_) != 0)
            error_ = errno != 0 ? errno : EIO;
    }
    if (error_ != 0) why = std::strerror(error_);
    return error_ == 0;
}

bool ReplacingFile::Commit(std::string& why) {
    if (file_ == nullptr || error_ != 0) {
        why = std::strerror(error_ != 0 ? error_ : EBADF);
        Discard();
        return false;
    }
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || !Replace(temporary_, path_)) {
        why = std::strerror(errno != 0 ? errno : EIO);
        std::remove(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::Discard() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

}  // namespace platform
