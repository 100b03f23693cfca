// The journal of a machine's end, money.txt.pending: applied at the next
// start only when it is whole and follows the book, kept until the book and
// the wallet both hold it, and anything else in its place set aside.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data_folder.h"
#include "files/file_io.h"
#include "files/files.h"
#include "record/record.h"

namespace {

namespace fs = std::filesystem;

struct JournalTest : DataFolderTest {
    JournalTest() { dataFolder = true; }
};

// CRC-32 (the common one, of zip and PNG), as the journal's head carries it.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

std::string Journal(const std::string& body) {
    char head[64];
    std::snprintf(head, sizeof head, "zelvane-journal %zu %08x\n", body.size(), static_cast<unsigned>(Crc32(body)));
    return head + body;
}

BookRow Row(int moneyIn, int moneyOut, int fundsAfter, const char* end = "abandon") {
    BookRow row;
    row.time = "2026-12-16T10:00:00";
    row.machineType = 1;
    row.typeName = "Center";
    row.setting = 3;
    row.moneyIn = moneyIn;
    row.moneyOut = moneyOut;
    row.fundsAfter = fundsAfter;
    row.lendRate = 47;
    row.exchangeRate = 60;
    row.end = end;
    return row;
}

Wallet WalletWith(int funds) {
    Wallet wallet = DefaultWallet();
    wallet.funds = funds;
    wallet.days = 4;
    return wallet;
}

// The wallet's file bytes, as a save writes them.
std::string WalletFileBytes(const Wallet& wallet) {
    const std::string saved = "saved-wallet";
    SetDataFolder(saved);
    fs::create_directory(saved);
    EXPECT_FALSE(WriteWalletFile(saved, wallet, nullptr).notSaved);
    SetDataFolder("data");
    const std::string bytes = ReadBytes(saved + "/money.txt");
    fs::remove_all(saved);
    return bytes;
}

// The book with one row (funds 50) and the wallet file agreeing with it.
void BookAndWalletAt50() {
    ASSERT_TRUE(WriteBookRow("data/book.csv", Row(10, 20, 50)).written);
    WriteBytes("data/money.txt", WalletFileBytes(WalletWith(50)));
}

std::vector<BookRow> BookRows() {
    const BookRead read = ReadBookFile("data/book.csv");
    return read.rows;
}

bool IsThere(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0;
}

TEST_F(JournalTest, AWholeJournalThatFollowsTheBookIsFinishedAtTheStart) {
    BookAndWalletAt50();
    const std::string line = BookLine(Row(5, 25, 70));
    WriteBytes("data/money.txt.pending", Journal(line + WalletFileBytes(WalletWith(70))));
    const std::vector<std::string> told = StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("it is finished now"), std::string::npos) << told[0];
    EXPECT_EQ(hall.wallet.funds, 70);
    ASSERT_EQ(BookRows().size(), 2u);
    EXPECT_EQ(BookRows().back().fundsAfter, 70);
    EXPECT_FALSE(IsThere("data/money.txt.pending"));
    EXPECT_FALSE(hall.files.journalSetAside);
}

