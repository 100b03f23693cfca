// The wallet, machine table and setting odds files: their bytes on disk,
// where their values go, and what survives a failing disk.
#include <sys/stat.h>
#include <unistd.h>

#include <errno.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "data_folder.h"
#include "core/outcomes.h"
#include "files/files.h"
#include "record/record.h"

namespace {

using HallFilesTest = DataFolderTest;

// A wallet file as bytes: the labels in Shift-JIS, each value below its label.
std::string WalletBytes(const std::vector<int>& values) {
    const char* const labelHex[9] = {
        "8cbb8e918be02890e7897e925088ca29",                              // 現資金(千円単位)
        "8351815b83808349815b836f815b89f19094",                          // ゲームオーバー回数
        "91dd8f6f968790942f90e7897e",                                    // 貸出枚数/千円
        "8cf08ab797a628353081a8939989bf8141363081a83696878cf08ab729",    // 交換率(50→等価、60→6枚交換)
        "93fa9094",                                                      // 日数
        "89df8b8e8dc58d8293fa9094",                                      // 過去最高日数
        "89df8b8e8dc58d828e918be08e638d82",                              // 過去最高資金残高
        "89df8b8e8dc58d828f758ad48a6c93be96879094",                      // 過去最高瞬間獲得枚数
        "89df8b8e8dc58d828f758ad48db79687",                              // 過去最高瞬間差枚
    };
    std::string bytes;
    for (int i = 0; i < 9; ++i) bytes += Hex(labelHex[i]) + "\r\n" + std::to_string(values[i]) + "\r\n";
    return bytes;
}

std::string DefaultWalletBytes() { return WalletBytes({30, 0, 47, 60, 0, 0, 30, 0, 0}); }

std::vector<int> WalletValues() {
    const Wallet& w = hall.wallet;
    return {w.funds, w.gameOverCount, w.lendRate, w.exchangeRate, w.days,
            w.bestDays, w.bestFunds, w.bestCoinsInHand, w.bestDifference};
}

void SetWallet(const std::vector<int>& v) {
    hall.wallet = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

// The machine table's blocks in file order, each from setting 6 down to 1.
const char* const blockNameHex[8] = {
    "925093c6424947",                  // 単独BIG
    "925093c6524547",                  // 単独REG
    "8f6495a1424947",                  // 重複BIG
    "8f6495a1524547",                  // 重複REG
    "9286926983608346838a815b424947",  // 中段チェリーBIG
    "82d482c782a4",                    // ぶどう
    "838a8376838c8343",                // リプレイ
    "8a7083608346925093c6",            // 角チェ単独
};
// The default weights of the block at `block` of the file, setting 6 first.
std::vector<int> BlockDefaults(int block) {
    for (const OutcomeRow& row : outcomeTable) {
        if (row.fileBlock == block) return {row.defaultWeights + 0, row.defaultWeights + 6};
    }
    return {};
}

std::vector<int> DefaultsInFileOrder() {
    std::vector<int> weights;
    for (int block = 0; block < 8; ++block) {
        std::vector<int> d = BlockDefaults(block);
        weights.insert(weights.end(), d.rbegin(), d.rend());
    }
    return weights;
}

// The 48 weights of hall.table in file order: block by block, setting 6 first.
std::vector<int> WeightsInFileOrder() {
    const MachineTable& t = hall.table;
    const int* blocks[8] = {t.singleBig, t.singleReg, t.cherryBig, t.cherryReg,
                            t.middleCherryBig, t.grape, t.replay, t.cornerCherry};
    std::vector<int> weights;
    for (const int* block : blocks)
        for (int index = 5; index >= 0; --index) weights.push_back(block[index]);
    return weights;
}

std::string DefaultTableBytes() {
    std::string bytes;
    for (int block = 0; block < 8; ++block) {
        for (int setting = 6; setting >= 1; --setting) {
            // 設定, the digit, の, the block, 確率
            bytes += Hex("90dd92e8") + std::to_string(setting) + Hex("82cc") + Hex(blockNameHex[block]) +
                     Hex("8a6d97a6");
            if (setting == 6) bytes += "/65536";
            bytes += "\r\n" + std::to_string(BlockDefaults(block)[setting - 1]) + "\r\n";
        }
    }
    bytes += Hex("83898393837682cc588dc09557") + "\r\n270\r\n";  // ランプのX座標
    bytes += Hex("83898393837682cc598dc09557") + "\r\n360\r\n";  // ランプのY座標
    return bytes;
}

std::string DefaultOddsBytes() {
    std::string bytes;
    const int defaults[5] = {3, 7, 14, 20, 26};
    for (int i = 0; i < 5; ++i)  // 設定N の 確率
        bytes += Hex("90dd92e8") + std::to_string(6 - i) + Hex("82cc8a6d97a6") + "\r\n" + std::to_string(defaults[i]) +
                 "\r\n";
    // 設定1の確率は 100-（設定6～設定2までの確率）
    bytes += Hex("90dd92e83182cc8a6d97a682cd203130302d816990dd92e836816090dd92e83282dc82c582cc8a6d97a6816a") + "\r\n";
    return bytes;
}

TEST_F(HallFilesTest, MissingWalletIsCreatedWithTheDefaultsInAFreshDataFolder) {
    ASSERT_FALSE(std::filesystem::exists("data"));
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(ReadBytes("data/money.txt"), DefaultWalletBytes());
    EXPECT_EQ(WalletValues(), (std::vector<int>{30, 0, 47, 60, 0, 0, 30, 0, 0}));

    // Every write of the wallet has the same layout as the created file.
    std::filesystem::remove_all("data");
    EXPECT_FALSE(WriteWallet());
    EXPECT_EQ(ReadBytes("data/money.txt"), DefaultWalletBytes());
    EXPECT_EQ(DataFolder(), std::vector<std::string>{"money.txt"});
}

// A wallet as the last release wrote it, byte for byte (the labels in
// Shift-JIS from their hex, CR LF): read by labels now, it gives every value
// it held, and a save writes the same bytes again.
TEST_F(HallFilesTest, AWalletOfTheLastReleaseReadsAndIsWrittenAsItWas) {
    const std::vector<int> values = {1234, 2, 50, 56, 17, 40, 2000, 3100, 2500};
    std::filesystem::create_directories("data");
    WriteBytes("data/money.txt", WalletBytes(values));
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(WalletValues(), values);
    EXPECT_EQ(hall.files.walletValuesMissing, 0);
    EXPECT_FALSE(WriteWallet());
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletBytes(values));
}

TEST_F(HallFilesTest, WalletComesBackAsWrittenNegativeValuesIncluded) {
    const std::vector<int> written = {-1, 2, 3, 4, 5, 6, -7, INT_MAX, INT_MIN};
    SetWallet(written);
    EXPECT_FALSE(WriteWallet());
    ResetHallState();
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(WalletValues(), written);
}

bool Mentions(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// What the wallet lacks takes its default; the first save over the file keeps
// it as it was in money.txt.bak, and no later save of the run touches that.
TEST_F(HallFilesTest, WalletValuesMissingTakeTheirDefaultsAndTheFileIsKeptOnceBeforeItIsSavedOver) {
    const std::string cut = "L\r\n12\r\nL\r\n3\r\n";
    WriteBytes("data/money.txt", cut);
    hall.wallet.lendRate = 99;
    std::vector<std::string> told = StderrLines([] { EXPECT_FALSE(ReadWallet()); });
    EXPECT_EQ(WalletValues(), (std::vector<int>{12, 3, 47, 60, 0, 0, 30, 0, 0}));
    EXPECT_EQ(hall.files.walletValuesMissing, 7);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Mentions(told[0], "data/money.txt lacks 7 of 9 values")) << told[0];
    EXPECT_FALSE(std::filesystem::exists("data/money.txt.bak"));  // not before a save

    hall.wallet.funds = 40;
    EXPECT_FALSE(WriteWallet());
    EXPECT_EQ(ReadBytes("data/money.txt.bak"), cut);
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletBytes({40, 3, 47, 60, 0, 0, 30, 0, 0}));

