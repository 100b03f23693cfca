// How sure the estimate can get, against futures played with the game's own
// lottery (every draw of every game) and estimated with the estimate itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <cstdio>

#include "analysis/analysis.h"

namespace {

// Sureness and the hand-played futures both start from one estimate, `now`, so they differ only in
// how the futures are played and in sampling noise.
TEST(Sureness, AgainstFuturesPlayedDrawByDraw) {
    const MachineTable table = DefaultMachineTable();
    const SettingOdds odds = DefaultSettingOdds();
    MachineCounts counts;
    counts.games = 3000;
    counts.wins[SingleBig] = 8, counts.wins[SingleReg] = 7, counts.wins[Grape] = 482;
    // These bonuses were not counted, so they are marked unknown instead of passing as zeros that
    // were seen.
    counts.unknown[CherryBig] = counts.unknown[CherryReg] = counts.unknown[MiddleCherryBig] = true;
    const SettingEstimate now = EstimateSetting(table, odds, counts);
    ASSERT_EQ(now.result, EstimateResult::Done);
    const double high = HighChances(now).atLeast4;
    ASSERT_GT(high, 0.2);
    ASSERT_LT(high, 0.8);  // not sure yet

    const int64_t horizons[] = {2000, 6000};
    // The 4000 here is also the divisor in the error of sureByClosing below; change the two
    // together.
    const SurenessFigures f = Sureness(table, now, counts.games, horizons, {4000, 7, 100});
    ASSERT_EQ(f.at.size(), 2u);
    EXPECT_EQ(f.at[0].games, 2000);
    EXPECT_EQ(f.at[1].games, 5000);  // cut at the closing

    // The same futures drawn game by game: a setting from the estimate, the
    // outcome of each draw as the lottery walks it, the estimate of the
    // counts so far from the chances now, every 100 games.
    std::array<std::unique_ptr<OutcomeByDraw>, SettingCount> byDraw;
    for (int s = 0; s < SettingCount; ++s) {
        byDraw[s] = std::make_unique<OutcomeByDraw>();
        FillOutcomeByDraw(table, s, *byDraw[s]);
    }
    std::mt19937_64 random(11);
    std::discrete_distribution<int> settingOf(now.chance.begin(), now.chance.end());
    constexpr int Futures = 500;
    int above1000 = 0, below1000 = 0, above2000 = 0, below2000 = 0, sureBy = 0;  // at 2000 and 5000 more
    std::vector<int64_t> firstSure;
    for (int i = 0; i < Futures; ++i) {
        const int setting = settingOf(random);
        // Counts start empty because now.chance already carries the first 3000 games; adding those
        // here would weigh them twice.
        MachineCounts future;
        int64_t sureAt = -1;
        for (int64_t game = 1; game <= 5000; ++game) {
            // The low 16 bits pick one of 65536 equally likely draws. A draw may give no outcome,
            // so the range check must come before outcomeTable is indexed.
            const int outcome = (*byDraw[setting])[random() & 0xFFFF];
            if (outcome < OutcomeCount && IsCounted(outcomeTable[outcome])) future.wins[outcome] += 1;
            future.games = game;
            if (game % 100 != 0) continue;
            const double h = HighChances(EstimateSettingFrom(table, now.chance, future)).atLeast4;
            // Keeps the first look that was sure, even if the chance later drifts back; the counts
            // below take the state at their own game only.
            if (sureAt < 0 && (h > 0.9 || h < 0.1)) sureAt = game;
            if (game == 2000) above1000 += h > 0.9, below1000 += h < 0.1;
            if (game == 5000) above2000 += h > 0.9, below2000 += h < 0.1;
        }
        sureBy += sureAt > 0;
        // A future that never got sure sorts behind all others, so it still weighs in the median.
        firstSure.push_back(sureAt > 0 ? sureAt : 1 << 30);
    }
    // Both figures are sampled, so their variances add. With 150 of 500 and an error of 0.007, p
    // is 0.3, both is about 0.022 and the tolerance about 0.088. The 1e-3 keeps some room when
    // both errors are 0.
    auto near = [](double computed, double error, int simulated) {
        const double p = static_cast<double>(simulated) / Futures;
        const double both = std::sqrt(error * error + p * (1 - p) / Futures);
        EXPECT_NEAR(computed, p, 4 * both + 1e-3);
    };
    near(f.at[0].above90, f.at[0].above90Error, above1000);
    near(f.at[0].below10, f.at[0].below10Error, below1000);
    near(f.at[1].above90, f.at[1].above90Error, above2000);
    near(f.at[1].below10, f.at[1].below10Error, below2000);
    near(f.sureByClosing, std::sqrt(f.sureByClosing * (1 - f.sureByClosing) / 4000), sureBy);
    std::sort(firstSure.begin(), firstSure.end());
    // Index 249 of 500: a real number of games only if at least 250 futures got sure.
    const int64_t median = firstSure[(Futures - 1) / 2];
    if (f.medianGames >= 0 && median < (1 << 30)) {
        EXPECT_NEAR(static_cast<double>(f.medianGames), median, 300);
    } else {
        // At least one side has no median here, so the check passes only if both have none.
        EXPECT_EQ(f.medianGames < 0, median >= (1 << 30));
    }
    std::printf("sureness at 2000: %.3f / %.3f (drawn %.3f / %.3f); at 5000: %.3f / %.3f (drawn %.3f / %.3f); "
                "median %lld (drawn %lld)\n",
                f.at[0].above90, f.at[0].below10, above1000 / double(Futures), below1000 / double(Futures), f.at[1].above90,
                f.at[1].below10, above2000 / double(Futures), below2000 / double(Futures),
                static_cast<long long>(f.medianGames), static_cast<long long>(median));
    // More games, surer: the chance of either end grows.
    EXPECT_GT(f.at[1].above90 + f.at[1].below10, f.at[0].above90 + f.at[0].below10);
}

// Already sure, or closed: nothing left to learn.
TEST(Sureness, AlreadySureOrClosed) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate sure;
    // Settings 4 to 6 hold the whole chance, so at least 4 is certain before another game is
    // played.
    sure.chance = {0, 0, 0, 0.5, 0.3, 0.2};
    const int64_t horizons[] = {1000};
    const SurenessFigures f = Sureness(table, sure, 3000, horizons, {200, 1, 100});
    EXPECT_EQ(f.medianGames, 0);
    EXPECT_EQ(f.at[0].above90, 1.0);
    SettingEstimate open;
    // Settings 4 to 6 sum to 0.4, so this one is undecided, and with no games left its horizon is
    // dropped, not shortened.
    open.chance = {0.3, 0.2, 0.1, 0.2, 0.1, 0.1};
    const SurenessFigures closed = Sureness(table, open, DayGames, horizons, {200, 1, 100});
    EXPECT_TRUE(closed.at.empty());
    EXPECT_EQ(closed.medianGames, -1);
    EXPECT_EQ(closed.sureByClosing, 0);
}

}  // namespace
