// The kept machine's file: what the serialiser writes comes back whole, and
// anything else in its place is refused, never half read.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "../support/hall_fixture.h"
#include "core/outcomes.h"
#include "files/file_io.h"
#include "files/files.h"

namespace {

// Checks that a machine left in the middle of play survives being written and read back, and that
// damaged, foreign or misplaced files are refused with the fitting reason. One filled-in machine
// is the starting point: its bytes go to disk through the file functions, or are edited as text
// and given to the parser in memory. An edited body needs a new length and checksum in its head,
// or the checksum would be refused before the check that is meant. File faults are made by
// swapping entries of the global file steps, which must be put back before the next read.
struct KeptFileTest : HallFixture {
    KeptFileTest() {
        startKit = false;
        dataFolder = true;
    }
};

// A machine in the middle of play, every field set to something of its own.
KeptMachine SomeMachine() {
    KeptMachine kept;
    MachineSession& m = kept.session;
    m.machineType = Couple;
    m.setting = 4;
    m.coins = 789;
    m.difference = -1234;
    m.investment = 10;
    m.gamesPlayed = 943;
    m.gamesSinceBonus = 77;
    m.bigCount = 3;
    m.regCount = 2;
    m.singleBigCount = 2;
    m.cherryBigCount = 1;
    m.singleRegCount = 1;
    m.cherryRegCount = 1;
    m.grapeCount = 150;
    m.maxCoinsInHand = 900;
    m.maxDifference = 12;
    m.minDifference = -1500;
    for (int i = 0; i < SlumpSampleCount; ++i) m.slumpSamples[i] = i <= 18 ? -i * 61 : 0;
    m.historyCount = 14;
    for (int i = 0; i < m.historyCount; ++i) m.history[i] = HistoryEntry{1 + i % 3, 5 * i};
    kept.table = DefaultMachineTable();
    kept.table.grape[2] = 11111;
    kept.table.lampX = 300;
    kept.wallet = DefaultWallet();
    kept.wallet.funds = 20;
    kept.wallet.days = 5;
    kept.wallet.bestCoinsInHand = 900;
    kept.quickMode = 1;
    kept.settingDisplay = 0;
    for (int i = 0; i < KeptRandWords; ++i) kept.randWords[i] = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
    kept.randNext = 17;
    kept.identity = {20261216101500LL, 0xC0FFEE01u};
    return kept;
}

// `body` under a head that fits it, as the serialiser writes one: only what
// was changed in the body is wrong.
std::string Sealed(const std::string& body) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : body) {
        // CRC-32 bit by bit: subtracting the low bit from zero gives a mask of all ones or all
        // zeros, so the polynomial is mixed in only when that bit was set.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char head[64];
    // The length counts the body alone, without the two head lines, and the checksum is the
    // inverted remainder in eight hex digits.
    std::snprintf(head, sizeof head, "length %zu crc32 %08x\r\n", body.size(), static_cast<unsigned>(~crc));
    return "Zelvane kept machine 1\r\n" + std::string(head) + body;
}

// Skips two line ends, the version line's and the length line's; the bytes must hold both. Sealed
// puts the same two lines back.
std::string BodyOf(const std::string& bytes) { return bytes.substr(bytes.find("\r\n", bytes.find("\r\n") + 2) + 2); }

void ExpectSameMachine(const KeptMachine& a, const KeptMachine& b) {
    // Comparing the serialised bytes covers each field the serialiser writes, so a field added
    // there needs no new line here.
    EXPECT_EQ(KeptMachineBytes(a), KeptMachineBytes(b));
    EXPECT_EQ(a.session.historyCount, b.session.historyCount);
    EXPECT_EQ(a.randNext, b.randNext);
}

