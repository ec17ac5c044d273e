// Screenshot file names: screen00.raw to screen98.raw in the working directory, each with a
// PNG of the same pixels beside it under the same number (screen00.png, ...). The first number
// whose two names are both free is taken, so that gaps left by deleted files are filled first.
#pragma once

#include <cstdio>
#include <string>

constexpr int ScreenshotNameCount = 99;

enum class ScreenshotFormat { Raw, Png };

// "screen" + the number with at least two digits + ".raw" (or ".png").
std::string ScreenshotFileName(int number, ScreenshotFormat format = ScreenshotFormat::Raw);
// The lowest number neither of whose files exists, or -1 when all are taken.
int FindFreeScreenshotNumber();

// The two files of one screenshot, open for writing; the caller closes them.
struct ScreenshotFiles {
    std::FILE* raw = nullptr;
    std::FILE* png = nullptr;
    std::string rawName;
    std::string pngName;
};
// Creates the two files of the first number from `first` on whose names do not exist,
// exclusively (nothing existing is ever opened or truncated, a link of any kind counts as
// taken). A number one of whose names was taken since the search is skipped to the next, and
// nothing of it is left. False when creation fails: `failed` is then the name that failed,
// errno says why, or `failed` is empty when no number was left; no file is left behind.
bool CreateScreenshotFiles(int first, ScreenshotFiles& files, std::string& failed);