    // Cut short again by hand: read and mended again, but the backup of the
    // run stays the first one.
    WriteBytes("data/money.txt", "L\r\n7\r\n");
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.funds, 7);
    EXPECT_FALSE(WriteWallet());
    EXPECT_EQ(ReadBytes("data/money.txt.bak"), cut);
    EXPECT_EQ(DataFolder(), (std::vector<std::string>{"money.txt", "money.txt.bak"}));
}

// A wallet edited by hand: a blank line that moves every later line, and
// rates the entrance would refuse, which take their defaults and are told.
TEST_F(HallFilesTest, AMovedWalletIsReadByItsLabelsAndRatesOutOfRangeTakeTheirDefaults) {
    const std::string good = WalletBytes({25, 1, 50, 55, 3, 4, 40, 500, 300});
    const size_t secondLine = good.find("\r\n", good.find("\r\n") + 2) + 2;
    WriteBytes("data/money.txt", good.substr(0, secondLine) + "\r\n" + good.substr(secondLine));
    std::vector<std::string> told = StderrLines([] { EXPECT_FALSE(ReadWallet()); });
    EXPECT_EQ(WalletValues(), (std::vector<int>{25, 1, 50, 55, 3, 4, 40, 500, 300}));
    EXPECT_TRUE(told.empty()) << told[0];

    struct Case {
        std::vector<int> values;
        int lend, exchange;  // as read
        uint32_t refused;
        std::vector<std::string> told;
    } cases[] = {
        {{30, 0, 0, 99999, 0, 0, 30, 0, 0}, 47, 60, WalletLendBit | WalletExchangeBit,
         {"a lend rate of 0, outside 3..1000", "an exchange rate of 99999, outside 3..3000"}},
        {{30, 0, 1001, 2, 0, 0, 30, 0, 0}, 47, 60, WalletLendBit | WalletExchangeBit,
         {"a lend rate of 1001", "an exchange rate of 2,"}},
        {{30, 0, 3, 3000, 0, 0, 30, 0, 0}, 3, 3000, 0, {}},
        {{30, 0, 1000, 3001, 0, 0, 30, 0, 0}, 1000, 60, WalletExchangeBit, {"an exchange rate of 3001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[2]);
        ResetHallState();
        WriteBytes("data/money.txt", WalletBytes(c.values));
        told = StderrLines([] { EXPECT_FALSE(ReadWallet()); });
        EXPECT_EQ(hall.wallet.lendRate, c.lend);
        EXPECT_EQ(hall.wallet.exchangeRate, c.exchange);
        EXPECT_EQ(hall.files.walletRatesRefused, c.refused);
        EXPECT_EQ(hall.files.walletBackupDue, c.refused != 0);
        ASSERT_EQ(told.size(), c.told.size());
        for (size_t i = 0; i < told.size(); ++i) EXPECT_TRUE(Mentions(told[i], c.told[i])) << told[i];
    }
}

// A missing value is named on the terminal by its label.
TEST_F(HallFilesTest, AMissingWalletValueIsNamed) {
    std::string bytes = WalletBytes({30, 0, 47, 60, 0, 0, 30, 0, 0});
    const size_t days = bytes.find(Hex("93fa9094") + "\r\n");  // 日数 and its value
    bytes.erase(days, Hex("93fa9094").size() + 5);
    WriteBytes("data/money.txt", bytes);
    const std::vector<std::string> told = StderrLines([] { EXPECT_FALSE(ReadWallet()); });
    EXPECT_EQ(hall.files.walletMissingMask, 1u << 4);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Mentions(told[0], "lacks 1 of 9 values (日数)")) << told[0];
}

TEST_F(HallFilesTest, MachineTypeTwoCreatesOnlyItsOwnFilesWithTheDefaults) {
    hall.session.machineType = Ladies;
    SettingOdds odds;
    EXPECT_FALSE(ReadMachineTable());
    EXPECT_FALSE(ReadSettingOdds(odds));

    EXPECT_EQ(DataFolder(), (std::vector<std::string>{"settei2.txt", "settei_dai2.txt"}));
    EXPECT_EQ(ReadBytes("data/settei_dai2.txt"), DefaultTableBytes());
    EXPECT_EQ(ReadBytes("data/settei2.txt"), DefaultOddsBytes());

    EXPECT_EQ(WeightsInFileOrder(), DefaultsInFileOrder());
    EXPECT_EQ(hall.table.lampX, 270);
    EXPECT_EQ(hall.table.lampY, 360);
    EXPECT_EQ(std::vector<int>(odds.weight, odds.weight + 6), (std::vector<int>{0, 26, 20, 14, 7, 3}));
}

TEST_F(HallFilesTest, EachMachineTypeReadsItsOwnFiles) {
    for (int type = Center; type <= Classic; ++type) {
        SCOPED_TRACE(type);
        std::string number = std::to_string(type);
        WriteBytes("data/settei_dai" + number + ".txt", "L\n" + number + "1\n");
        WriteBytes("data/settei" + number + ".txt", "L\n" + number + "2\n");
        hall.session.machineType = type;
        SettingOdds odds;
        EXPECT_FALSE(ReadMachineTable());
        EXPECT_FALSE(ReadSettingOdds(odds));
        EXPECT_EQ(hall.table.singleBig[5], type * 10 + 1);
        EXPECT_EQ(odds.weight[5], type * 10 + 2);  // setting 6 comes first in the file
    }
}

TEST_F(HallFilesTest, TableCutShortKeepsThePreviousMachinesValues) {
    std::string whole;
    for (int v = 0; v < 50; ++v) whole += "L\r\n" + std::to_string(500 + v) + "\r\n";
    WriteBytes("data/settei_dai1.txt", whole);
    hall.session.machineType = Center;
    ASSERT_FALSE(ReadMachineTable());  // a machine installed before
    std::string cut;
    for (int v = 1; v <= 7; ++v) cut += "L\r\n" + std::to_string(v) + "\r\n";
    WriteBytes("data/settei_dai3.txt", cut);
    hall.session.machineType = Couple;
    EXPECT_FALSE(ReadMachineTable());

    std::vector<int> expected;
    for (int v = 0; v < 48; ++v) expected.push_back(v < 7 ? v + 1 : 500 + v);
    EXPECT_EQ(WeightsInFileOrder(), expected);
    EXPECT_EQ(hall.table.singleBig[5], 1);  // setting 6 comes first in the file
    EXPECT_EQ(hall.table.singleBig[0], 6);
    EXPECT_EQ(hall.table.lampX, 548);
    EXPECT_EQ(hall.table.lampY, 549);
}

TEST_F(HallFilesTest, SettingOddsStartFromZeroAtEveryRead) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected[6];  // by setting index
    };
    const Case cases[] = {
        {"empty file", "", {0, 0, 0, 0, 0, 0}},
        {"two values", "L\n40\nL\n60\n", {0, 0, 0, 0, 60, 40}},
        {"lines after the closing label are ignored", "L\n1\nL\n2\nL\n3\nL\n4\nL\n5\nL 100\n9\n", {0, 5, 4, 3, 2, 1}},
    };
    hall.session.machineType = Classic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("data/settei4.txt", c.bytes);
        SettingOdds odds;
        for (int& weight : odds.weight) weight = 9;
        EXPECT_FALSE(ReadSettingOdds(odds));
        EXPECT_EQ(std::vector<int>(odds.weight, odds.weight + 6), std::vector<int>(c.expected, c.expected + 6));
    }
}

