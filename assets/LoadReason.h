// Why a data file could not be used, in both of the program's languages. The readers (BMP,
// JPEG) find the reason and show nothing; the loader that asked shows one box that names
// the file, gives the reason in the language chosen at the time and says what to do. So a
// broken file is told once, by whoever knows both the file and the remedy.
#pragma once

#include <string>

#include "platform/RegularFile.h"
#include "state/Globals.h"

struct LoadReason {
    std::string english;  // a plain sentence, starting in lower case: "the file is empty."
    // Windows-1250. Empty where the Slovak texts give no reason beyond their headline.
    std::string slovak;

    const std::string& In(TextLanguage language) const {
        return language == TextLanguage::English ? english : slovak;
    }
};

// Writes reason to why, when there is a why.
inline void GiveReason(LoadReason* why, LoadReason reason) {
    if (why) *why = std::move(reason);
}

// Why opening a data file failed: the name is no regular file, or the system's reason.
// slovak is what the Slovak texts say for a file that cannot be opened (may be empty).
LoadReason OpenFailureReason(const platform::OpenedFile& opened, const char* slovak);