TEST_F(KeptFileTest, WhatIsWrittenComesBackWhole) {
    const KeptMachine kept = SomeMachine();
    ASSERT_TRUE(WriteKeptMachineFile("data", kept));
    const std::string bytes = ReadBytes("data/kept_machine.txt");
    EXPECT_EQ(bytes, KeptMachineBytes(kept));
    EXPECT_EQ(bytes.rfind("Zelvane kept machine 1\r\nlength ", 0), 0u);
    const KeptRead read = ReadKeptMachineFile("data");
    ASSERT_EQ(read.state, KeptState::Read) << read.problem;
    ExpectSameMachine(read.kept, kept);
    EXPECT_EQ(read.kept.session.history[13].kind, 2);
    EXPECT_EQ(read.kept.session.history[13].games, 65);
    EXPECT_EQ(read.kept.table.grape[2], 11111);
    EXPECT_EQ(read.kept.wallet.days, 5);
    EXPECT_EQ(read.kept.randWords[623], 0x9E3779B9u * 624u);
    EXPECT_EQ(read.kept.identity.installedAt, 20261216101500LL);
    EXPECT_EQ(read.kept.identity.generator, 0xC0FFEE01u);
    EXPECT_EQ(MachineIdentityText(read.kept.identity), "20261216101500-c0ffee01");

    EXPECT_TRUE(RemoveKeptMachineFile("data"));
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    EXPECT_EQ(ReadKeptMachineFile("data").state, KeptState::Missing);
    EXPECT_TRUE(RemoveKeptMachineFile("data"));  // none left is what was asked
}

// Every kind of file that is not a whole save of ours is refused.
TEST_F(KeptFileTest, AnythingButAWholeSaveIsRefused) {
    const std::string good = KeptMachineBytes(SomeMachine());
    auto resealed = [](const std::string& changed) { return Sealed(changed); };
    const std::string body = BodyOf(good);
    auto replaced = [&body](const std::string& from, const std::string& to) {
        std::string changed = body;
        const size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return changed.replace(at, from.size(), to);
    };
    const std::string tableLine = body.substr(body.find("table "), body.find("\r\n", body.find("table ")) - body.find("table "));

    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "is not a kept machine of this version"},
        {"garbage", "\x89PNG\r\n\x1a\nnot ours", "is not a kept machine of this version"},
        {"another version", "Zelvane kept machine 2\r\n" + good.substr(good.find("\r\n") + 2),
         "is not a kept machine of this version"},
        {"cut short in the head", good.substr(0, 30), "is cut short"},
        {"cut short in the body", good.substr(0, good.size() / 2), "is cut short"},
        {"one byte short", good.substr(0, good.size() - 1), "is cut short"},
        {"a byte more", good + "x", "does not match its checksum"},
        {"one value changed", std::string(good).replace(good.find("coins 789"), 9, "coins 788"),
         "does not match its checksum"},
        {"a table of another shape", resealed(replaced(tableLine, tableLine + " 5")),
         "is from a table that no longer matches"},
        {"a type the hall has not", resealed(replaced("type 3", "type 9")), "is from a table that no longer matches"},
        {"a field missing", resealed(replaced("\r\nmodes 1 0", "")), "lacks a value of the machine"},
        {"a word in place of a value", resealed(replaced("coins 789", "coins many")),
         "holds a line that is not a value"},
        {"a random word beyond 32 bits", resealed(replaced("random 17 2654435769 ", "random 17 4294967296 ")),
         "holds a random state out of range"},
        {"a field given twice", resealed(replaced("coins 789\r\n", "coins 789\r\ncoins 5000\r\n")),
         "gives a value twice"},
        {"more bonuses than games", resealed(replaced("\r\ngames 943", "\r\ngames 4")),
         "holds figures that no play reaches"},
        {"more grapes than games", resealed(replaced("grapes 150", "grapes 1000")),
         "holds figures that no play reaches"},
        {"more single BIGs than BIGs", resealed(replaced("single-big 2", "single-big 7000")),
         "holds figures that no play reaches"},
        {"coins below nothing", resealed(replaced("coins 789", "coins -1")), "holds figures that no play reaches"},
        {"money put in beyond the funds", resealed(replaced("investment 10", "investment 2147483647")),
         "holds money put in beyond its funds"},
        {"a lend rate of 0", resealed(replaced("wallet 20 0 47", "wallet 20 0 0")), "holds a rate out of range"},
        {"an exchange rate beyond its range", resealed(replaced("wallet 20 0 47 60", "wallet 20 0 47 3001")),
         "holds a rate out of range"},
        {"an identity of one value", resealed(replaced("machine 20261216101500 3237998081", "machine 5")),
         "holds a machine identity out of range"},
        {"an identity beyond 32 bits", resealed(replaced("machine 20261216101500 3237998081", "machine 1 4294967296")),
         "holds a machine identity out of range"},
        {"a generator of zeros", [&] {
             KeptMachine zeros = SomeMachine();
             for (uint32_t& word : zeros.randWords) word = 0;
             return KeptMachineBytes(zeros);
         }(), "holds a random state out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptRead read = ParseKeptMachine(c.bytes);
        EXPECT_EQ(read.state, KeptState::Refused);
        EXPECT_STREQ(read.problem, c.problem);
    }
}

