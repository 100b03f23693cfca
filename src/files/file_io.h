// How the player's files are written on disk, and the reader over an open
// stream. Every write of a player's file (the wallet's replace, the book's
// append, any other file kept in the data folder) goes through ReplaceFile or
// AppendToFile, and through them through the steps of `fileSteps`, so that a
// test can count each step and make any of them fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"

// The steps of file work that can fail on a real disk or take real time.
// Tests swap in failing or counting ones; everything else leaves the
// system's own calls in place.
struct FileSteps {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*sync)(int fd);  // a file's contents
    int (*rename)(const char* from, const char* to);
    // A regular file opened to read; nullptr with errno set otherwise (a
    // folder, a FIFO or a device is refused at open, never read).
    FILE* (*openToRead)(const char* path);
    int (*now)();   // milliseconds, for the reader's polls
    int (*pump)();  // polled while a long file is read: -1 once the window is gone
    // The exclusive create of a new temporary file: never one that is there
    // already, never through a link at its name. -1 with errno set.
    int (*createNew)(const char* path, mode_t mode);
    // A regular file opened to append to (made when missing, never through a
    // link, never a FIFO or device); -1 with errno set.
    int (*openToAppend)(const char* path);
    int (*truncate)(int fd, off_t size);  // an append cut back
    int (*syncFolder)(int fd);            // a folder, after a rename in it
    // Called with the file's real path after every completed replace or
    // append, once its bytes are synced (and after the removal of a
    // finished pending save). Nothing more to do on a desktop; a build whose
    // storage needs flushing (a browser's) does it here.
    void (*saved)(const char* path);
    // A file removed for good: a settled machine's kept file, a finished
    // journal. -1 with errno set.
    int (*remove)(const char* path);
};
extern FileSteps fileSteps;

// The errno that the file steps give a path that is there but is no regular
// file (a FIFO, a device, a socket); a folder gives EISDIR.
constexpr int NotARegularFile = 0x7A10;
// The errno of a write refused because a symbolic link stands at the name of
// a file that is never written through one.
constexpr int LinkNotFollowed = 0x7A11;
// strerror, and the words for NotARegularFile and LinkNotFollowed.
const char* DescribeError(int error);

// CRC-32 (the common one, of zip and PNG), as the heads of the journal and
// the kept machine carry it.
uint32_t Crc32(std::string_view bytes);

// Files of value lines (the kept machine, the floor): a version line, the
// length and CRC-32 of the rest, then one "name values" line per field
// (ASCII, CR LF).
void AppendValueLine(std::string& body, std::string_view name, const std::vector<long long>& values);
// The whole file: the version line and the head before `body`.
std::string SealValueLines(const char* versionLine, const std::string& body);
using ValueLines = std::map<std::string, std::vector<long long>, std::less<>>;
enum class ValueLinesProblem { None, NotOfThisVersion, CutShort, Checksum, NotAValue, GivenTwice };
// Every field of a file of `versionLine`, by name; with `refuseTwice` a
// field given twice is a problem, otherwise the last one counts.
ValueLinesProblem ReadValueLines(std::string_view bytes, const char* versionLine, bool refuseTwice, ValueLines& fields);
// A field's values when it holds `count` of them (`exact`) or at most that many; else null.
const std::vector<long long>* ValuesOf(const ValueLines& fields, std::string_view name, size_t count, bool exact);

// Puts `bytes` at `path` (creating a missing folder first) through a
// temporary file beside it, so the file on disk is always the old contents
// or the new ones: exclusive create of the temporary file, write, sync of
// the file, rename over the old one, sync of the folder. The new file gets
// the old one's permission bits. A symbolic link at `path` is never written
// through: it is refused (LinkNotFollowed) and left as it is. False, with
// errno set, when the old file is still in place.
bool ReplaceFile(const char* path, std::string_view bytes);
// The same for the one replaced file that may be a link the player made (the
// wallet): a path that is a symbolic link to a regular file stays one, and
// that file is replaced in its own folder. A link that leads nowhere, or to
// anything but a regular file, is refused (LinkNotFollowed).
bool ReplaceFileThroughLink(const char* path, std::string_view bytes);

// Adds `line` (which ends with its line end) at the end of the file at
// `path`, in one write followed by a sync. A file made anew, or empty, gets
// `firstLine` before it (a header; may be empty); a file whose last line was
// cut short gets a line end first, so the new line stands on its own. A path
// that is a symbolic link stays one and the file it leads to gets the line.
// False, with errno set, when the line could not be written whole: the file
// is then cut back to the size it had before, so it never keeps part of it.
bool AppendToFile(const char* path, std::string_view firstLine, std::string_view line);

// Removes what a crash in the middle of ReplaceFile(path) can leave: our
// temporary files beside the file that `path` leads to, and nothing else.
void RemoveStaleTemporaries(const char* path);

// What a read of value lines came to.
struct ValuesRead {
    Window window = Window::Open;  // Gone: the poll said so, and the read stopped
    int error = 0;    // errno of a failed read; no target was touched
    int missing = 0;  // targets no whole value line with a digit reached; they keep their values
    uint32_t missingMask = 0;  // bit n: target n (of the first 32) is among the missing
};

// Reads value lines from `file` into `targets`, polling the message pump at
// most once every 16 ms (never without a poll). On a closed window or a read
// error no target is touched.
//
// With `labels` (target n's label line as the file holds it, Shift-JIS), a
// file whose lines have moved is read by its labels: a target whose label
// line stands elsewhere takes the value line right after it; one whose label
// is nowhere takes its line by number unless that line or the label line
// above it is another's label. No label line is ever taken for a value (its
// digits belong to the label). A file whose labels stand where they belong, or that holds
// none of them, reads by line number exactly as without labels.
ValuesRead ReadValuesFrom(FILE* file, std::span<int* const> targets, FilePoll poll = GamePoll,
                          std::span<const std::string> labels = {});
