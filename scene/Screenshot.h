// Screenshot file names: screen00.raw to screen98.raw in the working directory, the first free
// one taken, so that gaps left by deleted files are filled first.
#pragma once

#include <cstdio>
#include <string>

constexpr int ScreenshotNameCount = 99;

// "screen" + the number with at least two digits + ".raw".
std::string ScreenshotFileName(int number);
// The lowest number whose file does not exist, or -1 when all are taken.
int FindFreeScreenshotNumber();
// Creates the file of the first name from number `first` on that does not exist, exclusively
// (nothing existing is ever opened or truncated, a link of any kind counts as taken), and
// puts its name in `name`. A name taken since the search is skipped to the next. Null when
// creation fails: `name` is then the name that failed, errno says why, or `name` is empty
// when no name was left.
std::FILE* CreateScreenshotFile(int first, std::string& name);
