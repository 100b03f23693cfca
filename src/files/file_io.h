// Inside the data files: how a file is replaced on disk, and the reader over
// an open stream. Internal to src/files/ (and its tests, benchmark and fuzz
// target).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

// The steps of file work that can fail on a real disk or take real time.
// Tests swap in failing or counting ones; everything else leaves the
// system's own calls in place.
struct FileSteps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);  // the file, and afterwards its folder
    int (*rename)(const char* from, const char* to);
    FILE* (*openToRead)(const char* path);
    int (*now)();   // milliseconds, for the reader's polls of the pump
    int (*pump)();  // the kit's message pump: -1 once the window is gone
};
extern FileSteps fileSteps;

// Puts `bytes` at `path` (creating a missing folder first) through a
// temporary file beside it, so the file on disk is always the old contents
// or the new ones. A path that is a symbolic link stays one: the file it
// leads to is replaced, in that file's folder, with its permission bits.
// False, with errno set, when the old file is still in place.
bool ReplaceFile(const char* path, std::string_view bytes);

// Removes what a crash in the middle of ReplaceFile(path) can leave: our
// temporary files beside the file that `path` leads to, and nothing else.
void RemoveStaleTemporaries(const char* path);

// What a read of value lines came to.
struct ValuesRead {
    bool windowClosed = false;
    int error = 0;    // errno of a failed read; no target was touched
    int missing = 0;  // targets no whole value line with a digit reached; they keep their values
};

// Reads value lines from `file` into `targets`, polling the message pump at
// most once every 16 ms. On a closed window or a read error no target is
// touched.
ValuesRead ReadValuesFrom(FILE* file, std::span<int* const> targets);
