// Writing the player's files without ever leaving a half-written one behind.
// A replace writes a temporary file beside the file, syncs it, renames it
// over the old one and syncs the folder; an append writes one whole line in
// one write and syncs it, or cuts the file back to where the line began.
//
// [SECTION] the steps and their defaults
// [SECTION] where the file really is
// [SECTION] temporary files
// [SECTION] ReplaceFile
// [SECTION] AppendToFile
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/kit.h"

// [SECTION] the steps and their defaults

namespace {

// The kind of a file that is there but is not a regular one, as an errno.
int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : NotARegularFile; }

// Non-blocking, so that a FIFO in the file's place cannot hold the open; the
// descriptor goes back to blocking once it is known to be a regular file.
int OpenRegular(const char* path, int flags, mode_t mode) {
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const int error = known ? NotRegularError(info.st_mode) : errno;
        close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FILE* OpenToRead(const char* path) {
    const int fd = OpenRegular(path, O_RDONLY, 0);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

int CreateNew(const char* path, mode_t mode) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Read and write: the append looks at the last byte before it writes.
int OpenToAppend(const char* path) { return OpenRegular(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW, 0644); }

void NothingMore(const char*) {}

}  // namespace

FileSteps fileSteps = {::write,   ::fsync,      ::rename,    OpenToRead, GetNowCount, ProcessMessage,
                       CreateNew, OpenToAppend, ::ftruncate, ::fsync,    NothingMore, ::unlink};

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const char* DescribeError(int error) {
    if (error == NotARegularFile) return "not a regular file: a FIFO, a device or a socket";
    if (error == LinkNotFollowed) return "a symbolic link, never written through";
    return std::strerror(error);
}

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
        const int fd = fileSteps.createNew(name.c_str(), mode);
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
    fileSteps.syncFolder(fd);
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

namespace {

// `target` is the file itself, a link already resolved where one is
// allowed; it is replaced in its own folder.
bool ReplaceAt(const std::string& target, bool makeFolder, std::string_view bytes) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code ignored;  // a folder that cannot be made shows up at open
    if (makeFolder && !folder.empty()) std::filesystem::create_directories(folder, ignored);

    // The new file gets the old one's permission bits, a read-only wallet
    // included; a file made anew gets what the umask leaves.
    struct stat old;
    const bool replacing = lstat(target.c_str(), &old) == 0;
    if (replacing && S_ISLNK(old.st_mode)) {
        errno = LinkNotFollowed;
        return false;
    }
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
    fileSteps.saved(target.c_str());
    return true;
}

}  // namespace

bool ReplaceFile(const char* path, std::string_view bytes) { return ReplaceAt(path, true, bytes); }

bool ReplaceFileThroughLink(const char* path, std::string_view bytes) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return ReplaceAt(path, true, bytes);
    std::string target;
    if (!LinkTarget(path, target)) return false;
    // Only to a file that is there: a link that leads nowhere makes nothing,
    // no file and no folder, wherever it points.
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = LinkNotFollowed;
        return false;
    }
    return ReplaceAt(target, false, bytes);
}

// [SECTION] AppendToFile

bool AppendToFile(const char* path, std::string_view firstLine, std::string_view line) {
    std::string target;
    if (!LinkTarget(path, target)) return false;
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code ignored;  // a folder that cannot be made shows up at open
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

    const int fd = fileSteps.openToAppend(target.c_str());
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return false;
    }
    std::string bytes;
    if (info.st_size == 0) {
        bytes = firstLine;
    } else {
        // A line cut short by a crash is left alone; the new one starts afresh.
        char last = '\n';
        // assign, not = "\n": GCC 12 warns falsely of an overlapping copy there in a Release build.
        if (pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') bytes.assign(1, '\n');
    }
    bytes += line;
    // One write for the whole line, so a reader never sees half of it but
    // after a crash; a short one is not continued but undone.
    ssize_t written;
    do {
        written = fileSteps.write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    int error = written < 0 ? errno : ENOSPC;
    bool complete = written == static_cast<ssize_t>(bytes.size());
    if (complete && fileSteps.sync(fd) != 0) {
        complete = false;
        error = errno;
    }
    if (!complete && written > 0) {
        // What did reach the file is taken away again. Should even that
        // fail, the reader skips the torn line and the next append starts on
        // a line of its own.
        int rc;
        do {
            rc = fileSteps.truncate(fd, info.st_size);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) fileSteps.sync(fd);
    }
    if (close(fd) != 0 && complete) {
        complete = false;
        error = errno;
    }
    if (!complete) {
        errno = error;
        return false;
    }
    fileSteps.saved(target.c_str());
    return true;
}
