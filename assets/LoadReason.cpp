/*
 * Words a failed open in both languages; the regular-file test comes first, ahead of the system's
 * error.
 */
#include "assets/LoadReason.h"

#include <cstring>

namespace {

// Split because the "a" would otherwise extend the hex escape.
constexpr const char* NotRegularSlovak = "Nie je to oby\xe8" "ajn\xfd s\xfa" "bor.";

}  // namespace

LoadReason OpenFailureReason(const platform::OpenedFile& opened, const char* slovak) {
    if (opened.notRegular) return {"it is not a regular file.", NotRegularSlovak};
    const char* system = opened.error != 0 ? std::strerror(opened.error) : "unknown error";
    return {std::string("the file cannot be opened (") + system + ").", slovak ? slovak : ""};
}
