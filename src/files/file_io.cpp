// Replacing a data file without ever leaving a half-written one behind:
// write a temporary file beside it, sync it, rename it over the old one,
// sync the folder.
//
// [SECTION] the steps and their defaults
// [SECTION] where the file really is
// [SECTION] temporary files
// [SECTION] ReplaceFile
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "kit/kit.h"

// [SECTION] the steps and their defaults

namespace {

FILE* OpenToRead(const char* path) { return fopen(path, "rb"); }

}  // namespace

FileSteps fileSteps = {::write, ::fsync, ::rename, OpenToRead, GetNowCount, ProcessMessage};

namespace {

// [SECTION] where the file really is

constexpr int LinkHops = 40;  // as many as the system itself follows

// The file that `path` leads to through any chain of symbolic links; the
// path itself when it is no link or not there at all. False (ELOOP) for a
// chain that never ends.
bool LinkTarget(const std::string& path, std::string& target) {
    std::filesystem::path current = path;
    for (int hop = 0; hop < LinkHops; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current.string();
            return true;
        }
        std::error_code failed;
        std::filesystem::path next = std::filesystem::read_symlink(current, failed);
        if (failed) {
            errno = failed.value();
            return false;
        }
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    errno = ELOOP;
    return false;
}

// [SECTION] temporary files

// "<name>.tmp-<process>-<attempt>": unique among running copies, and a name
// no person gives a file, so that one left by a crash can be told for ours.
constexpr std::string_view TemporaryMark = ".tmp-";
constexpr int TemporaryAttempts = 100;

std::string TemporaryName(const std::string& target, int attempt) {
    return target + std::string(TemporaryMark) + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// True for a name TemporaryName gives `base`.
bool TemporaryOf(std::string_view name, std::string_view base) {
    if (name.size() <= base.size() + TemporaryMark.size() || name.substr(0, base.size()) != base) return false;
    name.remove_prefix(base.size());
    if (name.substr(0, TemporaryMark.size()) != TemporaryMark) return false;
    name.remove_prefix(TemporaryMark.size());
    const size_t dash = name.find('-');
    return dash != std::string_view::npos && Digits(name.substr(0, dash)) && Digits(name.substr(dash + 1));
}

// A new temporary file beside `target`, never one that is there already,
// never through a link planted at its name. -1 with errno set on failure.
int CreateTemporary(const std::string& target, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        name = TemporaryName(target, attempt);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || (errno != EEXIST && errno != ELOOP)) return fd;
    }
    errno = EEXIST;
    return -1;
}

// True when every byte went out; short writes and interruptions go on.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = fileSteps.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = ENOSPC;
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

namespace {

void RemoveTemporariesOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string base = file.filename().string();
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (!TemporaryOf(entry.path().filename().string(), base)) continue;
        // Only a plain file: a link or folder of that name is somebody else's.
        struct stat info;
        if (lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(entry.path().c_str());
    }
}

}  // namespace

// Beside the path itself, too: it may have become a link since the crash.
void RemoveStaleTemporaries(const char* path) {
    RemoveTemporariesOf(path);
    std::string target;
    if (LinkTarget(path, target) && target != path) RemoveTemporariesOf(target);
}

// [SECTION] ReplaceFile

bool ReplaceFile(const char* path, std::string_view bytes) {
    std::string target;
    if (!LinkTarget(path, target)) return false;
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code ignored;  // a folder that cannot be made shows up at open
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

    // The new file gets the old one's permission bits, a read-only wallet
    // included; a file made anew gets what the umask leaves.
    struct stat old;
    const bool replacing = stat(target.c_str(), &old) == 0;
    std::string temporary;
    const int fd = CreateTemporary(target, replacing ? S_IRUSR | S_IWUSR : 0666, temporary);
    if (fd < 0) return false;
    // A disk that keeps no permissions refuses the change; the save goes on.
    if (replacing) (void)fchmod(fd, old.st_mode & 0777);
    bool complete = WriteAll(fd, bytes) && fileSteps.sync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && complete) {
        complete = false;
        error = errno;
    }
    if (complete && fileSteps.rename(temporary.c_str(), target.c_str()) != 0) {
        complete = false;
        error = errno;
    }
    if (!complete) {
        unlink(temporary.c_str());
        errno = error;
        return false;
    }
    SyncFolder(folder);
    return true;
}
