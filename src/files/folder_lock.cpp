// One copy of the game per data folder: the folder itself, opened as a
// folder, held with flock for the whole run. The kernel drops the lock when
// the process ends however it ends, so a killed copy never blocks the next
// start; and no file inside can be deleted or replaced to let a second copy
// in, since the lock is on the folder and not on a name in it. Copies on two
// different folders never meet.
//
// The file zelvane.lock in the folder is locked as well, for copies of
// earlier versions that know only that one; one that cannot be opened (made
// by another user, a read-only folder) is passed over, as the folder's lock
// alone keeps every copy of this version out.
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

int heldFolder = -1;  // both open for the whole run; closed only to lock another folder
int heldFile = -1;

void LetGo() {
    if (heldFolder >= 0) close(heldFolder);
    if (heldFile >= 0) close(heldFile);
    heldFolder = heldFile = -1;
}

// flock without waiting: 0, or the errno of the failure.
int TryLock(int fd) {
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

FolderLock Refused(int fd, int failure, int& error) {
    error = failure;
    close(fd);
    LetGo();
    return failure == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::Failed;
}

}  // namespace

FolderLock LockDataFolder(const std::string& folder, int& error) {
    LetGo();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made || !std::filesystem::is_directory(folder, made)) {
        error = made ? made.value() : ENOTDIR;
        return FolderLock::NoFolder;
    }
    // The folder itself: whoever runs the copy locks this folder or nothing.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = errno;
        return FolderLock::Failed;
    }
    if (const int failure = TryLock(folderFd); failure != 0) return Refused(folderFd, failure, error);
    heldFolder = folderFd;

    const std::string path = (std::filesystem::path(folder) / LockFileName).string();
    // Never through a link, never a FIFO: what is planted there is refused.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        error = 0;
        return FolderLock::Taken;
    }
    if (fd < 0) {
        error = errno;
        LetGo();
        return FolderLock::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Refused(fd, NotARegularFile, error);
    if (const int failure = TryLock(fd); failure != 0) return Refused(fd, failure, error);
    heldFile = fd;
    error = 0;
    return FolderLock::Taken;
}
