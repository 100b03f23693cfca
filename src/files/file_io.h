// Inside the data files: how a file is replaced on disk, and the reader over
// an open stream. Internal to src/files/ (and its tests and fuzz target).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

// The steps of replacing a file that can fail on a real disk. Tests swap in
// failing ones; everything else leaves the system's own calls in place.
struct FileSteps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);  // the file, and afterwards its folder
    int (*rename)(const char* from, const char* to);
};
extern FileSteps fileSteps;

// Puts `bytes` at `path` (creating a missing folder first) through a
// temporary file beside it, so the file on disk is always the old contents
// or the new ones. False when the old file is still in place.
bool ReplaceFile(const char* path, std::string_view bytes);

// Reads value lines from `file` into `targets`, polling the message pump
// after every line. True when the window was closed.
bool ReadValuesFrom(FILE* file, std::span<int* const> targets);