// Whatever is wrong with it, the journal is never applied: the book and the
// wallet stay as they were, the thing itself is moved aside as .bak (a link,
// a folder or a FIFO as what it is), and the terminal and the entrance say so.
TEST_F(JournalTest, AHostileJournalIsSetAsideAndNotApplied) {
    const std::string line = BookLine(Row(5, 25, 70));
    const std::string wallet = WalletFileBytes(WalletWith(70));
    const std::string whole = Journal(line + wallet);
    struct Case {
        const char* name;
        void (*make)(const std::string& whole, const std::string& line, const std::string& wallet);
        const char* why;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& w, const std::string&, const std::string&) {
             WriteBytes("data/money.txt.pending", w.substr(0, w.size() - 7));
         }, "cut short"},
        {"garbage", [](const std::string&, const std::string&, const std::string&) {
             WriteBytes("data/money.txt.pending", std::string(300, '\x9c') + "\n1,2,3\n");
         }, "no journal of this game"},
        {"a journal without its head", [](const std::string&, const std::string& l, const std::string& w) {
             WriteBytes("data/money.txt.pending", l + w);
         }, "no journal of this game"},
        {"a wrong checksum", [](const std::string& w, const std::string&, const std::string&) {
             std::string bytes = w;
             bytes[bytes.size() - 5] ^= 1;  // a digit of the wallet, the length unchanged
             WriteBytes("data/money.txt.pending", bytes);
         }, "checksum"},
        {"a wallet cut short, its head made to fit", [](const std::string&, const std::string& l, const std::string& w) {
             WriteBytes("data/money.txt.pending", Journal(l + w.substr(0, w.size() / 2)));
         }, "wallet does not read whole"},
        {"a wallet of garbage, its head made to fit", [](const std::string&, const std::string& l, const std::string&) {
             WriteBytes("data/money.txt.pending", Journal(l + std::string(200, 'x')));
         }, "wallet does not read whole"},
        {"a row that does not follow the book", [](const std::string&, const std::string&, const std::string&) {
             WriteBytes("data/money.txt.pending", Journal(BookLine(Row(5, 25, 9000)) + WalletFileBytes(WalletWith(9000))));
         }, "does not follow"},
        {"a wallet that disagrees with its own row", [](const std::string&, const std::string& l, const std::string&) {
             WriteBytes("data/money.txt.pending", Journal(l + WalletFileBytes(WalletWith(71))));
         }, "its wallet and its row disagree"},
        {"no row at all", [](const std::string&, const std::string&, const std::string& w) {
             WriteBytes("data/money.txt.pending", Journal("a,b\n" + w));
         }, "no row"},
        {"a link to a whole journal", [](const std::string& w, const std::string&, const std::string&) {
             WriteBytes("elsewhere.txt", w);
             ASSERT_EQ(symlink("../elsewhere.txt", "data/money.txt.pending"), 0);
         }, "symbolic link"},
        {"a folder", [](const std::string&, const std::string&, const std::string&) {
             fs::create_directory("data/money.txt.pending");
         }, "folder"},
        {"a FIFO", [](const std::string&, const std::string&, const std::string&) {
             ASSERT_EQ(mkfifo("data/money.txt.pending", 0600), 0);
         }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data");
        fs::remove("elsewhere.txt");
        fs::create_directory("data");
        ResetHallState();
        SetDataFolder("data");
        ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
        const std::string book = ReadBytes("data/book.csv");
        const std::string walletBytes = ReadBytes("data/money.txt");
        ASSERT_NO_FATAL_FAILURE(c.make(whole, line, wallet));
        struct stat before;
        ASSERT_EQ(lstat("data/money.txt.pending", &before), 0);

        const std::vector<std::string> told = StderrLines([] { ASSERT_FALSE(ReadWallet()); });
        EXPECT_EQ(hall.wallet.funds, 50);
        EXPECT_EQ(ReadBytes("data/book.csv"), book);
        EXPECT_EQ(ReadBytes("data/money.txt"), walletBytes);
        EXPECT_TRUE(hall.files.journalSetAside);
        EXPECT_FALSE(IsThere("data/money.txt.pending"));
        struct stat after;
        ASSERT_EQ(lstat("data/money.txt.pending.bak", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);  // the very thing, moved
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("data/money.txt.pending is not applied"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(c.why), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("kept as data/money.txt.pending.bak"), std::string::npos) << told[0];
        if (std::string(c.name) == "a link to a whole journal") {
            EXPECT_EQ(ReadBytes("elsewhere.txt"), whole);
        }
    }
}

// A game over starts the funds again at 30: its row follows the book
// whatever the last funds were; any other end with those funds does not.
TEST_F(JournalTest, AGameOversJournalFollowsTheBookFromAnyFunds) {
    for (const char* end : {"gameover", "abandon"}) {
        SCOPED_TRACE(end);
        fs::remove_all("data");
        fs::create_directory("data");
        ResetHallState();
        ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
        Wallet after = WalletWith(StartingFunds);
        after.gameOverCount = 1;
        WriteBytes("data/money.txt.pending",
                   Journal(BookLine(Row(7, 0, StartingFunds, end)) + WalletFileBytes(after)));
        StderrLines([] { ASSERT_FALSE(ReadWallet()); });
        const bool applied = std::string(end) == "gameover";
        EXPECT_EQ(hall.wallet.funds, applied ? StartingFunds : 50);
        EXPECT_EQ(BookRows().size(), applied ? 2u : 1u);
        EXPECT_EQ(hall.files.journalSetAside, !applied);
    }
}