// Fault injection: each step of replacing the wallet fails in turn.
int writeCalls = 0;

TEST_F(HallFilesTest, FailedWriteKeepsTheOldWalletAndLeavesNoTemporaryFile) {
    struct Fault {
        const char* name;
        void (*install)();
    };
    const Fault faults[] = {
        {"write fails half way",
         [] {
             fileSteps.write = [](int fd, const void* data, size_t size) -> ssize_t {
                 if (++writeCalls > 1) {
                     errno = ENOSPC;
                     return -1;
                 }
                 return ::write(fd, data, std::min<size_t>(size, 40));
             };
         }},
        {"sync fails", [] { fileSteps.sync = [](int) { errno = EIO; return -1; }; }},
        {"rename fails", [] { fileSteps.rename = [](const char*, const char*) { errno = EXDEV; return -1; }; }},
    };
    const std::vector<int> old = {5, 1, 47, 60, 3, 9, 80, 500, 400};
    const std::vector<int> newer = {-1, 2, 50, 55, 0, 9, 80, 600, 450};
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        fileSteps = realSteps;
        SetWallet(old);
        ASSERT_FALSE(WriteWallet());
        const std::string oldBytes = ReadBytes("data/money.txt");

        writeCalls = 0;
        fault.install();
        SetWallet(newer);
        EXPECT_FALSE(WriteWallet());
        EXPECT_EQ(WalletValues(), newer);  // the values in memory go on

        fileSteps = realSteps;
        EXPECT_EQ(ReadBytes("data/money.txt"), oldBytes);
        EXPECT_EQ(DataFolder(), std::vector<std::string>{"money.txt"});
        ResetHallState();
        ASSERT_FALSE(ReadWallet());
        EXPECT_EQ(WalletValues(), old);
    }
}