// A history that is full (200 records) is kept whole and read back whole.
TEST_F(KeptFileTest, AFullHistoryIsKeptAndReadBackWhole) {
    KeptMachine kept = SomeMachine();
    kept.session.gamesPlayed = DayGames;
    kept.session.historyCount = HistorySize;
    for (int i = 0; i < HistorySize; ++i) kept.session.history[i] = HistoryEntry{1 + i % 3, (7 * i) % DayGames};
    ASSERT_TRUE(WriteKeptMachineFile("data", kept));
    const KeptRead read = ReadKeptMachineFile("data");
    ASSERT_EQ(read.state, KeptState::Read) << read.problem;
    ASSERT_EQ(read.kept.session.historyCount, HistorySize);
    for (int i = 0; i < HistorySize; ++i) {
        EXPECT_EQ(read.kept.session.history[i].kind, kept.session.history[i].kind) << i;
        EXPECT_EQ(read.kept.session.history[i].games, kept.session.history[i].games) << i;
    }
    // One record more than the history holds is no save of ours.
    std::string body = BodyOf(KeptMachineBytes(kept));
    const size_t end = body.find("\r\n", body.find("\r\nhistory ") + 2);
    body.insert(end, " 1 5");
    EXPECT_EQ(ParseKeptMachine(Sealed(body)).state, KeptState::Refused);
}

// The removal of a settled machine's file lasts: the folder is synced after
// it, and the change is flushed like a save.
std::vector<std::string> removalSteps;

TEST_F(KeptFileTest, TheFolderIsSyncedAfterTheKeptFileIsRemoved) {
    ASSERT_TRUE(WriteKeptMachineFile("data", SomeMachine()));
    const FileSteps realSteps = fileSteps;
    removalSteps.clear();
    fileSteps.syncFolder = [](int fd) {
        removalSteps.push_back("sync folder");
        return ::fsync(fd);
    };
    fileSteps.saved = [](const char* path) { removalSteps.push_back(std::string("saved ") + path); };
    EXPECT_TRUE(RemoveKeptMachineFile("data"));
    fileSteps = realSteps;
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    EXPECT_EQ(removalSteps, (std::vector<std::string>{"sync folder", "saved data/kept_machine.txt"}));
}

// A file kept before machines had an identity reads whole, with none.
TEST_F(KeptFileTest, AFileWithoutTheMachinesIdentityReadsWithNone) {
    std::string body = BodyOf(KeptMachineBytes(SomeMachine()));
    const size_t at = body.find("machine ");
    ASSERT_NE(at, std::string::npos);
    body.erase(at);
    const KeptRead read = ParseKeptMachine(Sealed(body));
    ASSERT_EQ(read.state, KeptState::Read) << read.problem;
    EXPECT_EQ(MachineIdentityText(read.kept.identity), "");
    EXPECT_EQ(read.kept.session.coins, 789);
}

// A second refused file does not take the place of the first one set aside.
TEST_F(KeptFileTest, AnEarlierSetAsideFileIsKept) {
    std::string aside;
    for (const char* bytes : {"the first", "the second", "the third"}) {
        WriteBytes("data/kept_machine.txt", bytes);
        ASSERT_TRUE(SetKeptMachineAside("data", aside));
    }
    EXPECT_EQ(aside, "data/kept_machine.txt.bak-3");
    EXPECT_EQ(ReadBytes("data/kept_machine.txt.bak"), "the first");
    EXPECT_EQ(ReadBytes("data/kept_machine.txt.bak-2"), "the second");
    EXPECT_EQ(ReadBytes("data/kept_machine.txt.bak-3"), "the third");
}

