// Replacing a data file without ever leaving a half-written one behind:
// write a temporary file beside it, sync it, rename it over the old one,
// sync the folder.
#include "files/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

FileSteps fileSteps = {::write, ::fsync, ::rename};

namespace {

// True when every byte went out; short writes and interruptions go on.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = fileSteps.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself survive a power failure. The new file is in place
// whatever this reports, so the result is not used.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fileSteps.sync(fd);
    close(fd);
}

}  // namespace

bool ReplaceFile(const char* path, std::string_view bytes) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;  // a folder that cannot be made shows up at open
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

    // One copy of the program runs at a time, so a fixed name cannot clash;
    // one left by a crash is simply overwritten.
    std::string temporary = std::string(path) + ".tmp";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool complete = WriteAll(fd, bytes) && fileSteps.sync(fd) == 0;
    complete = close(fd) == 0 && complete;
    if (!complete || fileSteps.rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}
