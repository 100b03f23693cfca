// One copy per data folder: the lock file in the folder, held by flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "data_folder.h"
#include "files/files.h"

namespace {

struct FolderLockTest : DataFolderTest {
    FolderLockTest() { startKit = false; }
};

// What LockDataFolder answers in another process (exit status 0 Taken,
// 1 HeldElsewhere, 2 NoFolder, 3 Failed) while this one holds its lock.
int LockInAnotherProcess(const std::string& folder) {
    const pid_t child = fork();
    if (child == 0) {
        int error = 0;
        _exit(static_cast<int>(LockDataFolder(folder, error)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FolderLockTest, OneCopyPerFolderAndCopiesOnOtherFoldersRun) {
    int error = 0;
    ASSERT_EQ(LockDataFolder("one", error), FolderLock::Taken);
    EXPECT_TRUE(std::filesystem::is_regular_file("one/zelvane.lock"));
    EXPECT_EQ(LockInAnotherProcess("one"), static_cast<int>(FolderLock::HeldElsewhere));
    // The same folder by another name is the same folder.
    EXPECT_EQ(LockInAnotherProcess("./one/../one"), static_cast<int>(FolderLock::HeldElsewhere));
    EXPECT_EQ(LockInAnotherProcess("two"), static_cast<int>(FolderLock::Taken));

    // A lock of this process moves with it; the file left behind blocks no one.
    ASSERT_EQ(LockDataFolder("two", error), FolderLock::Taken);
    EXPECT_EQ(LockInAnotherProcess("one"), static_cast<int>(FolderLock::Taken));
    EXPECT_EQ(LockInAnotherProcess("two"), static_cast<int>(FolderLock::HeldElsewhere));
}

TEST_F(FolderLockTest, WhatStandsInTheWayIsTold) {
    int error = 0;
    WriteBytes("a-file", "x");
    EXPECT_EQ(LockDataFolder("a-file/data", error), FolderLock::NoFolder);
    EXPECT_NE(error, 0);
    // A link planted at the lock's name is not followed.
    std::filesystem::create_directory("planted");
    ASSERT_EQ(symlink("../elsewhere", "planted/zelvane.lock"), 0);
    EXPECT_EQ(LockDataFolder("planted", error), FolderLock::Failed);
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
    // A read-only folder is locked all the same (by the folder itself).
    if (geteuid() != 0) {
        std::filesystem::create_directory("read-only");
        std::filesystem::permissions("read-only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(LockDataFolder("read-only", error), FolderLock::Taken);
        EXPECT_EQ(LockInAnotherProcess("read-only"), static_cast<int>(FolderLock::HeldElsewhere));
        std::filesystem::permissions("read-only", std::filesystem::perms::owner_all);
    }
    ASSERT_EQ(LockDataFolder("data", error), FolderLock::Taken);
}

// A copy of an earlier version locks only the file zelvane.lock: it is held
// for the whole run too, and one such copy already there keeps this one out.
int FlockTheFileInAnotherProcess(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FolderLockTest, TheLockFileKeepsOutAndIsKeptOutByAnEarlierVersion) {
    int error = 0;
    ASSERT_EQ(LockDataFolder("one", error), FolderLock::Taken);
    EXPECT_EQ(FlockTheFileInAnotherProcess("one/zelvane.lock"), 1);
    EXPECT_EQ(LockInAnotherProcess("one"), static_cast<int>(FolderLock::HeldElsewhere));
    EXPECT_EQ(FlockTheFileInAnotherProcess("one/zelvane.lock"), 1);  // still held after that refusal

    // An earlier copy holding the file, this one comes second.
    std::filesystem::create_directory("two");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t older = fork();
    if (older == 0) {
        const int fd = open("two/zelvane.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
        char ready = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!write(fds[1], &ready, 1);
        pause();
        _exit(0);
    }
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    EXPECT_EQ(LockInAnotherProcess("two"), static_cast<int>(FolderLock::HeldElsewhere));
    kill(older, SIGKILL);
    waitpid(older, nullptr, 0);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(LockInAnotherProcess("two"), static_cast<int>(FolderLock::Taken));
}

// The lock is the folder itself: nothing done to a file in it lets a
// second copy in.
TEST_F(FolderLockTest, ADeletedOrReplacedLockFileLetsNoSecondCopyIn) {
    int error = 0;
    ASSERT_EQ(LockDataFolder("one", error), FolderLock::Taken);
    std::filesystem::remove("one/zelvane.lock");
    EXPECT_EQ(LockInAnotherProcess("one"), static_cast<int>(FolderLock::HeldElsewhere));
    WriteBytes("one/zelvane.lock", "another file");
    EXPECT_EQ(LockInAnotherProcess("one"), static_cast<int>(FolderLock::HeldElsewhere));
}

// A copy run by another user (root and the folder's owner, say) is refused,
// whoever started first: it never locks something else and runs.
TEST_F(FolderLockTest, ACopyOfAnotherUserIsRefusedToo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a copy as another user";
    // Open to everybody, so that the other user reaches the folder at all.
    std::filesystem::permissions(".", std::filesystem::perms::all);
    std::filesystem::create_directory("shared");
    std::filesystem::permissions("shared", std::filesystem::perms::all);
    int error = 0;
    ASSERT_EQ(LockDataFolder("shared", error), FolderLock::Taken);  // root's lock file, 0600
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(static_cast<int>(LockDataFolder("shared", error)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FolderLock::HeldElsewhere));

    // The other way round: the other user holds it, root is refused.
    ASSERT_EQ(LockDataFolder("two", error), FolderLock::Taken);  // root lets go of "shared"
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        const char taken = LockDataFolder("shared", error) == FolderLock::Taken ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        pause();
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(LockInAnotherProcess("shared"), static_cast<int>(FolderLock::HeldElsewhere));
    kill(holder, SIGKILL);
    waitpid(holder, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
