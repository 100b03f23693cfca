// The setting estimate: a case worked by hand, impossible counts, bad counts,
// long days with extreme counts, and the counts read from a machine session.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis.h"

namespace {

SettingOdds Odds(int w6, int w5, int w4, int w3, int w2) {
    SettingOdds odds;
    odds.weight[5] = w6, odds.weight[4] = w5, odds.weight[3] = w4, odds.weight[2] = w3, odds.weight[1] = w2;
    return odds;
}

MachineCounts Counts(int64_t games, int64_t singleBig, int64_t cherryBig, int64_t middleBig, int64_t singleReg,
                     int64_t cherryReg, int64_t grape) {
    MachineCounts counts;
    counts.games = games;
    counts.wins[SingleBig] = singleBig, counts.wins[CherryBig] = cherryBig, counts.wins[MiddleCherryBig] = middleBig;
    counts.wins[SingleReg] = singleReg, counts.wins[CherryReg] = cherryReg, counts.wins[Grape] = grape;
    return counts;
}

double Sum(const SettingEstimate& e) {
    double total = 0;
    for (double c : e.chance) total += c;
    return total;
}

// Settings 1 and 2 differ only in single BIG: 1 in 256 against 1 in 128, all
// other weights 0; the installation gives setting 2 to 30 machines in 100 and
// setting 1 to the other 70. After 3 BIGs in 200 games the odds are
// 30/70 x 2^3 x (127/128 / (255/256))^197 to 1 for setting 2.
TEST(Estimate, TwoSettingsThatDifferOnlyInBigOdds) {
    MachineTable table{};
    table.singleBig[0] = 256;
    table.singleBig[1] = 512;
    const SettingOdds odds = Odds(0, 0, 0, 0, 30);
    const SettingEstimate e = EstimateSetting(table, odds, Counts(200, 3, 0, 0, 0, 0, 0));
    ASSERT_EQ(e.result, EstimateResult::Done);
    const double ratio = 30.0 / 70.0 * 8.0 * std::pow((127.0 / 128.0) / (255.0 / 256.0), 197);
    EXPECT_NEAR(e.chance[1] / e.chance[0], ratio, ratio * 1e-9);
    EXPECT_NEAR(e.chance[0] + e.chance[1], 1.0, 1e-12);
    for (int s = 2; s < SettingCount; ++s) EXPECT_EQ(e.chance[s], 0.0);  // no share of the draws
}

// A data counter's totals, by hand: two settings whose single BIG is 1 in
// 256 against 1 in 128 and whose cherry BIG is 1 in 512 against 1 in 1024,
// REG 1 in 64 on both. 5 BIGs in all and 9 REGs in 300 games: the BIG class
// is 3/512 against 5/1024 a game, the REG class the same on both, the rest
// what is left. Then the single BIG given apart as 2: it leaves the class,
// and 3 cherry BIGs are what the total holds beyond it.
TEST(Estimate, TotalsAsADataCounterShowsThem) {
    MachineTable table{};
    table.singleBig[0] = 256, table.singleBig[1] = 512;
    table.cherryBig[0] = 128, table.cherryBig[1] = 64;
    table.singleReg[0] = table.singleReg[1] = 1024;
    const SettingOdds odds = Odds(0, 0, 0, 0, 40);  // 60 % setting 1, 40 % setting 2
    MachineCounts counts;
    counts.games = 300;
    counts.unknown.fill(true);
    counts.totals = {5, 9};
    const SettingEstimate e = EstimateSetting(table, odds, counts);
    ASSERT_EQ(e.result, EstimateResult::Done);
    auto logChance = [](double big, double reg, int64_t b, int64_t r, int64_t games) {
        return b * std::log(big) + r * std::log(reg) + (games - b - r) * std::log(1 - big - reg);
    };
    double ratio = 40.0 / 60.0 * std::exp(logChance(576.0 / 65536, 1024.0 / 65536, 5, 9, 300) -
                                          logChance(384.0 / 65536, 1024.0 / 65536, 5, 9, 300));
    EXPECT_NEAR(e.chance[1] / e.chance[0], ratio, ratio * 1e-9);

    counts.unknown[SingleBig] = false;
    counts.wins[SingleBig] = 2;
    const SettingEstimate apart = EstimateSetting(table, odds, counts);
    ASSERT_EQ(apart.result, EstimateResult::Done);
    auto logApart = [](double single, double cherry, double reg) {
        return 2 * std::log(single) + 3 * std::log(cherry) + 9 * std::log(reg) + 286 * std::log(1 - single - cherry - reg);
    };
    ratio = 40.0 / 60.0 * std::exp(logApart(512.0 / 65536, 64.0 / 65536, 1024.0 / 65536) -
                                   logApart(256.0 / 65536, 128.0 / 65536, 1024.0 / 65536));
    EXPECT_NEAR(apart.chance[1] / apart.chance[0], ratio, ratio * 1e-9);

    // The counts apart cannot pass the total, and a total of kinds all known
    // apart is their sum.
    counts.wins[SingleBig] = 6;
    EXPECT_EQ(EstimateSetting(table, odds, counts).result, EstimateResult::BadCounts);
    MachineCounts all = Counts(300, 2, 1, 0, 9, 0, 0);
    all.totals = {3, 9};
    EXPECT_EQ(EstimateSetting(table, odds, all).result, EstimateResult::Done);
    all.totals = {4, 9};
    EXPECT_EQ(EstimateSetting(table, odds, all).result, EstimateResult::BadCounts);
    // No total over more bonuses than games.
    counts.wins[SingleBig] = 2;
    counts.totals = {200, 101};
    EXPECT_EQ(EstimateSetting(table, odds, counts).result, EstimateResult::BadCounts);

    // Setting 4 or better, 5 or 6, and 6, from the chances.
    SettingEstimate spread;
    spread.chance = {0.1, 0.2, 0.3, 0.15, 0.15, 0.1};
    const HighSettingChances high = HighChances(spread);
    EXPECT_NEAR(high.atLeast4, 0.4, 1e-15);
    EXPECT_NEAR(high.atLeast5, 0.25, 1e-15);
    EXPECT_NEAR(high.setting6, 0.1, 1e-15);
    const MachineTable real = DefaultMachineTable();
    double rate = 0;
    for (int s = 0; s < SettingCount; ++s) rate += spread.chance[s] * ToDouble(PayoutRate(SettingFigures(real, s), Center));
    EXPECT_NEAR(ExpectedPayoutRate(real, Center, spread), rate, 1e-12);
    EXPECT_GT(ToDouble(PayoutRate(SettingFigures(real, 5), Center)), ExpectedPayoutRate(real, Center, spread));
}

// With no games the estimate is the installation's shares, setting by setting.
TEST(Estimate, NoGamesGiveThePrior) {
    const SettingEstimate none =
        EstimateSetting(DefaultMachineTable(), Odds(3, 7, 14, 20, 26), Counts(0, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(none.result, EstimateResult::Done);
    const double shares[SettingCount] = {0.30, 0.26, 0.20, 0.14, 0.07, 0.03};
    for (int s = 0; s < SettingCount; ++s) EXPECT_NEAR(none.chance[s], shares[s], 1e-12) << "setting " << s + 1;
}

// A Center machine with the default files after 3000 games, every count
// given (a middle-cherry BIG of 0 too), in hundredths of a percent as the
// companion prints them.
TEST(Estimate, TheReadmeExample) {
    const SettingEstimate e =
        EstimateSetting(DefaultMachineTable(), Odds(3, 7, 14, 20, 26), Counts(3000, 9, 3, 0, 8, 3, 490));
    ASSERT_EQ(e.result, EstimateResult::Done);
    const int hundredths[SettingCount] = {841, 2238, 2198, 2657, 1450, 616};
    for (int s = 0; s < SettingCount; ++s) {
        EXPECT_EQ(static_cast<int>(std::lround(e.chance[s] * 10000)), hundredths[s]) << "setting " << s + 1;
    }
}

// A setting whose weight for an observed outcome is 0 cannot be the one.
TEST(Estimate, ZeroWeightRulesASettingOut) {
    MachineTable table = DefaultMachineTable();
    table.cherryReg[5] = 0;
    const SettingOdds odds = Odds(3, 7, 14, 20, 26);
    const SettingEstimate seen = EstimateSetting(table, odds, Counts(1000, 3, 1, 0, 3, 1, 160));
    ASSERT_EQ(seen.result, EstimateResult::Done);
    EXPECT_EQ(seen.chance[5], 0.0);
    EXPECT_NEAR(Sum(seen), 1.0, 1e-12);
    // Not seen, it plays no part against setting 6.
    const SettingEstimate unseen = EstimateSetting(table, odds, Counts(1000, 3, 1, 0, 3, 0, 160));
    EXPECT_GT(unseen.chance[5], 0.0);
    // The other class too: a table whose counted outcomes fill all 65536
    // draws leaves no room for a game of another kind.
    MachineTable full{};
    for (int s = 0; s < SettingCount; ++s) full.grape[s] = 65536;
    full.grape[0] = 60000;
    const SettingEstimate other = EstimateSetting(full, odds, Counts(10, 0, 0, 0, 0, 0, 9));
    ASSERT_EQ(other.result, EstimateResult::Done);
    EXPECT_DOUBLE_EQ(other.chance[0], 1.0);
}

TEST(Estimate, NoSettingCanGiveTheCounts) {
    MachineTable table = DefaultMachineTable();
    for (int s = 0; s < SettingCount; ++s) table.middleCherryBig[s] = 0;
    const SettingEstimate e = EstimateSetting(table, Odds(3, 7, 14, 20, 26), Counts(500, 0, 0, 1, 0, 0, 80));
    EXPECT_EQ(e.result, EstimateResult::NoSettingCan);
    for (double c : e.chance) EXPECT_EQ(c, 0.0);
    // Possible only at a setting that the installation never draws.
    MachineTable one = DefaultMachineTable();
    for (int s = 0; s < SettingCount; ++s) one.middleCherryBig[s] = s == 5 ? 20 : 0;
    EXPECT_EQ(EstimateSetting(one, Odds(0, 0, 0, 0, 0), Counts(500, 0, 0, 1, 0, 0, 80)).result,
              EstimateResult::NoSettingCan);
}

TEST(Estimate, BadCountsAreSaidSo) {
    const MachineTable table = DefaultMachineTable();
    const SettingOdds odds = Odds(3, 7, 14, 20, 26);
    EXPECT_EQ(EstimateSetting(table, odds, Counts(10, 5, 0, 0, 5, 0, 1)).result, EstimateResult::BadCounts);
    EXPECT_EQ(EstimateSetting(table, odds, Counts(10, -1, 0, 0, 0, 0, 0)).result, EstimateResult::BadCounts);
    EXPECT_EQ(EstimateSetting(table, odds, Counts(-1, 0, 0, 0, 0, 0, 0)).result, EstimateResult::BadCounts);
}

// 8000 games of extreme counts: probabilities far below what a double holds
// before the logarithms, and still a clean answer.
TEST(Estimate, LongDaysWithExtremeCountsStayFinite) {
    const MachineTable table = DefaultMachineTable();
    const SettingOdds odds = Odds(3, 7, 14, 20, 26);
    const MachineCounts cases[] = {
        Counts(8000, 0, 0, 0, 0, 0, 0),                    // nothing at all
        Counts(8000, 0, 0, 0, 0, 0, 8000),                 // grapes only
        Counts(8000, 2000, 1000, 1000, 2000, 1000, 1000),  // bonuses everywhere
        Counts(8000, 120, 40, 20, 110, 60, 1300),          // a lucky day
        Counts(1000000, 3000, 1000, 300, 2000, 1000, 160000),
    };
    for (const MachineCounts& counts : cases) {
        const SettingEstimate e = EstimateSetting(table, odds, counts);
        ASSERT_EQ(e.result, EstimateResult::Done);
        for (double c : e.chance) {
            EXPECT_TRUE(std::isfinite(c));
            EXPECT_GE(c, 0.0);
        }
        EXPECT_NEAR(Sum(e), 1.0, 1e-12);
    }
    // A day of many grapes points to the settings with the most grape.
    const SettingEstimate grapes = EstimateSetting(table, odds, Counts(8000, 26, 7, 3, 21, 9, 1400));
    EXPECT_GT(grapes.chance[5] + grapes.chance[4] + grapes.chance[3], 0.5);
    const SettingEstimate poor = EstimateSetting(table, odds, Counts(8000, 21, 6, 2, 8, 5, 1180));
    EXPECT_GT(poor.chance[0] + poor.chance[1], 0.5);
}

// Two settings that differ in single BIG (1 in 256 against 1 in 128) and in
// grape (1 in 8 against 1 in 4). With the grapes not counted, 3 BIGs in 200
// games weigh as in the table without grapes: the grapes fall into the other
// games. A grape count of 0, given, is evidence: (3/4 / 7/8)^197 less for
// setting 2 on top. Left out, the counts come from the player's sheet as
// they are.
TEST(Estimate, ACountLeftOutIsUnknownNotZero) {
    MachineTable table{};
    table.singleBig[0] = 256, table.singleBig[1] = 512;
    table.grape[0] = 8192, table.grape[1] = 16384;
    const SettingOdds odds = Odds(0, 0, 0, 0, 30);
    MachineCounts counts = Counts(200, 3, 0, 0, 0, 0, 0);
    for (Outcome o : {SingleReg, CherryBig, CherryReg, MiddleCherryBig, Grape}) counts.unknown[o] = true;
    const SettingEstimate unknown = EstimateSetting(table, odds, counts);
    ASSERT_EQ(unknown.result, EstimateResult::Done);
    const double ratio = 30.0 / 70.0 * 8.0 * std::pow((127.0 / 128.0) / (255.0 / 256.0), 197);
    EXPECT_NEAR(unknown.chance[1] / unknown.chance[0], ratio, ratio * 1e-9);

    counts.unknown[Grape] = false;  // "grape 0" said out loud
    const SettingEstimate zero = EstimateSetting(table, odds, counts);
    ASSERT_EQ(zero.result, EstimateResult::Done);
    // Without grapes the rest of the games are 1 - 1/256 - 1/8 against 1 - 1/128 - 1/4 of the draws.
    const double zeroRatio = 30.0 / 70.0 * 8.0 * std::pow((1 - 1 / 128.0 - 1 / 4.0) / (1 - 1 / 256.0 - 1 / 8.0), 197);
    EXPECT_NEAR(zero.chance[1] / zero.chance[0], zeroRatio, zeroRatio * 1e-9);
    EXPECT_LT(zero.chance[1], 1e-12);

    // Unknown counts are never bad ones, whatever they hold.
    counts.unknown[Grape] = true;
    counts.wins[Grape] = 5000;
    EXPECT_EQ(EstimateSetting(table, odds, counts).result, EstimateResult::Done);
}

// A player who counts only the bonuses: 3000 games with 9 single BIGs and 9
// single REGs on a Center machine. Taken as zero grapes and zero cherry
// bonuses, the counts would say setting 1 at 99.97 %; unknown, they leave
// every setting open, and the better settings' bonus odds do not fit them.
TEST(Estimate, BonusesAloneLeaveTheSettingsOpen) {
    MachineCounts counts = Counts(3000, 9, 0, 0, 9, 0, 0);
    const SettingEstimate zeros = EstimateSetting(DefaultMachineTable(), Odds(3, 7, 14, 20, 26), counts);
    EXPECT_GT(zeros.chance[0], 0.999);
    for (Outcome o : {CherryBig, CherryReg, MiddleCherryBig, Grape}) counts.unknown[o] = true;
    const SettingEstimate e = EstimateSetting(DefaultMachineTable(), Odds(3, 7, 14, 20, 26), counts);
    ASSERT_EQ(e.result, EstimateResult::Done);
    EXPECT_LT(e.chance[0], 0.6);
    for (int s = 0; s < SettingCount; ++s) EXPECT_GT(e.chance[s], 0.005) << "setting " << s + 1;
    EXPECT_GT(e.chance[0], e.chance[5]);
}

TEST(Estimate, CountsOfAMachineSession) {
    MachineSession session;
    session.gamesPlayed = 4321;
    session.bigCount = 17;
    session.singleBigCount = 9;
    session.cherryBigCount = 5;
    session.regCount = 8;
    session.singleRegCount = 6;
    session.cherryRegCount = 2;
    session.grapeCount = 700;
    const MachineCounts counts = CountsOf(session);
    EXPECT_EQ(counts.games, 4321);
    EXPECT_EQ(counts.wins[SingleBig], 9);
    EXPECT_EQ(counts.wins[CherryBig], 5);
    EXPECT_EQ(counts.wins[MiddleCherryBig], 3);  // the BIGs without a counter of their own
    EXPECT_EQ(counts.wins[SingleReg], 6);
    EXPECT_EQ(counts.wins[CherryReg], 2);
    EXPECT_EQ(counts.wins[Grape], 700);
    EXPECT_EQ(counts.wins[CornerCherry], 0);
    EXPECT_EQ(counts.wins[Replay], 0);
}

}  // namespace
