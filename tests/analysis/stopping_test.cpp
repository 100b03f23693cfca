// Stop when it pays, against a brute-force dynamic programme on a table
// small enough to enumerate, and inside its two bounds on the real tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "analysis/analysis.h"

namespace {

// Two kinds of machine that differ only in single BIG (1200 draws in 65536
// on settings 4 to 6, 400 on 1 to 3), every other weight 0: a game is a BIG
// (311 coins) or a miss, and the BIGs seen are all there is to know. 400
// games are left; the chance of BIG is p1 or p2.
struct Tiny {
    MachineTable table{};
    double p[2] = {400.0 / LotteryRange, 1200.0 / LotteryRange};
    double gain[2] = {};
    Tiny() {
        for (int s = 0; s < SettingCount; ++s) table.singleBig[s] = s < 3 ? 400 : 1200;
        for (int k = 0; k < 2; ++k) gain[k] = p[k] * PayoutOn(SingleBig, Center) - GameBet;
    }
};

double LogBinomial(int n, int k, double p) {
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
           (n - k) * std::log1p(-p);
}

TEST(StopWorth, AgainstABruteForceProgrammeOnATinyTable) {
    const Tiny tiny;
    constexpr int Left = 400;
    const StopTable stop = MakeStopTable(tiny.table, Center, 50, Left);
    for (const double high : {0.2, 0.4, 0.6}) {
        SettingEstimate estimate;
        estimate.chance = {1 - high, 0, 0, high, 0, 0};
        const double w[2] = {1 - high, high};
        const StopFigures f = StopWorth(stop, estimate, DayGames - Left);
        ASSERT_EQ(f.gamesLeft, Left);

        // The family by hand: look after k games, where n BIGs were seen go
        // on iff the rest is worth more than 0 under the chances then.
        double family = std::max(0.0, Left * (w[0] * tiny.gain[0] + w[1] * tiny.gain[1]));
        for (int k = 50; k < Left; k += 50) {
            double worth = k * (w[0] * tiny.gain[0] + w[1] * tiny.gain[1]);
            for (int n = 0; n <= k; ++n) {
                double g = 0;
                for (int s = 0; s < 2; ++s) g += w[s] * std::exp(LogBinomial(k, n, tiny.p[s])) * tiny.gain[s];
                worth += (Left - k) * std::max(0.0, g);
            }
            family = std::max(family, worth);
        }
        EXPECT_NEAR(f.worth, family, 1e-6 * (1 + family)) << high;

        // The best of all: decide again after every game, by backward
        // induction over (games played, BIGs seen).
        std::vector<double> value(Left + 2, 0.0), before(Left + 2, 0.0);
        for (int t = Left - 1; t >= 0; --t) {
            for (int n = 0; n <= t; ++n) {
                // Chances given n BIGs in t games.
                const double a = w[0] * std::exp(LogBinomial(t, n, tiny.p[0]) - LogBinomial(t, n, tiny.p[1]));
                const double q1 = w[1] / (a + w[1]), q0 = 1 - q1;
                const double pBig = q0 * tiny.p[0] + q1 * tiny.p[1];
                const double goOn = q0 * tiny.gain[0] + q1 * tiny.gain[1] + pBig * value[n + 1] + (1 - pBig) * value[n];
                before[n] = std::max(0.0, goOn);
            }
            std::swap(value, before);
        }
        const double best = value[0];
        EXPECT_LE(f.worth, best + 1e-9) << high;
        EXPECT_GE(f.worth, f.bestFixed) << high;
        EXPECT_LE(best, f.knownWorth + 1e-9) << high;
        // One look already takes a good part of what deciding after every
        // game gives beyond the best fixed N (about half on this table).
        EXPECT_GT(f.worth - f.bestFixed, 0.4 * (best - f.bestFixed)) << high;
        std::printf("tiny table, %.0f %% high: fixed %.2f, one look %.2f, every game %.2f, known %.2f\n", 100 * high,
                    f.bestFixed, f.worth, best, f.knownWorth);
    }
}

// On the real tables: never below the best fixed N, never above the worth
// were the setting known, for a fresh machine and along a day's counts.
TEST(StopWorth, InsideItsBoundsOnTheRealTables) {
    const MachineTable table = DefaultMachineTable();
    const SettingOdds odds = DefaultSettingOdds();
    for (int type = Center; type <= Classic; type += 3) {
        const StopTable stop = MakeStopTable(table, type);
        struct Case {
            int64_t games, singleBig, singleReg, grape;
        };
        const Case cases[] = {{0, 0, 0, 0}, {3000, 7, 6, 480}, {3000, 13, 12, 520}, {6000, 20, 18, 980}, {7900, 30, 25, 1300}};
        for (const Case& c : cases) {
            MachineCounts counts;
            counts.games = c.games;
            counts.wins[SingleBig] = c.singleBig, counts.wins[SingleReg] = c.singleReg, counts.wins[Grape] = c.grape;
            counts.unknown[CherryBig] = counts.unknown[CherryReg] = counts.unknown[MiddleCherryBig] = true;
            const SettingEstimate e = EstimateSetting(table, odds, counts);
            const StopFigures f = StopWorth(stop, e, c.games);
            EXPECT_GE(f.worth, f.bestFixed - 1e-9) << type << " " << c.games;
            EXPECT_LE(f.worth, f.knownWorth + 1e-9) << type << " " << c.games;
            EXPECT_GE(f.chanceGoOn, 0);
            EXPECT_LE(f.chanceGoOn, 1 + 1e-9);
        }
    }
    // A fresh Center machine: playing to the closing loses, looking again wins.
    const StopTable center = MakeStopTable(table, Center);
    const SettingEstimate fresh = EstimateSetting(table, odds, MachineCounts{});
    const StopFigures f = StopWorth(center, fresh, 0);
    EXPECT_LT(f.toClosing, 0);
    EXPECT_GT(f.worth, 50);
    EXPECT_GT(f.lookAfter, 0);
    EXPECT_LT(f.lookAfter, DayGames);
    EXPECT_EQ(StopWorth(center, fresh, DayGames).worth, 0);
}

}  // namespace
