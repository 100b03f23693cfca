// The setting estimate panel drawn on its own: no games yet (the setting
// odds themselves), and a machine of six-digit games whose counts only
// setting 6 gives.
#include <cstdio>

#include "analysis/analysis.h"
#include "analysis/floor.h"
#include "display_fixture.h"

using headless::DrawOp;

namespace {

// Unequal odds, none of them the defaults: settings 6 down to 2 get 4, 9,
// 16, 22 and 25 %, setting 1 the 24 left.
SettingOdds UnequalOdds() {
    SettingOdds odds;
    odds.weight[5] = 4, odds.weight[4] = 9, odds.weight[3] = 16, odds.weight[2] = 22, odds.weight[1] = 25;
    return odds;
}

// The width of the green bar in the row at y.
int BarAt(int y) {
    for (const DrawOp& op : headless::PendingOps()) {
        if (op.kind == DrawOp::Box && op.fill == 1 && op.y == y + 3 && op.color == GetColor(0, 200, 0)) {
            return op.x2 - op.x;
        }
    }
    return 0;
}

TEST_F(DisplayTest, TheEstimateOfNoGamesIsTheSettingOdds) {
    LoadDefaultTables();
    hall.session.machineType = Center;
    hall.session.gamesPlayed = 0;
    ShowSettingEstimate(UnequalOdds());
    EXPECT_EQ(TextAtOrNone(20, 290), "設定推測(0ゲーム)");
    const char* percents[] = {" 24.0%", " 25.0%", " 22.0%", " 16.0%", "  9.0%", "  4.0%"};
    const int bars[] = {38, 40, 35, 26, 14, 6};  // of 160 pixels
    for (int s = 0; s < 6; ++s) {
        const int y = 315 + 25 * s;
        EXPECT_EQ(TextAtOrNone(40, y), "設定" + std::to_string(s + 1));
        EXPECT_EQ(TextAtOrNone(110, y), percents[s]) << "setting " << s + 1;
        EXPECT_EQ(BarAt(y), bars[s]) << "setting " << s + 1;
    }
}

TEST_F(DisplayTest, SixDigitGamesLeaveOnlyTheSettingTheyFit) {
    LoadDefaultTables();
    MachineSession& m = hall.session;
    m.machineType = Center;
    m.gamesPlayed = 654321;
    // Each count at setting 6's own rate: over so many games no other setting comes near.
    auto atRate = [&](const int(&weights)[6]) { return static_cast<int>(int64_t{654321} * weights[5] / 65536); };
    m.singleBigCount = atRate(hall.table.singleBig);
    m.cherryBigCount = atRate(hall.table.cherryBig);
    m.singleRegCount = atRate(hall.table.singleReg);
    m.cherryRegCount = atRate(hall.table.cherryReg);
    m.grapeCount = atRate(hall.table.grape);
    // A middle-cherry BIG counts in bigCount alone.
    m.bigCount = m.singleBigCount + m.cherryBigCount + atRate(hall.table.middleCherryBig);
    m.regCount = m.singleRegCount + m.cherryRegCount;
    ShowSettingEstimate(UnequalOdds());
    EXPECT_EQ(TextAtOrNone(20, 290), "設定推測(654321ゲーム)");
    EXPECT_EQ(TextAtOrNone(110, 315 + 25 * 5), "100.0%");
    EXPECT_EQ(BarAt(315 + 25 * 5), 160);
    EXPECT_EQ(TextAtOrNone(110, 315), "  0.0%");
    EXPECT_EQ(BarAt(315), 0);
    // Long past the closing: no games left to play on.
    EXPECT_EQ(TextAtOrNone(376, 290), "打ち続けたら(閉店まで0G)");
    EXPECT_EQ(TextAtOrNone(376, 304), "閉店まで残りがありません");
}

// Beside the bars, what playing on would give: a machine of setting 6 for
// sure (the odds give no other) after 6500 games, so 1000 games and the
// 1500 to the closing; the expected net coins are the exact expectation of
// setting 6 over those games, whole coins.
TEST_F(DisplayTest, PlayOnBesideTheEstimate) {
    LoadDefaultTables();
    MachineSession& m = hall.session;
    m.machineType = Center;
    m.gamesPlayed = 6500;
    m.coins = 500;
    hall.wallet.lendRate = 47, hall.wallet.exchangeRate = 60;
    SettingOdds odds;
    odds.weight[5] = 100;
    ShowSettingEstimate(odds);
    EXPECT_EQ(TextAtOrNone(376, 290), "打ち続けたら(閉店まで1500G)");
    EXPECT_EQ(TextAtOrNone(470, 304), "1000G");
    EXPECT_EQ(TextAtOrNone(525, 304), "1500G");
    EXPECT_EQ(TextAtOrNone(580, 304), "(none)");  // only two numbers of games before the closing
    EXPECT_EQ(TextAtOrNone(376, 318), "今後増減の期待");
    // Setting 6 of Center pays 54605/49152 of the bets: 3 x 1000 x 5453/49152 = 332.8 coins.
    EXPECT_EQ(TextAtOrNone(470, 318), "+333");
    EXPECT_EQ(TextAtOrNone(525, 318), "+499");
    EXPECT_EQ(TextAtOrNone(376, 388), "収支プラス");
    // Setting 6 for sure: the estimate is sure from the start.
    EXPECT_EQ(TextAtOrNone(376, 402), "90%超/10%未満");
    EXPECT_EQ(TextAtOrNone(470, 402), "100/0%");
    EXPECT_EQ(TextAtOrNone(250, 465), "見極め中央0G");
    const std::string simulated = TextAtOrNone(376, 434);
    EXPECT_EQ(simulated.rfind("収支は200日の模擬(乱数1) 誤差±", 0), 0u) << simulated;
    // A known setting 6: no look pays, play to the closing, which is the known setting's worth.
    EXPECT_EQ(TextAtOrNone(376, 448), "やめ時込み+499枚(今決める)");
    EXPECT_EQ(TextAtOrNone(376, 462), "閉店まで+499 設定が分かれば+499");
    EXPECT_EQ(TextAtOrNone(20, 465), "4以上100% 5以上100% 6 100% 機械割111.1%");
    EXPECT_EQ(TextAtOrNone(376, 420), "設定とレートは今のままクイックで打つ場合") << "coins and money both ahead";

    // Coins ahead but money behind (no coins in hand, so 1000 yen goes in,
    // and 3000 coins to the 1000 yen back): the spread of the rates is said
    // in place of what the figures assume.
    hall.wallet.exchangeRate = 3000;
    m.coins = 0;
    ScreenFlip();  // a frame of its own
    ShowSettingEstimate(odds);
    EXPECT_EQ(TextAtOrNone(376, 420), "貸出47枚と交換3000枚(千円)の差で収支は逆");
}

// A machine of the hall floor: the estimate reads the whole day's counter
// (BIG and REG totals, the patrons' games too) from the mix of the day's
// kind, and gives what the floor's own reckoning of a counter gives; the
// games left are the day's clock's.
TEST_F(DisplayTest, AFloorMachineIsEstimatedFromItsDaysCounterAndTheDaysMix) {
    LoadDefaultTables();
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(hall.table);
    std::array<SettingOdds, MachineTypeCount> odds{};
    for (SettingOdds& o : odds) o.weight[1] = 26, o.weight[2] = 20, o.weight[3] = 14, o.weight[4] = 7, o.weight[5] = 3;
    const std::shared_ptr<const FloorModel> model = BuildFloorModel(FloorConfig{}, tables, odds);
    hall.floor.model = model;
    NewFloor(hall.floor.state, *model, 5);
    BeginFloorDay(hall.floor.state, *model);
    hall.floor.state.kind = EventDay;
    hall.floor.state.clock = 6000;
    ASSERT_TRUE(FloorSit(hall.floor.state, 2));
    MachineCounter& c = hall.floor.state.counters[2];
    c.games = 5200, c.big = 21, c.reg = 17;
    hall.floor.playing = 1;
    hall.session.machineType = Center;
    hall.session.gamesPlayed = 300;  // the player's own: not what the estimate reads
    ShowSettingEstimate(odds[0]);
    EXPECT_EQ(TextAtOrNone(20, 290), "ホールの台 今日5200G・イベント日の配分から");
    const auto chances = CounterSettingChances(*model, Center, EventDay, 5200, 21, 17);
    for (int s = 0; s < SettingCount; ++s) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%5.1f%%", 100 * chances[s]);
        EXPECT_EQ(TextAtOrNone(110, 315 + 25 * s), percent) << s;
    }
    EXPECT_EQ(TextAtOrNone(376, 290), "打ち続けたら(閉店まで2000G)");
}

// The play-on money comes from days played on from the machine as it
// stands, its history records too: a machine one record short of a full
// history ends at its next bonus, which the money must show.
TEST_F(DisplayTest, PlayOnPlaysFromTheMachinesHistory) {
    LoadDefaultTables();
    MachineSession& m = hall.session;
    m.machineType = Center;
    m.gamesPlayed = 3000;
    m.coins = 500;
    hall.wallet.lendRate = 47, hall.wallet.exchangeRate = 60;
    SettingOdds odds;
    odds.weight[5] = 100;
    ShowSettingEstimate(odds);
    const std::string fresh = TextAtOrNone(470, 374);
    ScreenFlip();
    m.historyCount = HistorySize - 1;
    for (int i = 0; i < m.historyCount; ++i) m.history[i] = HistoryEntry{3, 0};
    ShowSettingEstimate(odds);
    const std::string nearlyFull = TextAtOrNone(470, 374);
    EXPECT_NE(nearlyFull, "(none)");
    EXPECT_NE(fresh, nearlyFull) << "a history one record from full must end the days played on early";
}

}  // namespace
