#include "app/Settings.h"

#include <cstdlib>
#include <cstring>

#include "platform/RegularFile.h"
#include "state/Globals.h"

namespace {

// The settings file holds a few short lines; what lies beyond this is not read.
constexpr long MaxSettingsBytes = 64 * 1024;

// atoi's reading (optional sign, the digits that follow, 0 without digits), with values
// beyond the int range held at its ends instead of overflowing.
int ReadInteger(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > 2147483647LL) return 2147483647;
    if (value < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

int ReadSettingLine(char* line, std::FILE* file, char* key, char* value, int capacity) {
    if (std::fgets(line, capacity, file) == nullptr) {
        line[0] = '\0';
        return 0;
    }
    char* target = key;
    int length = 0;
    key[0] = value[0] = '\0';
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '/') break;
        if (*c == ' ' || *c == '\t') continue;
        if (*c == '=') {
            if (target == key) {
                key[length] = '\0';
                target = value;
                length = 0;
            }
            continue;
        }
        target[length++] = *c;  // at most capacity - 1 characters reach either buffer
    }
    target[length] = '\0';
    return 1;
}

int ReadSettings() {
    const char* const path = "data/init.txt";
    const platform::OpenedFile opened = platform::OpenRegularFile(path, true);
    if (opened.notRegular) platform::ReportNotRegularFile(path);
    std::FILE* file = opened.file;
    if (file == nullptr) return 1;

    int askFullscreen = 0;
    char line[SettingLineCapacity];
    char key[SettingLineCapacity];
    char value[SettingLineCapacity];
    bool readAny = false;
    // Each line is read in pieces of at most capacity - 1 bytes; the last piece before the
    // bound is cut there, as though the file ended.
    for (long position = 0; position < MaxSettingsBytes; position = std::ftell(file)) {
        if (position < 0) break;
        const long left = MaxSettingsBytes - position;
        const int capacity = left < SettingLineCapacity - 1 ? static_cast<int>(left) + 1
                                                            : SettingLineCapacity;
        if (!ReadSettingLine(line, file, key, value, capacity)) break;
        readAny = true;
        for (char* c = key; *c; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');

        if (std::strcmp(key, "width") == 0) {
            screenWidth = ReadInteger(value);
        } else if (std::strcmp(key, "height") == 0) {
            screenHeight = ReadInteger(value);
        } else if (std::strcmp(key, "colorbit") == 0) {
            colorBits = ReadInteger(value);
        } else if (std::strcmp(key, "fullscreen") == 0) {
            switch (value[0]) {
                case 'A': case 'a': case 'Y': case 'y': fullscreen = 1; break;
                case 'N': case 'n': fullscreen = 0; break;
                case 'M': case 'm': askFullscreen = 1; break;
                default: break;
            }
        } else if (std::strcmp(key, "language") == 0) {
            const int language = ReadInteger(value);
            if (language == 0) englishText = TextLanguage::English;
            else if (language == 1) englishText = TextLanguage::Slovak;
        }
    }
    // A file that opens but gives nothing but a read error (a directory) cannot be read, which
    // means the same as a missing one.
    const bool unreadable = !readAny && std::ferror(file);
    std::fclose(file);
    if (unreadable) return 1;

    // A size below 1 is no size: the default, as for 0.
    if (screenWidth < 1) screenWidth = 800;
    if (screenHeight < 1) screenHeight = 600;
    if (colorBits == 0) colorBits = 16;
    return askFullscreen;
}