// A left-over journal settles its own machine only: the kept file of the
// machine it ends goes, one of a later machine stays to be offered.
TEST_F(JournalTest, ALeftOverJournalRemovesOnlyItsOwnMachinesKeptFile) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "its own machine" : "a later machine");
        fs::remove_all("data");
        fs::create_directory("data");
        ResetHallState();
        ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
        KeptMachine kept;
        kept.session.machineType = 1;
        kept.wallet = WalletWith(70);
        kept.randWords[0] = 1;
        kept.identity = {20261216100000LL, own ? 0xabcdef01u : 0xabcdef02u};
        ASSERT_TRUE(WriteKeptMachineFile("data", kept));
        BookRow row = Row(5, 25, 70);
        row.machine = "20261216100000-abcdef01";
        WriteBytes("data/money.txt.pending", Journal(BookLine(row) + WalletFileBytes(WalletWith(70))));
        StderrLines([] { ASSERT_FALSE(ReadWallet()); });
        EXPECT_EQ(BookRows().size(), 2u);
        EXPECT_EQ(IsThere("data/kept_machine.txt"), !own);
    }
}

// A .bak of an earlier one is not written over: the next free name is taken.
TEST_F(JournalTest, AnEarlierSetAsideJournalIsKept) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    WriteBytes("data/money.txt.pending.bak", "the first");
    WriteBytes("data/money.txt.pending", "the second");
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    EXPECT_EQ(ReadBytes("data/money.txt.pending.bak"), "the first");
    EXPECT_EQ(ReadBytes("data/money.txt.pending.bak-2"), "the second");
}

// Only the wallet's save fails: the journal stays, so the next start brings
// the wallet up to the book; the book is never ahead of the wallet for good.
TEST_F(JournalTest, AWalletSaveThatFailsAfterTheBookKeepsTheJournal) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to) == "data/money.txt") {
            errno = ENOSPC;
            return -1;
        }
        return ::rename(from, to);
    };
    KeptMachine kept;
    kept.session.machineType = 1;
    kept.wallet = WalletWith(50);
    kept.randWords[0] = 1;
    ASSERT_TRUE(WriteKeptMachineFile("data", kept));
    MachineEndSave save;
    StderrLines([&] { save = SaveMachineEndFiles("data", Row(5, 25, 70), WalletWith(70)); });
    EXPECT_TRUE(save.bookWritten);
    EXPECT_FALSE(save.walletSaved);
    EXPECT_TRUE(save.journalKept);
    // The journal holds the end: the machine is settled, never offered again.
    EXPECT_TRUE(save.settled);
    EXPECT_TRUE(save.keptRemoved);
    EXPECT_FALSE(IsThere("data/kept_machine.txt"));
    EXPECT_TRUE(IsThere("data/money.txt.pending"));
    EXPECT_EQ(BookRows().back().fundsAfter, 70);

    // The run is killed; the next start finishes the work.
    fileSteps = realSteps;
    ResetHallState();
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    EXPECT_EQ(hall.wallet.funds, 70);
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletFileBytes(WalletWith(70)));
    EXPECT_EQ(BookRows().size(), 2u);
    EXPECT_FALSE(IsThere("data/money.txt.pending"));
}

// The same in one run: the next save of the wallet that works removes the
// journal, whose row the book holds; a later start applies nothing old.
TEST_F(JournalTest, TheNextWalletSaveOfTheRunFinishesAKeptJournal) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    hall.wallet = WalletWith(70);
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to) == "data/money.txt") {
            errno = ENOSPC;
            return -1;
        }
        return ::rename(from, to);
    };
    StderrLines([] { ASSERT_FALSE(SaveMachineEnd(Row(5, 25, 70), WalletWith(50))); });
    EXPECT_TRUE(hall.files.walletSaveFailed);
    EXPECT_TRUE(hall.files.journalKept);
    fileSteps = realSteps;
    hall.wallet.lendRate = 50;  // a rate changed afterwards
    ASSERT_FALSE(WriteWallet());
    EXPECT_FALSE(hall.files.journalKept);
    EXPECT_FALSE(IsThere("data/money.txt.pending"));

    ResetHallState();
    ASSERT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.funds, 70);
    EXPECT_EQ(hall.wallet.lendRate, 50);
    EXPECT_EQ(BookRows().size(), 2u);
}

