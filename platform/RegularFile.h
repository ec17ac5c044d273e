// Opening the data files the program reads (settings, models, pictures): without waiting on
// what the name stands for, and only when it is a regular file. A FIFO would hold the open
// until a writer comes, a device such as /dev/zero would never end, a folder holds no data:
// all of them are refused as unreadable.
#pragma once

#include <cstdio>

namespace platform {

struct OpenedFile {
    std::FILE* file = nullptr;  // the open stream, reading from the start; null on failure
    bool notRegular = false;    // set when the name exists but is no regular file
    int error = 0;              // errno of a failed open (0 when notRegular)
};

// Opens path for reading, in binary mode or text mode. The stream belongs to the caller.
OpenedFile OpenRegularFile(const char* path, bool binary);

// The line a reader writes to standard error for a name that is no regular file:
// "<path>: not a regular file".
void ReportNotRegularFile(const char* path);

}  // namespace platform