TEST_F(HallFilesTest, ShortAndInterruptedWritesStillGiveTheWholeFile) {
    writeCalls = 0;
    fileSteps.write = [](int fd, const void* data, size_t) -> ssize_t {
        if (++writeCalls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, 1);
    };
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(ReadBytes("data/money.txt"), DefaultWalletBytes());
}

// No folder can be made: the game plays with the defaults, and every save
// tries again.
TEST_F(HallFilesTest, FilesThatCannotBeMadeGiveTheDefaults) {
    WriteBytes("data", "not a folder");
    hall.session.machineType = Center;
    SettingOdds odds;

    std::vector<std::string> told = StderrLines([&] {
        EXPECT_FALSE(ReadWallet());
        EXPECT_FALSE(WriteWallet());
        EXPECT_FALSE(ReadMachineTable());
        EXPECT_FALSE(ReadSettingOdds(odds));
    });
    EXPECT_EQ(WalletValues(), (std::vector<int>{30, 0, 47, 60, 0, 0, 30, 0, 0}));
    EXPECT_TRUE(hall.files.walletSaveFailed);
    EXPECT_EQ(WeightsInFileOrder(), DefaultsInFileOrder());
    EXPECT_EQ(hall.table.lampX, 270);
    EXPECT_EQ(std::vector<int>(odds.weight, odds.weight + 6), (std::vector<int>{0, 26, 20, 14, 7, 3}));
    EXPECT_TRUE(hall.files.machineFileUnreadable);
    ASSERT_EQ(told.size(), 4u);  // one line for each
    EXPECT_TRUE(Mentions(told[0], "data/money.txt is missing and cannot be made (Not a directory)")) << told[0];
    EXPECT_TRUE(Mentions(told[1], "data/money.txt cannot be saved")) << told[1];
    EXPECT_TRUE(Mentions(told[2], "data/settei_dai1.txt")) << told[2];
    EXPECT_TRUE(Mentions(told[3], "data/settei1.txt")) << told[3];
    EXPECT_EQ(ReadBytes("data"), "not a folder");
}

