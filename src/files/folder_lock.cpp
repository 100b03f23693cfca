// One copy of the game per data folder: a lock file inside the folder, held
// with flock for the whole run. The kernel drops the lock when the process
// ends however it ends, so a file left by a killed copy never blocks the
// next start; and the lock lives with the player's own files, where nobody
// else can plant or hold it. Copies on two different folders never meet.
//
// This file is the one place of the rule: a build without POSIX files (the
// browser's) gives LockDataFolder a body of its own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "files/file_io.h"
#include "files/files.h"

namespace {

int heldLock = -1;  // open for the whole run; closed only to lock another folder

}  // namespace

FolderLock LockDataFolder(const std::string& folder, int& error) {
    if (heldLock >= 0) close(heldLock);
    heldLock = -1;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made || !std::filesystem::is_directory(folder, made)) {
        error = made ? made.value() : ENOTDIR;
        return FolderLock::NoFolder;
    }
    const std::string path = (std::filesystem::path(folder) / LockFileName).string();
    // Only the player may open it, so nobody else can hold it; never through
    // a link, never a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // A folder where no file can be made (read-only) is locked itself.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return FolderLock::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) {
        error = NotARegularFile;
        close(fd);
        return FolderLock::Failed;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error = errno;
        close(fd);
        return error == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::Failed;
    }
    heldLock = fd;
    error = 0;
    return FolderLock::Taken;
}