// While the book still cannot take the row, a later save of the wallet
// rewrites the kept journal with that wallet, never the older one: the next
// start brings the wallet to the later save, not back to the machine's end.
TEST_F(JournalTest, AKeptJournalTakesTheLaterWalletWhileTheBookFails) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    hall.wallet = WalletWith(70);
    fileSteps.openToAppend = [](const char*) {
        errno = ENOSPC;
        return -1;
    };
    StderrLines([] { ASSERT_FALSE(SaveMachineEnd(Row(5, 25, 70), WalletWith(50))); });
    ASSERT_TRUE(hall.files.journalKept);
    ASSERT_TRUE(hall.files.bookNotWritten);
    hall.wallet.lendRate = 50;  // a rate changed afterwards, the book still failing
    StderrLines([] { ASSERT_FALSE(WriteWallet()); });
    EXPECT_TRUE(hall.files.journalKept);

    // Killed; the disk has room again.
    fileSteps = realSteps;
    ResetHallState();
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    EXPECT_EQ(hall.wallet.funds, 70);
    EXPECT_EQ(hall.wallet.lendRate, 50);
    ASSERT_EQ(BookRows().size(), 2u);
    EXPECT_EQ(BookRows().back().fundsAfter, 70);
    EXPECT_FALSE(IsThere("data/money.txt.pending"));
}

// A journal kept because the book could not take its row is never saved
// over by the next end: that end waits (the machine stays kept) until the
// book takes the earlier row, and then both rows follow each other.
TEST_F(JournalTest, TheNextEndNeverSavesOverAJournalTheBookLacks) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    fileSteps.openToAppend = [](const char*) {
        errno = ENOSPC;
        return -1;
    };
    MachineEndSave first, second, third;
    StderrLines([&] { first = SaveMachineEndFiles("data", Row(5, 25, 70), WalletWith(70)); });
    ASSERT_TRUE(first.settled);
    ASSERT_TRUE(first.journalKept);
    const std::vector<std::string> told =
        StderrLines([&] { second = SaveMachineEndFiles("data", Row(10, 0, 60), WalletWith(60)); });
    EXPECT_FALSE(second.settled);
    EXPECT_FALSE(second.walletSaved);
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.back().find("holds the end of an earlier machine"), std::string::npos) << told.back();
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletFileBytes(WalletWith(70)));

    fileSteps = realSteps;
    StderrLines([&] { third = SaveMachineEndFiles("data", Row(10, 0, 60), WalletWith(60)); });
    EXPECT_TRUE(third.settled);
    const std::vector<BookRow> rows = BookRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].fundsAfter, 70);
    EXPECT_EQ(rows[2].fundsAfter, 60);
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletFileBytes(WalletWith(60)));
    EXPECT_FALSE(IsThere("data/money.txt.pending"));
}

// A left-over journal whose wallet cannot be saved at the start: the book
// takes the row, the game plays with the journal's wallet (never the old
// file's), says the wallet is not saved, and keeps the journal.
TEST_F(JournalTest, ALeftOverJournalWhoseFinishingFailsAtTheStart) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    WriteBytes("data/money.txt.pending", Journal(BookLine(Row(5, 25, 70)) + WalletFileBytes(WalletWith(70))));
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to) == "data/money.txt") {
            errno = EROFS;
            return -1;
        }
        return ::rename(from, to);
    };
    const std::vector<std::string> told = StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    EXPECT_EQ(hall.wallet.funds, 70);
    EXPECT_EQ(hall.wallet.days, 4);
    EXPECT_TRUE(hall.files.walletSaveFailed);
    EXPECT_TRUE(IsThere("data/money.txt.pending"));
    EXPECT_EQ(BookRows().size(), 2u);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("data/money.txt cannot be saved (Read-only file system)"), std::string::npos) << told[1];

    // A second start with the fault still there does not add the row again.
    ResetHallState();
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    EXPECT_EQ(hall.wallet.funds, 70);
    EXPECT_EQ(BookRows().size(), 2u);

    // The first save that works brings the wallet up and ends the journal.
    fileSteps = realSteps;
    ASSERT_FALSE(WriteWallet());
    EXPECT_FALSE(IsThere("data/money.txt.pending"));
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletFileBytes(WalletWith(70)));
}