// A wallet that is there but cannot be read is never written over in the
// run: the game plays with the defaults, and saves go nowhere.
TEST_F(HallFilesTest, WalletThatCannotBeReadIsLeftAloneForTheWholeRun) {
    std::filesystem::create_directory("data");
    ASSERT_EQ(symlink("money.txt", "data/money.txt"), 0);  // a link to itself: never opens
    hall.wallet.funds = 12;
    std::vector<std::string> told = StderrLines([] { EXPECT_FALSE(ReadWallet()); });
    EXPECT_EQ(WalletValues(), (std::vector<int>{30, 0, 47, 60, 0, 0, 30, 0, 0}));
    EXPECT_TRUE(hall.files.walletUnreadable);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Mentions(told[0], "data/money.txt cannot be read (Too many levels of symbolic links)")) << told[0];

    // Mended by hand in the middle of the run: still neither read nor written.
    std::filesystem::remove("data/money.txt");
    WriteBytes("data/money.txt", DefaultWalletBytes());
    hall.wallet.funds = 55;
    told = StderrLines([] {
        EXPECT_FALSE(WriteWallet());
        EXPECT_FALSE(ReadWallet());
    });
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(hall.wallet.funds, 55);
    EXPECT_EQ(ReadBytes("data/money.txt"), DefaultWalletBytes());
    EXPECT_EQ(DataFolder(), std::vector<std::string>{"money.txt"});
}

