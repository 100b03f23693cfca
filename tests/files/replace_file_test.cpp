// Replacing a file on disk: the temporary file beside it, links, permission
// bits, and what a crashed run leaves behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_folder.h"
#include "files/files.h"
#include "record/record.h"

namespace {

using ReplaceFileTest = DataFolderTest;

namespace fs = std::filesystem;

// The name the first temporary file of this process gets beside `path`.
std::string FirstTemporary(const std::string& path) { return path + ".tmp-" + std::to_string(getpid()) + "-0"; }

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every rename of the last save, from and to.
std::vector<std::pair<std::string, std::string>> renames;

TEST_F(ReplaceFileTest, LinkPlantedAtTheTemporaryNameIsNeitherFollowedNorRemoved) {
    WriteBytes("victim.txt", "keep me");
    fs::create_directory("data");
    ASSERT_EQ(symlink("../victim.txt", FirstTemporary("data/money.txt").c_str()), 0);
    // A dangling one too: following it would make a file where it points.
    ASSERT_EQ(symlink("../made.txt", (FirstTemporary("data/money.txt") + "x").c_str()), 0);
    ASSERT_TRUE(ReplaceFile("data/money.txt", "new"));

    EXPECT_EQ(ReadBytes("victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists("made.txt"));
    EXPECT_EQ(ReadBytes("data/money.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(FirstTemporary("data/money.txt")));
    EXPECT_EQ(Names("data").size(), 3u);  // the file and the two links, nothing more
}

TEST_F(ReplaceFileTest, LinkedFileStaysALinkAndItsTargetIsReplacedInItsOwnFolder) {
    WriteBytes("elsewhere/deeper/wallet.txt", "old");
    fs::create_directory("data");
    fs::create_directory("elsewhere/links");
    // A chain: data/money.txt -> elsewhere/links/hop -> elsewhere/deeper/wallet.txt
    ASSERT_EQ(symlink("../elsewhere/links/hop", "data/money.txt"), 0);
    ASSERT_EQ(symlink("../deeper/wallet.txt", "elsewhere/links/hop"), 0);
    renames.clear();
    fileSteps.rename = [](const char* from, const char* to) {
        renames.emplace_back(from, to);
        return ::rename(from, to);
    };

    ASSERT_TRUE(ReplaceFileThroughLink("data/money.txt", "new"));
    EXPECT_TRUE(fs::is_symlink("data/money.txt"));
    EXPECT_TRUE(fs::is_symlink("elsewhere/links/hop"));
    EXPECT_EQ(ReadBytes("elsewhere/deeper/wallet.txt"), "new");
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_TRUE(fs::equivalent(fs::path(renames[0].first).parent_path(), "elsewhere/deeper"));
    EXPECT_TRUE(fs::equivalent(renames[0].second, "elsewhere/deeper/wallet.txt"));
    EXPECT_EQ(Names("data"), std::vector<std::string>{"money.txt"});
    EXPECT_EQ(Names("elsewhere/deeper"), std::vector<std::string>{"wallet.txt"});

    // A link whose file is missing makes nothing where it points, no file
    // and no folder, and stays as it is.
    ASSERT_EQ(symlink("../fresh/deeper/wallet.txt", "data/money.txt.link"), 0);
    EXPECT_FALSE(ReplaceFileThroughLink("data/money.txt.link", "made"));
    EXPECT_EQ(errno, LinkNotFollowed);
    EXPECT_FALSE(fs::exists(fs::symlink_status("fresh")));
    EXPECT_TRUE(fs::is_symlink("data/money.txt.link"));
}

// Every other file is never written through a link found at its name: the
// link is refused and left, and nothing changes where it points. A device
// node stays a device node, a file elsewhere keeps its bytes, a missing
// folder is not made.
TEST_F(ReplaceFileTest, ALinkAtTheNameOfAnyOtherReplacedFileIsRefused) {
    WriteBytes("victim.txt", "keep me");
    ASSERT_EQ(mkfifo("a-fifo", 0600), 0);  // stands for a device node: never to become a file
    fs::create_directory("data");
    struct Case {
        const char* name;
        const char* pointsTo;
    };
    for (const Case& c : {Case{"money.txt.pending", "../victim.txt"}, Case{"settings.txt", "../victim.txt"},
                          Case{"money.txt.bak", "../a-fifo"}, Case{"settei1.txt", "../missing/folder/file"},
                          Case{"lamp1.png", "../victim.txt"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("data/") + c.name;
        ASSERT_EQ(symlink(c.pointsTo, path.c_str()), 0);
        errno = 0;
        EXPECT_FALSE(ReplaceFile(path.c_str(), "new"));
        EXPECT_EQ(errno, LinkNotFollowed);
        EXPECT_STREQ(DescribeError(errno), "a symbolic link, never written through");
        EXPECT_TRUE(fs::is_symlink(path));
    }
    EXPECT_EQ(ReadBytes("victim.txt"), "keep me");
    EXPECT_TRUE(fs::is_fifo("a-fifo"));
    EXPECT_FALSE(fs::exists("missing"));
    EXPECT_EQ(Names("data").size(), 5u);  // the links alone: no temporary file left
    // The wallet, as a link the player may make, is written through, only to
    // a regular file: never to a device.
    ASSERT_EQ(symlink("../a-fifo", "data/money.txt"), 0);
    EXPECT_FALSE(ReplaceFileThroughLink("data/money.txt", "new"));
    EXPECT_TRUE(fs::is_fifo("a-fifo"));
}

TEST_F(ReplaceFileTest, ReplacedFileKeepsItsPermissionBits) {
    for (const fs::perms perms : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        SCOPED_TRACE(static_cast<int>(perms));
        WriteBytes("data/money.txt", "old");
        fs::permissions("data/money.txt", perms);
        ASSERT_TRUE(ReplaceFile("data/money.txt", "new"));
        EXPECT_EQ(ReadBytes("data/money.txt"), "new");
        EXPECT_EQ(fs::status("data/money.txt").permissions(), perms);
        fs::permissions("data/money.txt", fs::perms::owner_all);
        fs::remove("data/money.txt");
    }
}

// The wallet through the whole game: read, saved, read again, all through
// the link and with its read-only bits.
TEST_F(ReplaceFileTest, LinkedReadOnlyWalletIsReadAndSavedThroughTheLink) {
    WriteBytes("home/wallet.txt", "L\r\n12\r\nL\r\n0\r\nL\r\n50\r\nL\r\n55\r\nL\r\n2\r\nL\r\n3\r\nL\r\n40\r\nL\r\n0\r\nL\r\n0\r\n");
    fs::permissions("home/wallet.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory("data");
    ASSERT_EQ(symlink("../home/wallet.txt", "data/money.txt"), 0);

    ASSERT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.funds, 12);
    EXPECT_EQ(hall.wallet.exchangeRate, 55);
    hall.wallet.funds = 13;
    ASSERT_FALSE(WriteWallet());
    EXPECT_FALSE(hall.files.walletSaveFailed);
    EXPECT_TRUE(fs::is_symlink("data/money.txt"));
    EXPECT_EQ(fs::status("home/wallet.txt").permissions(), fs::perms::owner_read | fs::perms::group_read);
    hall.wallet = Wallet{};
    ASSERT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.funds, 13);
    EXPECT_EQ(hall.wallet.exchangeRate, 55);
    EXPECT_EQ(Names("home"), std::vector<std::string>{"wallet.txt"});
}

// The first read of a run clears what a crash in the middle of a save left:
// plain files of our temporary name beside the hall's files, nothing else.
TEST_F(ReplaceFileTest, StaleTemporaryFilesOfOursAreRemovedAtTheFirstRead) {
    const std::vector<std::string> ours = {"money.txt.tmp-123-0", "settei_dai2.txt.tmp-9-14",
                                           "money.txt.bak.tmp-1-1"};
    const std::vector<std::string> kept = {"money.txt.tmp-abc",   "money.txt.tmp-12-",  "notes.txt.tmp-1-0",
                                           "money.txt.tmp-1-0-1", "xmoney.txt.tmp-1-0", "money.txt.tmp-77-7"};
    for (const std::string& name : ours) WriteBytes("data/" + name, "half");
    for (const std::string& name : kept) WriteBytes("data/" + name, "somebody's");
    fs::remove("data/money.txt.tmp-77-7");
    ASSERT_EQ(symlink("../somewhere", "data/money.txt.tmp-77-7"), 0);  // a link of our name is not ours
    fs::create_directory("data/money.txt.tmp-5-5");                    // nor a folder
    // Beside the file a linked wallet leads to, too.
    std::string wallet;
    for (int i = 0; i < 9; ++i) wallet += "L\r\n1\r\n";
    WriteBytes("home/wallet.txt", wallet);
    WriteBytes("home/wallet.txt.tmp-4-0", "half");
    ASSERT_EQ(symlink("../home/wallet.txt", "data/money.txt"), 0);

    ASSERT_FALSE(ReadWallet());
    std::vector<std::string> expected = kept;
    expected.push_back("money.txt");
    expected.push_back("money.txt.tmp-5-5");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DataFolder(), expected);
    EXPECT_EQ(Names("home"), std::vector<std::string>{"wallet.txt"});

    // Only at the first read: a later one leaves a new file of that name.
    WriteBytes("data/money.txt.tmp-123-0", "half");
    ASSERT_FALSE(ReadWallet());
    EXPECT_TRUE(fs::exists("data/money.txt.tmp-123-0"));
}

// Every step of a replace in order, as the file steps see them.
std::vector<std::string> steps;
std::string failing;

bool Fails(const char* step) {
    steps.push_back(step);
    if (failing != step) return false;
    errno = EIO;
    return true;
}

void RecordReplaceSteps() {
    steps.clear();
    fileSteps.createNew = [](const char* path, mode_t mode) {
        if (Fails("create")) return -1;
        return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    };
    fileSteps.write = [](int fd, const void* data, size_t size) -> ssize_t {
        if (Fails("write")) return -1;
        return ::write(fd, data, size);
    };
    fileSteps.sync = [](int fd) { return Fails("sync") ? -1 : ::fsync(fd); };
    fileSteps.rename = [](const char* from, const char* to) { return Fails("rename") ? -1 : ::rename(from, to); };
    fileSteps.syncFolder = [](int fd) { return Fails("sync folder") ? -1 : ::fsync(fd); };
    fileSteps.saved = [](const char*) { steps.push_back("saved"); };
}

TEST_F(ReplaceFileTest, EachStepOfAReplaceRunsOnceInOrderAndAFailedOneLeavesTheOldFile) {
    WriteBytes("data/settings.txt", "old");
    failing.clear();
    RecordReplaceSteps();
    ASSERT_TRUE(ReplaceFile("data/settings.txt", "new"));
    EXPECT_EQ(steps, (std::vector<std::string>{"create", "write", "sync", "rename", "sync folder", "saved"}));
    EXPECT_EQ(ReadBytes("data/settings.txt"), "new");

    struct Fault {
        const char* step;
        bool replaced;  // the file is new all the same
    };
    for (const Fault& fault :
         {Fault{"create", false}, Fault{"write", false}, Fault{"sync", false}, Fault{"rename", false},
          Fault{"sync folder", true}}) {
        SCOPED_TRACE(fault.step);
        WriteBytes("data/settings.txt", "old");
        failing = fault.step;
        RecordReplaceSteps();
        EXPECT_EQ(ReplaceFile("data/settings.txt", "new"), fault.replaced);
        EXPECT_EQ(ReadBytes("data/settings.txt"), fault.replaced ? "new" : "old");
        EXPECT_EQ(Names("data"), std::vector<std::string>{"settings.txt"});  // no temporary file left
        // Nothing after the failed step but the clean-up; "saved" only for a file that is in place.
        EXPECT_EQ(steps.back(), fault.replaced ? "saved" : fault.step);
    }
    failing.clear();
}

// The temporary file is made exclusively: a file already at its name is
// never written into, and the next name is taken.
TEST_F(ReplaceFileTest, TheTemporaryFileIsNeverOneThatIsThereAlready) {
    WriteBytes(FirstTemporary("data/money.txt"), "somebody's");
    ASSERT_TRUE(ReplaceFile("data/money.txt", "new"));
    EXPECT_EQ(ReadBytes(FirstTemporary("data/money.txt")), "somebody's");
    EXPECT_EQ(ReadBytes("data/money.txt"), "new");
}

// A copy of an image or sound that the first start did not finish is swept
// at the next, like the text files' temporaries.
TEST_F(ReplaceFileTest, AHalfCopiedImageOfTheFirstStartIsSweptAtTheNext) {
    WriteBytes("media/lamp1.png", "lamp one");
    WriteBytes("media/oto.wav", "sound");
    WriteBytes("data/lamp1.png.tmp-12-0", "half a lamp");
    WriteBytes("data/oto.wav.tmp-3-1", "half a sound");
    WriteBytes("data/mine.png.tmp-3-1", "the player's own");
    ASSERT_EQ(PrepareDataFolder("data", "media"), "");
    EXPECT_EQ(Names("data"), (std::vector<std::string>{"lamp1.png", "mine.png.tmp-3-1", "oto.wav"}));
}

}  // namespace
