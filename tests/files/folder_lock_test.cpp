// One copy per data folder: the lock file in the folder, held by flock.
#include <sys/wait.h>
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

}  // namespace