// A FIFO, a device or a folder where a data file should be is refused at
// open: never read (a FIFO would hold the read for good, a device would never
// end), never written over, and told as what it is.
TEST_F(HallFilesTest, AFifoADeviceOrAFolderInADataFilesPlaceIsRefusedAtOpen) {
    struct Case {
        const char* name;
        void (*make)(const char* path);
        const char* told;
    };
    const Case cases[] = {
        {"a FIFO", [](const char* path) { ASSERT_EQ(mkfifo(path, 0600), 0); },
         "cannot be read (not a regular file: a FIFO, a device or a socket)"},
        {"a link to an endless device", [](const char* path) { ASSERT_EQ(symlink("/dev/zero", path), 0); },
         "cannot be read (not a regular file: a FIFO, a device or a socket)"},
        {"a folder", [](const char* path) { std::filesystem::create_directory(path); },
         "cannot be read (Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        ResetHallState();
        c.make("data/money.txt");
        c.make("data/settei_dai3.txt");
        c.make("data/settei3.txt");
        hall.session.machineType = Couple;
        SettingOdds odds;
        const std::vector<std::string> told = StderrLines([&] {
            EXPECT_FALSE(ReadWallet());
            EXPECT_FALSE(WriteWallet());
            EXPECT_FALSE(ReadMachineTable());
            EXPECT_FALSE(ReadSettingOdds(odds));
        });
        EXPECT_EQ(WalletValues(), (std::vector<int>{30, 0, 47, 60, 0, 0, 30, 0, 0}));
        EXPECT_TRUE(hall.files.walletUnreadable);
        EXPECT_TRUE(hall.files.machineFileUnreadable);
        EXPECT_EQ(WeightsInFileOrder(), DefaultsInFileOrder());
        EXPECT_EQ(std::vector<int>(odds.weight, odds.weight + 6), (std::vector<int>{0, 26, 20, 14, 7, 3}));
        ASSERT_EQ(told.size(), 3u);
        EXPECT_TRUE(Mentions(told[0], std::string("data/money.txt ") + c.told)) << told[0];
        EXPECT_TRUE(Mentions(told[1], std::string("data/settei_dai3.txt ") + c.told)) << told[1];
        EXPECT_TRUE(Mentions(told[2], std::string("data/settei3.txt ") + c.told)) << told[2];
        EXPECT_FALSE(std::filesystem::is_regular_file("data/money.txt"));
    }
}

// A failed save leaves the values in memory in charge: the next read does not
// bring back the old file, and the next save tries again.
TEST_F(HallFilesTest, FailedSaveKeepsTheValuesInMemoryUntilASaveSucceeds) {
    const std::vector<int> old = {5, 1, 47, 60, 3, 9, 80, 500, 400};
    SetWallet(old);
    ASSERT_FALSE(WriteWallet());
    const std::vector<int> newer = {8, 1, 47, 60, 4, 9, 80, 500, 400};
    SetWallet(newer);
    fileSteps.rename = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    std::vector<std::string> told = StderrLines([] {
        EXPECT_FALSE(WriteWallet());
        EXPECT_FALSE(ReadWallet());
        EXPECT_FALSE(WriteWallet());  // tried again, failed again
    });
    EXPECT_TRUE(hall.files.walletSaveFailed);
    EXPECT_EQ(WalletValues(), newer);
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletBytes(old));
    ASSERT_EQ(told.size(), 2u);  // one line per failure
    EXPECT_TRUE(Mentions(told[0], "data/money.txt cannot be saved (Read-only file system)")) << told[0];

    fileSteps = realSteps;
    EXPECT_FALSE(WriteWallet());
    EXPECT_FALSE(hall.files.walletSaveFailed);
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletBytes(newer));
    WriteBytes("data/money.txt", WalletBytes(old));  // read again from now on
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(WalletValues(), old);
}