// Without a journal the wallet is saved first and the row after it, so the
// book never holds a row its wallet lacks: a row that cannot follow puts the
// old wallet back and the machine stays kept; only a wallet that holds the
// end (and cannot be put back) settles the machine without its row.
struct Faults {
    bool wallet = false;    // the wallet's rename fails
    bool book = false;      // the book's append fails
    bool putBack = false;   // a second rename of the wallet fails too
};
Faults faults;
int walletRenames = 0;

TEST_F(JournalTest, WithoutAJournalTheBookNeverHoldsARowItsWalletLacks) {
    struct Case {
        const char* name;
        Faults faults;
        bool settled, bookWritten, walletSaved;
    };
    const Case cases[] = {
        {"wallet and book saved", {}, true, true, true},
        {"the wallet fails", {true, false, false}, false, false, false},
        {"the book fails: the old wallet is put back", {false, true, false}, false, false, false},
        {"the book fails and the wallet cannot be put back", {false, true, true}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data");
        fs::create_directory("data");
        ResetHallState();
        ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
        KeptMachine kept;
        kept.session.machineType = 1;
        kept.session.investment = 5;
        kept.wallet = WalletWith(50);
        kept.randWords[0] = 1;
        ASSERT_TRUE(WriteKeptMachineFile("data", kept));
        const std::string book = ReadBytes("data/book.csv");
        const std::string wallet = ReadBytes("data/money.txt");
        faults = c.faults;
        walletRenames = 0;
        fileSteps.rename = [](const char* from, const char* to) {
            const std::string target = to;
            const bool walletFails = target == "data/money.txt" && (faults.wallet || (faults.putBack && walletRenames++ > 0));
            if (target == "data/money.txt.pending" || walletFails) {
                errno = ENOSPC;
                return -1;
            }
            return ::rename(from, to);
        };
        fileSteps.openToAppend = [](const char* path) {
            if (faults.book) {
                errno = ENOSPC;
                return -1;
            }
            return open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        };
        MachineEndSave save;
        StderrLines([&] { save = SaveMachineEndFiles("data", Row(5, 25, 70), WalletWith(70)); });
        fileSteps = realSteps;
        EXPECT_EQ(save.settled, c.settled);
        EXPECT_EQ(save.bookWritten, c.bookWritten);
        EXPECT_EQ(save.walletSaved, c.walletSaved);
        EXPECT_FALSE(save.journalKept);
        EXPECT_FALSE(IsThere("data/money.txt.pending"));
        EXPECT_EQ(IsThere("data/kept_machine.txt"), !c.settled);
        EXPECT_EQ(ReadBytes("data/book.csv"), c.bookWritten ? book + BookLine(Row(5, 25, 70)) : book);
        EXPECT_EQ(ReadBytes("data/money.txt"), c.walletSaved ? WalletFileBytes(WalletWith(70)) : wallet);
    }
}

// Every step of a save in order: the folder is synced after the journal is
// removed, or the next start could find it again over a later save.
std::vector<std::string> steps;

TEST_F(JournalTest, TheFolderIsSyncedAfterTheJournalIsRemoved) {
    ASSERT_NO_FATAL_FAILURE(BookAndWalletAt50());
    steps.clear();
    fileSteps.syncFolder = [](int fd) {
        steps.push_back("sync folder");
        return ::fsync(fd);
    };
    fileSteps.saved = [](const char* path) { steps.push_back(std::string("saved ") + path); };
    StderrLines([] { SaveMachineEndFiles("data", Row(5, 25, 70), WalletWith(70)); });
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "sync folder");
    EXPECT_EQ(steps.back(), "saved data/money.txt.pending");
    EXPECT_FALSE(IsThere("data/money.txt.pending"));

    // The same when a start finishes a left-over one.
    WriteBytes("data/money.txt.pending", Journal(BookLine(Row(1, 0, 69)) + WalletFileBytes(WalletWith(69))));
    steps.clear();
    StderrLines([] { ASSERT_FALSE(ReadWallet()); });
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "sync folder");
    EXPECT_EQ(steps.back(), "saved data/money.txt.pending");
    EXPECT_EQ(hall.wallet.funds, 69);
}

}  // namespace
