// A file the program writes for the user (the benchmark's rows), written under a temporary
// name beside its own and put in its place only when it is complete: nobody ever finds part of
// it under its name, and a write that fails, or an end before Commit, leaves the name as it was
// and no temporary behind. An existing regular file under the name is replaced; a name that
// stands for anything else (a symbolic link, a FIFO, a device, a folder) is refused before
// anything is written, so that nothing waits on it or writes through it.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // Discard, unless committed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Checks the name and creates the temporary beside it ("<path>.partial", or with a number
    // after it where that name is taken). False, with the reason: "not a regular file", "a
    // symbolic link, which is not replaced", or the system's for a failed check or creation
    // ("Permission denied").
    bool Open(const std::string& path, std::string& why);
    // Writes the text and flushes it. False, with the system's reason, at the first write that
    // fails (a full disk, a file size limit); every later call fails alike.
    bool Write(const std::string& text, std::string& why);
    // Closes the temporary and renames it to the name, replacing what is there. False, with
    // the reason, when the close or the rename fails; the temporary is then removed.
    bool Commit(std::string& why);
    // Closes and removes the temporary; the name stays as it was.
    void Discard();

    const std::string& temporaryPath() const { return temporary_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;
    int error_ = 0;  // errno of the first failed write
};

}  // namespace platform
