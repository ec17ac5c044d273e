// Screenshot file names: screen00.raw to screen98.raw in the working directory, the first free
// one taken, so that gaps left by deleted files are filled first.
#pragma once

#include <string>

constexpr int ScreenshotNameCount = 99;

// "screen" + the number with at least two digits + ".raw".
std::string ScreenshotFileName(int number);
// The lowest number whose file does not exist, or -1 when all are taken.
int FindFreeScreenshotNumber();
