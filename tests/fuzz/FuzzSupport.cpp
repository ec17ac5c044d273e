/*
 * Puts fuzz inputs on disk for readers that open files by path, and answers message boxes without
 * a person. The first call that needs the folder creates it, and later calls share it until the
 * process exits normally. Failing to create the folder or write an input aborts, so a run can't go
 * on without its input in place.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Platform.h"

namespace fuzz_support {

void SilenceMessages() {
    platform::SetMessageHandler([](const platform::MessageRequest& request) {
        return request.buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                                  : platform::MessageAnswer::Ok;
    });
}

namespace {

// Under VARONEL_FUZZ_SCRATCH when it is set (scripts/fuzz.sh removes that folder at the end,
// also after workers that never ran their exit handlers), else under /dev/shm.
std::string MakeScratchFolder() {
    const char* base = std::getenv("VARONEL_FUZZ_SCRATCH");
    if (base == nullptr) base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // mkdtemp fills in the six X characters in place, so after the call pattern holds the real
    // folder name.
    std::string pattern = std::string(base) + "/varonel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

struct Scratch {
    std::string path = MakeScratchFolder();
    ~Scratch() {
        // The error_code overload reports failure without throwing, which would end the process
        // from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& ScratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

std::string WriteInput(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + "/" + relative;
    const std::size_t slash = relative.find('/');
    // The result is ignored because the subfolder already exists from the second input on; a real
    // failure shows up in fopen.
    if (slash != std::string::npos) mkdir((ScratchFolder() + "/" + relative.substr(0, slash)).c_str(), 0700);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fclose(file);
    return path;
}

std::uint32_t TouchEnds(const std::uint8_t* bytes, std::size_t size) {
    return size == 0 ? 0 : bytes[0] + bytes[size - 1];
}

}  // namespace fuzz_support
