// The setting estimate panel drawn on its own: no games yet (the setting
// odds themselves), and a machine of six-digit games whose counts only
// setting 6 gives.
#include <cstdio>

#include "analysis/analysis.h"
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
    const int bars[] = {96, 100, 88, 64, 36, 16};  // of 400 pixels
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
    EXPECT_EQ(BarAt(315 + 25 * 5), 400);
    EXPECT_EQ(TextAtOrNone(110, 315), "  0.0%");
    EXPECT_EQ(BarAt(315), 0);
}

}  // namespace
