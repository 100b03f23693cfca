// The game's log in the data folder: every line the game says on stderr goes
// there too, so that a game started from the desktop's menu, which has no
// terminal, keeps its reasons where the player can find them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "files/files.h"

#ifndef __EMSCRIPTEN__

namespace {

std::string logPath;
int logFd = -1;
bool logTried = false;
FILE* originalStderr = nullptr;
bool lineStart = true;

// A log grown past this is started afresh at the next run.
constexpr off_t LogLimit = 1 << 20;

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done <= 0) return;
        data += done;
        size -= static_cast<size_t>(done);
    }
}

// Each line in the log starts with the local time it was said.
// Opened at its first line, so that a run with nothing to say leaves no log.
void OpenLog() {
    logTried = true;
    struct stat info {};
    const bool tooLong = stat(logPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > LogLimit;
    const int fd =
        open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | (tooLong ? O_TRUNC : 0), 0600);
    if (fd < 0) return;  // a read-only folder: the terminal alone
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    logFd = fd;
}

ssize_t WriteBoth(void*, const char* data, size_t size) {
    WriteAll(STDERR_FILENO, data, size);
    if (!logTried) OpenLog();
    if (logFd < 0) return static_cast<ssize_t>(size);
    for (size_t i = 0; i < size;) {
        if (lineStart) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            char stamp[32] = "";
            if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S ", &local);
            WriteAll(logFd, stamp, std::char_traits<char>::length(stamp));
            lineStart = false;
        }
        size_t end = i;
        while (end < size && data[end] != '\n') ++end;
        if (end < size) ++end;
        WriteAll(logFd, data + i, end - i);
        lineStart = data[end - 1] == '\n';
        i = end;
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

bool StartLogFile(const std::string& folder) {
    logPath = folder + "/" + LogFileName;
    logTried = false;
    if (logFd >= 0) close(logFd);
    logFd = -1;
    if (originalStderr == nullptr) {
        cookie_io_functions_t both{};
        both.write = WriteBoth;
        FILE* stream = fopencookie(nullptr, "w", both);
        if (stream == nullptr) return false;
        setvbuf(stream, nullptr, _IOLBF, 0);
        originalStderr = stderr;
        stderr = stream;
    }
    return true;
}

#else

// The page has its own console and no folder a player can open.
bool StartLogFile(const std::string&) { return false; }

#endif
