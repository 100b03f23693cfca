// The companion's reading of a data folder, in process: the game's readers
// with missing files read from their defaults in memory and reported once
// each, and the game's own rule back in place afterwards.
#include "../support/hall_fixture.h"
#include "core/outcomes.h"
#include "files/files.h"
#include "record/record.h"
#include "stats/stats.h"

namespace {

std::vector<std::string> reports;
void Report(const char* path) { reports.push_back(path); }

struct DataFolderTest : HallFixture {
    DataFolderTest() {
        startKit = false;
        dataFolder = true;
    }
    void SetUp() override {
        HallFixture::SetUp();
        reports.clear();
    }
    void TearDown() override {
        LeaveMissingFiles(nullptr);
        SetDataFolder("data");
        HallFixture::TearDown();
    }
};

TEST_F(DataFolderTest, MissingFilesGiveTheirDefaultsAndStayMissing) {
    SetDataFolder("data");
    LeaveMissingFiles(Report);
    hall.session.machineType = Couple;
    hall.table = MachineTable{};
    SettingOdds odds;
    EXPECT_FALSE(ReadMachineTable());
    EXPECT_FALSE(ReadSettingOdds(odds));
    EXPECT_FALSE(ReadWallet());
    EXPECT_EQ(reports, (std::vector<std::string>{"data/settei_dai3.txt", "data/settei3.txt", "data/money.txt"}));
    EXPECT_TRUE(std::filesystem::is_empty("data"));
    const MachineTable defaults = DefaultMachineTable();
    for (const OutcomeRow& row : outcomeTable) {
        for (int s = 0; s < SettingCount; ++s) EXPECT_EQ((hall.table.*row.weights)[s], (defaults.*row.weights)[s]);
    }
    EXPECT_EQ(hall.table.lampX, 270);
    EXPECT_EQ(CountSettings(odds), (SettingCounts{30, 26, 20, 14, 7, 3}));
    EXPECT_EQ(hall.wallet.lendRate, 47);
    EXPECT_EQ(hall.wallet.exchangeRate, 60);

    // The game's rule again: the missing file is made.
    LeaveMissingFiles(nullptr);
    EXPECT_FALSE(ReadSettingOdds(odds));
    EXPECT_TRUE(std::filesystem::exists("data/settei3.txt"));
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(DataFolderTest, TypeDataTakesTheDefaultsForLinesAFileLacks) {
    ASSERT_TRUE(OpenDataFolder("data"));
    // Cut short after the first value: everything after it takes its
    // default, as at the first installation of a run.
    WriteBytes("data/settei_dai1.txt", "label\r\n500\r\nlabel\r\n");
    hall.table = MachineTable{};  // what an earlier read left must not count
    hall.table.grape[0] = 7;
    const TypeData data = ReadTypeData(Center);
    EXPECT_EQ(data.table.singleBig[5], 500);
    EXPECT_EQ(data.table.singleBig[4], DefaultMachineTable().singleBig[4]);
    EXPECT_EQ(data.table.grape[0], DefaultMachineTable().grape[0]);
    EXPECT_EQ(data.tablePath, "data/settei_dai1.txt");
    EXPECT_EQ(data.oddsPath, "data/settei1.txt");
    EXPECT_EQ(reports.size(), 0u);  // the odds file's report went to stderr
    EXPECT_FALSE(std::filesystem::exists("data/settei1.txt"));
    EXPECT_FALSE(OpenDataFolder("data/settei_dai1.txt"));  // a file, not a folder
}

TEST_F(DataFolderTest, QuantilesAreDaysValues) {
    const std::vector<int64_t> sorted = {-30, -10, 0, 5, 7, 9, 12, 40, 41, 100};
    EXPECT_EQ(QuantileOfSorted(sorted, 5), -30);
    EXPECT_EQ(QuantileOfSorted(sorted, 25), 0);
    EXPECT_EQ(QuantileOfSorted(sorted, 50), 7);
    EXPECT_EQ(QuantileOfSorted(sorted, 75), 40);
    EXPECT_EQ(QuantileOfSorted(sorted, 95), 100);
    EXPECT_EQ(QuantileOfSorted({}, 50), 0);
    // The fan's curves, point by point over the days.
    const std::vector<int32_t> samples = {0, 5, 0, -3, 0, 9, 0, 1};  // four days of two points
    const Fan fan = MakeFan(samples, 4, 2);
    EXPECT_EQ(fan.curves[0], (std::vector<int>{0, -3}));
    EXPECT_EQ(fan.curves[2], (std::vector<int>{0, 1}));
    EXPECT_EQ(fan.curves[4], (std::vector<int>{0, 9}));
}

}  // namespace
