// The settings file data/init.txt: window size, colour depth, fullscreen choice, language.
#pragma once

#include <cstdio>

constexpr int SettingLineCapacity = 100;

// Reads data/init.txt into the display settings. Returns 1 when the start-up question is to
// be asked (the file is missing, cannot be read or is no regular file, which is named on
// standard error, or says M), 0 otherwise. Only the first 64 KiB of the file are read; a
// width or height below 1 becomes the default (800, 600).
int ReadSettings();

// Reads one line (fgets semantics, at most capacity - 1 characters) and splits it into key
// and value: newline and '/' end it, spaces and tabs are skipped everywhere, the first '='
// switches to the value and later ones are skipped. Returns 0 at the end of the file, with
// the line buffer emptied. key and value must hold capacity characters.
int ReadSettingLine(char* line, std::FILE* file, char* key, char* value, int capacity);