// The machine table's missing values keep the previous machine's, or take
// the defaults while no machine has been read; an unreadable file gives the
// defaults whole.
TEST_F(HallFilesTest, MachineTableThatLacksValuesOrCannotBeRead) {
    std::string cut;
    for (int v = 1; v <= 7; ++v) cut += "L\r\n" + std::to_string(v) + "\r\n";
    WriteBytes("data/settei_dai3.txt", cut);
    hall.session.machineType = Couple;
    std::vector<std::string> told = StderrLines([] { EXPECT_FALSE(ReadMachineTable()); });
    std::vector<int> expected = DefaultsInFileOrder();
    for (int v = 0; v < 7; ++v) expected[v] = v + 1;
    EXPECT_EQ(WeightsInFileOrder(), expected);
    EXPECT_EQ(hall.table.lampY, 360);
    EXPECT_EQ(hall.files.machineValuesMissing, 43);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Mentions(told[0], "data/settei_dai3.txt lacks 43 of 50 values")) << told[0];

    std::filesystem::create_directory("data/settei_dai4.txt");
    hall.session.machineType = Classic;
    told = StderrLines([] { EXPECT_FALSE(ReadMachineTable()); });
    EXPECT_EQ(WeightsInFileOrder(), DefaultsInFileOrder());
    EXPECT_TRUE(hall.files.machineFileUnreadable);
    EXPECT_EQ(hall.files.machineType, Classic);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(Mentions(told[0], "data/settei_dai4.txt cannot be read (Is a directory)")) << told[0];
    EXPECT_TRUE(std::filesystem::is_directory("data/settei_dai4.txt"));

    // Odds that cannot be read are the defaults too; lacking ones count as 0.
    std::filesystem::create_directory("data/settei4.txt");
    SettingOdds odds;
    StderrLines([&] { EXPECT_FALSE(ReadSettingOdds(odds)); });
    EXPECT_EQ(std::vector<int>(odds.weight, odds.weight + 6), (std::vector<int>{0, 26, 20, 14, 7, 3}));
}

TEST_F(HallFilesTest, ClosedWindowIsReportedByEveryFile) {
    hall.session.machineType = Center;
    SettingOdds odds;
    headless::CloseWindowAt(0);
    EXPECT_TRUE(ReadWallet());
    EXPECT_TRUE(ReadMachineTable());
    EXPECT_TRUE(ReadSettingOdds(odds));
    // The files are created whole before the window is noticed; nothing is read.
    EXPECT_EQ(ReadBytes("data/money.txt"), DefaultWalletBytes());
    EXPECT_EQ(ReadBytes("data/settei_dai1.txt"), DefaultTableBytes());
    EXPECT_EQ(hall.wallet.lendRate, 0);
    EXPECT_EQ(hall.table.lampX, 0);
    EXPECT_EQ(odds.weight[0], 0);

    hall.wallet.funds = 5;
    EXPECT_TRUE(WriteWallet());
    EXPECT_EQ(ReadBytes("data/money.txt"), WalletBytes({5, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace

namespace {

// What the game says on stderr also goes to the log in the data folder, each
// line with its time; the terminal still hears all of it.
TEST_F(HallFilesTest, TheLogInTheDataFolderKeepsEveryLineSaid) {
    std::filesystem::create_directories("data");
    ASSERT_TRUE(StartLogFile("data"));
    EXPECT_FALSE(std::filesystem::exists("data/zelvane.log")) << "made at the first line only";
    const std::vector<std::string> told = StderrLines([] {
        std::fprintf(stderr, "zelvane: one\n");
        std::fprintf(stderr, "zelvane: two, ");
        std::fprintf(stderr, "in parts\n");
    });
    EXPECT_EQ(told, (std::vector<std::string>{"zelvane: one", "zelvane: two, in parts"}));
    const std::string log = ReadBytes("data/zelvane.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find(" zelvane: one\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" zelvane: two, in parts\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("zelvane: one"), std::string("2026-01-01T00:00:00 ").size()) << "a time first";
}

}  // namespace
