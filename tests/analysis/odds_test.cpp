// Odds and payout rates from the default tables and from edited ones: the
// rates players quote, an exact fraction worked out by hand, the payout rules
// of the machine types, the installation's setting shares and the slices of
// odd weights.
#include <gtest/gtest.h>

#include <climits>

#include "analysis/analysis.h"

namespace {

// Rounded to one decimal, in tenths of a percent.
int64_t PercentTenths(Fraction f) { return (PercentHundredths(f) + 5) / 10; }

// Settings are indexed from 0, so index 0 is setting 1 and index 5 is setting 6. PercentTenths
// rounds a figure that is already rounded to hundredths: 9593 becomes 959 and 11109 becomes 1111.
TEST(Odds, DefaultPayoutRatesOfCenter) {
    const MachineTable table = DefaultMachineTable();
    EXPECT_EQ(PercentTenths(PayoutRate(SettingFigures(table, 0), Center)), 959);
    EXPECT_EQ(PercentTenths(PayoutRate(SettingFigures(table, 5), Center)), 1111);
    // The rates climb with the setting.
    for (int s = 1; s < SettingCount; ++s) {
        // Strictly greater, so two neighbouring settings with equal rates would fail too.
        EXPECT_GT(ToDouble(PayoutRate(SettingFigures(table, s), Center)),
                  ToDouble(PayoutRate(SettingFigures(table, s - 1), Center)));
    }
}

TEST(Odds, ExactFractionWorkedOutFromTheWeights) {
    const MachineTable t = DefaultMachineTable();
    // The lowest and highest settings only; the weights are read straight from the table, so the
    // sum does not lean on CountOutcomes.
    for (int s : {0, 5}) {
        // BIG 311, REG 103, grape 7, corner cherry 2, replay 3 on Center.
        const int64_t paid = int64_t{311} * (t.singleBig[s] + t.cherryBig[s] + t.middleCherryBig[s]) +
                             int64_t{103} * (t.singleReg[s] + t.cherryReg[s]) + 7 * t.grape[s] + 2 * t.cornerCherry[s] +
                             3 * t.replay[s];
        const OddsFigures figures = SettingFigures(t, s);
        EXPECT_EQ(CoinsPaid(figures, Center), paid);
        const Fraction rate = PayoutRate(figures, Center);
        // Cross-multiplied to stay in integers: the rate must equal paid / (3 x 65536) exactly,
        // whatever common factor has been taken out.
        EXPECT_EQ(rate.numerator * 3 * 65536, paid * rate.denominator);
    }
    // By hand: 188615 / 196608 (no common factor) and 218420 / 196608 = 54605 / 49152.
    EXPECT_EQ(PayoutRate(SettingFigures(t, 0), Center), (Fraction{188615, 196608}));
    EXPECT_EQ(PayoutRate(SettingFigures(t, 5), Center), (Fraction{54605, 49152}));
    EXPECT_EQ(PercentHundredths(PayoutRate(SettingFigures(t, 0), Center)), 9593);
    EXPECT_EQ(PercentHundredths(PayoutRate(SettingFigures(t, 5), Center)), 11109);
    // 8000 games at setting 1: 8000 x (188615 - 196608) / 65536 coins.
    EXPECT_EQ(NetCoins(SettingFigures(t, 0), Center), Reduced(8000 * (188615 - 196608), 65536));
    // Called without a number of games, NetCoins counts 8000 of them: 8000 x -7993 / 65536 =
    // -975.71.
    EXPECT_NEAR(ToDouble(NetCoins(SettingFigures(t, 0), Center)), -975.7, 0.05);
    // Coins paid back per game, with the 3 coins bet neither subtracted nor divided out; hence
    // 65536 below the line and not 196608.
    EXPECT_EQ(CoinsPerGame(SettingFigures(t, 0), Center), (Fraction{188615, 65536}));
}

TEST(Odds, TypesDifferOnlyByTheirPayoutRules) {
    const MachineTable table = DefaultMachineTable();
    for (int s = 0; s < SettingCount; ++s) {
        const OddsFigures f = SettingFigures(table, s);
        const int64_t center = CoinsPaid(f, Center);
        EXPECT_EQ(CoinsPaid(f, Ladies), center);
        // Couple pays 4 coins for a corner cherry where Center pays 2, and Classic 116 for a REG
        // where Center pays 103. The difference is therefore an exact multiple of the draws
        // concerned.
        EXPECT_EQ(CoinsPaid(f, Couple) - center, f.counts[CornerCherry] * (4 - 2));
        EXPECT_EQ(CoinsPaid(f, Classic) - center, (f.counts[SingleReg] + f.counts[CherryReg]) * (116 - 103));
    }
}

TEST(Odds, BonusRatesAndSlicesOfTheDefaultTable) {
    const OddsFigures f = SettingFigures(DefaultMachineTable(), 0);
    // The second argument picks the bonus: 1 counts the three kinds of BIG, 2 the two kinds of
    // REG, and 0 both together.
    EXPECT_EQ(BonusDraws(f, 1), 163 + 45 + 20);
    EXPECT_EQ(BonusDraws(f, 2), 98 + 54);
    EXPECT_EQ(BonusDraws(f, 0), 163 + 45 + 20 + 98 + 54);
    // A miss has no weight of its own: it gets the draws the other outcomes leave, here 44219.
    EXPECT_EQ(f.counts[Miss], 65536 - 21317);
}

TEST(Odds, MixWeighsEachSettingByItsShare) {
    const MachineTable table = DefaultMachineTable();
    SettingOdds odds;
    // weight[0] is not set, because setting 1 takes what the other five leave: 100 - 70 = 30.
    odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
    const SettingCounts shares = CountSettings(odds);
    EXPECT_EQ(shares, (SettingCounts{30, 26, 20, 14, 7, 3}));
    const OddsFigures mix = MixFigures(table, odds);
    // Each setting's 65536 draws count once per share, and the shares add up to 100. This keeps
    // the mix in whole numbers.
    EXPECT_EQ(mix.draws, int64_t{65536} * 100);
    int64_t paid = 0;
    for (int s = 0; s < SettingCount; ++s) paid += shares[s] * CoinsPaid(SettingFigures(table, s), Center);
    EXPECT_EQ(PayoutRate(mix, Center), Reduced(paid, int64_t{65536} * 100 * 3));
    int64_t total = 0;
    for (int64_t c : mix.counts) total += c;
    EXPECT_EQ(total, mix.draws);
}

// The installation's rule: running sums of settings 6 down to 2 against
// r = 0..99, strictly less than; setting 1 takes the rest.
TEST(Odds, SettingSharesOfOddFiles) {
    struct Case {
        const char* name;
        int w6, w5, w4, w3, w2;
        SettingCounts shares;  // setting 1 first
    };
    // In the negative case the running sums are 10, 5, 25, 25, 25: setting 6 takes r = 0..9,
    // setting 5 nothing, setting 4 takes 10..24, and setting 1 the other 75. In the last case
    // INT_MIN + INT_MAX + 50 = 49, so setting 4 takes 0..48.
    const Case cases[] = {
        {"defaults", 3, 7, 14, 20, 26, {30, 26, 20, 14, 7, 3}},
        {"no value lines", 0, 0, 0, 0, 0, {100, 0, 0, 0, 0, 0}},
        {"60 and 60: setting 5 loses what passes 100", 60, 60, 0, 0, 0, {0, 0, 0, 0, 40, 60}},
        {"100 first", 100, 0, 0, 0, 0, {0, 0, 0, 0, 0, 100}},
        {"a negative weight takes from the sum", 10, -5, 20, 0, 0, {75, 0, 0, 15, 0, 10}},
        {"all negative", -10, -20, -30, -40, -50, {100, 0, 0, 0, 0, 0}},
        {"huge weights do not overflow", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, {0, 0, 0, 0, 0, 100}},
        {"most negative then huge", INT_MIN, INT_MAX, 50, 0, 0, {51, 0, 0, 49, 0, 0}},
    };
    for (const Case& c : cases) {
        SettingOdds odds;
        odds.weight[5] = c.w6, odds.weight[4] = c.w5, odds.weight[3] = c.w4, odds.weight[2] = c.w3,
        odds.weight[1] = c.w2;
        EXPECT_EQ(CountSettings(odds), c.shares) << c.name;
    }
}

TEST(Odds, SlicesOfOddWeightsAlwaysCoverEveryDraw) {
    MachineTable table{};
    const int weights[][OutcomeCount] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {-100, 50, 0, 200, -300, 70000, 5, 5},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX, INT_MIN, 10, 20, 30, 40, 50},
        {30000, 30000, 30000, 1, 1, 1, 1, 1},
    };
    for (const auto& row : weights) {
        // Each outcomeTable entry points to one weight array of the table, so the columns of a row
        // follow that table's order. Only setting 1 is filled.
        for (int i = 0; i < OutcomeCount; ++i) (table.*outcomeTable[i].weights)[0] = row[i];
        const OutcomeCounts counts = CountOutcomes(table, 0);
        int64_t total = 0;
        for (int64_t c : counts) {
            // Checked one by one, since a negative slice could hide in a total that still comes to
            // 65536.
            EXPECT_GE(c, 0);
            total += c;
        }
        EXPECT_EQ(total, 65536);
        // Every figure stays finite and exact.
        const Fraction rate = PayoutRate(SettingFigures(table, 0), Classic);
        EXPECT_GT(rate.denominator, 0);
    }
    // A single BIG of weight -100 takes nothing; single REG's sum (-50)
    // is still below 0, cherry REG's (150) gives 0..149.
    for (int i = 0; i < OutcomeCount; ++i) (table.*outcomeTable[i].weights)[0] = weights[1][i];
    // The loop above left the last row in the table, so the second row had to be written back
    // first.
    const OutcomeCounts counts = CountOutcomes(table, 0);
    EXPECT_EQ(counts[SingleBig], 0);
    EXPECT_EQ(counts[SingleReg], 0);
    EXPECT_EQ(counts[CherryBig], 0);
    EXPECT_EQ(counts[CherryReg], 150);
    // The sum drops to -150 here, but draws 0..149 are already taken and stay with cherry REG.
    EXPECT_EQ(counts[MiddleCherryBig], 0);
    // Grape's sum, 69850, passes the last draw, so it takes 150..65535 and leaves nothing for the
    // outcomes after it or for a miss.
    EXPECT_EQ(counts[Grape], 65536 - 150);
    EXPECT_EQ(counts[Miss], 0);
}

TEST(Odds, PercentRoundsHalfAwayFromZero) {
    EXPECT_EQ(PercentHundredths({1, 3}), 3333);
    EXPECT_EQ(PercentHundredths({2, 3}), 6667);
    // Exactly half a hundredth, the tie that tells this rounding from truncation; the negative
    // twin below must go to -1, not 0.
    EXPECT_EQ(PercentHundredths({1, 20000}), 1);  // 0.005 %
    EXPECT_EQ(PercentHundredths({-1, 20000}), -1);
    EXPECT_EQ(PercentHundredths({-2, 3}), -6667);
    // The sign moves to the numerator and the denominator stays positive; zero takes the single
    // form 0/1.
    EXPECT_EQ(Reduced(6, -4), (Fraction{-3, 2}));
    EXPECT_EQ(Reduced(0, 7), (Fraction{0, 1}));
}

}  // namespace