// Values beyond what play can give are held to their ranges, as the
// wallet's are held to an int's.
TEST_F(KeptFileTest, ValuesOutOfRangeAreHeldToTheirRanges) {
    std::string body = BodyOf(KeptMachineBytes(SomeMachine()));
    // Unlike the helper of the refusal test, this edits the body in place: the changes add up and
    // one parse sees them all. A leading line end ties a name to the start of its line, so that a
    // longer name ending the same way is not hit.
    auto set = [&body](const std::string& from, const std::string& to) {
        const size_t at = body.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        body.replace(at, from.size(), to);
    };
    set("\r\nsetting 4", "\r\nsetting 99");
    set("\r\ngames 943", "\r\ngames 123456");
    set("games-since-bonus 77", "games-since-bonus 9000");
    set("coins 789", "coins 99999999999");
    set("investment 10", "investment -5");
    set("history 1 0 2 5", "history 7 0 -1 5");
    set("modes 1 0", "modes 5 -3");
    set("random 17", "random 9999");
    // Sealed only after the last edit, since each one changes the bytes and often the length.
    const KeptRead read = ParseKeptMachine(Sealed(body));
    ASSERT_EQ(read.state, KeptState::Read) << read.problem;
    const MachineSession& m = read.kept.session;
    EXPECT_EQ(m.setting, 5);
    EXPECT_EQ(m.gamesPlayed, DayGames);
    EXPECT_EQ(m.gamesSinceBonus, DayGames);
    EXPECT_EQ(m.coins, INT_MAX);
    EXPECT_EQ(m.investment, 1);
    // Kinds are held to 1 through 3: the 7 written for the first entry becomes 3, the -1 of the
    // second becomes 1.
    EXPECT_EQ(m.history[0].kind, 3);
    EXPECT_EQ(m.history[1].kind, 1);
    EXPECT_EQ(read.kept.quickMode, 1);
    EXPECT_EQ(read.kept.settingDisplay, 0);
    // The upper end is allowed: 9999 becomes the number of words itself, one past the last index.
    EXPECT_EQ(read.kept.randNext, KeptRandWords);
}

// A folder, a FIFO or a link in the file's place is refused without a read;
// so is a file far larger than any save.
TEST_F(KeptFileTest, WhatIsNoPlainFileOrFarTooLargeIsRefused) {
    const struct {
        const char* name;
        std::function<void()> make;
        const char* problem;
    } cases[] = {
        {"a folder", [] { std::filesystem::create_directory("data/kept_machine.txt"); }, "cannot be read"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("data/kept_machine.txt", 0600), 0); }, "cannot be read"},
        {"a link to a good save",
         [] {
             ASSERT_TRUE(WriteKeptMachineFile("data", SomeMachine()));
             std::filesystem::rename("data/kept_machine.txt", "elsewhere.txt");
             std::filesystem::create_symlink("../elsewhere.txt", "data/kept_machine.txt");
         },
         "is a symbolic link, not a kept machine"},
        {"a huge file", [] { WriteBytes("data/kept_machine.txt", std::string(1 << 20, '7')); },
         "is far larger than a kept machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        c.make();
        const KeptRead read = ReadKeptMachineFile("data");
        EXPECT_EQ(read.state, KeptState::Refused);
        EXPECT_STREQ(read.problem, c.problem);
        // Moved aside, whatever it is, so that the next keep has the place.
        std::string aside;
        EXPECT_TRUE(SetKeptMachineAside("data", aside));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("data/kept_machine.txt")));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status("data/kept_machine.txt.bak")));
        EXPECT_TRUE(WriteKeptMachineFile("data", SomeMachine()));
        EXPECT_EQ(ReadKeptMachineFile("data").state, KeptState::Read);
    }
}

// The keep goes through the file steps: a replace that fails leaves the last
// keep in place, whole.
TEST_F(KeptFileTest, AKeepThatFailsLeavesTheLastOneWhole) {
    const KeptMachine first = SomeMachine();
    ASSERT_TRUE(WriteKeptMachineFile("data", first));
    KeptMachine second = first;
    // 944 games against 943, so the read below tells which of the two keeps is on disk.
    second.session.gamesPlayed += 1;
    // A copy taken before the first fault. Each fault replaces one step of the shared set, which
    // would otherwise stay broken for the next round.
    const FileSteps realSteps = fileSteps;
    const std::function<void()> faults[] = {
        [] { fileSteps.sync = [](int) { errno = EIO; return -1; }; },
        [] { fileSteps.rename = [](const char*, const char*) { errno = EIO; return -1; }; },
        [] { fileSteps.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; }; },
    };
    for (const auto& fault : faults) {
        fault();
        EXPECT_FALSE(WriteKeptMachineFile("data", second));
        fileSteps = realSteps;
        const KeptRead read = ReadKeptMachineFile("data");
        ASSERT_EQ(read.state, KeptState::Read);
        EXPECT_EQ(read.kept.session.gamesPlayed, first.session.gamesPlayed);
    }
    // The failed writes must also clean up: no temporary file may be left beside the keep.
    for (const auto& entry : std::filesystem::directory_iterator("data"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

}  // namespace
