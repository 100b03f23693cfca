// Net coins over many games against figures computed another way: a
// two-outcome table whose sum is a binomial in closed form, the exact mean,
// and the day simulator's quantiles within their sampling error; and play on
// or leave against cases whose money follows from the coins alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/analysis.h"

namespace {

// The chance of k wins in n games at p, from logarithms of the factorials.
double Binomial(int n, int k, double p) {
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                    (n - k) * std::log1p(-p));
}

// Only single BIGs (1 in 256) and misses: the net coins of n games are
// 311 K - 3 n with K binomial, so each value's chance is known in closed form.
TEST(NetCoins, ABinomialInClosedForm) {
    MachineTable table{};
    for (int s = 0; s < SettingCount; ++s) table.singleBig[s] = 256;
    const double p = 1.0 / 256;
    for (int n : {1, 7, 300, 1000, 5000}) {
        SCOPED_TRACE(n);
        const CoinsDistribution d = NetCoinsOfGames(table, Center, 0, n);
        double above = 0, cumulative = 0;
        int64_t q5 = INT64_MIN;
        for (int k = 0; k <= n; ++k) {
            const double chance = Binomial(n, k, p);
            const int64_t net = 311LL * k - 3LL * n;
            if (net > 0) above += chance;
            cumulative += chance;
            if (q5 == INT64_MIN && cumulative >= 0.05) q5 = net;
            const int64_t at = net - d.low;
            const double computed = at >= 0 && at < static_cast<int64_t>(d.chance.size()) ? d.chance[at] : 0.0;
            if (chance > 1e-12) {
                EXPECT_NEAR(computed, chance, 1e-12 + chance * 1e-9) << "K = " << k;
            }
        }
        // Sums over thousands of values: the transform's rounding adds up.
        EXPECT_NEAR(ChanceAbove(d, 0), above, 1e-10);
        EXPECT_EQ(QuantileOf(d, 0.05), q5);
        EXPECT_NEAR(MeanOf(d), n * (311 * p - 3), 1e-6 * n);
        EXPECT_LT(d.dropped, 1e-12);
    }
}

// The mean of the distribution is the exact expectation of the odds
// figures, for the types that pay differently, at the worst and best settings.
TEST(NetCoins, MeanIsTheExactExpectation) {
    const MachineTable table = DefaultMachineTable();
    for (int type : {Center, Couple, Classic}) {
        for (int s : {0, 5}) {
            const CoinsDistribution d = NetCoinsOfGames(table, type, s, 8000);
            const double exact = ToDouble(NetCoins(SettingFigures(table, s), type, 8000));
            EXPECT_NEAR(MeanOf(d), exact, 1e-6) << "type " << type << " setting " << s + 1;
            double total = 0;
            for (double c : d.chance) total += c;
            EXPECT_NEAR(total + d.dropped, 1.0, 1e-9);
        }
    }
}

// Days of the simulator that never run short of coins are plain sums of
// games: their 5, 50 and 95 % points must fall where the exact distribution
// puts them, within the sampling error of so many days (four standard
// errors of the share below each point).
TEST(NetCoins, TheSimulatorAgreesWithinItsError) {
    const MachineTable table = DefaultMachineTable();
    auto tables = std::make_unique<DayTable>();
    for (int type : {Center, Classic}) {
        for (int s : {0, 5}) {
            SCOPED_TRACE("type " + std::to_string(type) + " setting " + std::to_string(s + 1));
            FillDayTable(table, type, s, *tables);
            DayPlan plan;
            plan.tables.fill(tables.get());
            plan.settingByDraw.fill(static_cast<int8_t>(s));
            plan.rules.games = 2000;
            plan.rules.startCoins = 100000;  // never short: no investment
            DayRun run;
            run.days = 4000;
            run.seed = 11;
            const std::vector<DayResult> days = PlayDays(plan, run);
            std::vector<int64_t> nets;
            for (const DayResult& day : days) {
                EXPECT_EQ(day.investment, 0);
                nets.push_back(day.net);
            }
            std::sort(nets.begin(), nets.end());
            const CoinsDistribution exact = NetCoinsOfGames(table, type, s, 2000);
            const double n = static_cast<double>(nets.size());
            for (double q : {0.05, 0.5, 0.95}) {
                const int64_t simulated = nets[static_cast<size_t>(std::ceil(q * n)) - 1];
                const double error = 4 * std::sqrt(q * (1 - q) / n);
                // The exact chance below the simulated point and at or below it bracket q.
                EXPECT_LE(ChanceBelow(exact, simulated), q + error) << q;
                EXPECT_GE(1 - ChanceAbove(exact, simulated), q - error) << q;
            }
        }
    }
}

// With coins enough for every game and an exchange rate of 1, the money of
// playing on is the net coins themselves: the simulated money must meet the
// exact net coins within its stated error.
TEST(PlayOn, MoneyMeetsTheCoinsWhereNoInvestmentCanCome) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate estimate;
    estimate.chance = {0.5, 0, 0, 0, 0, 0.5};
    MachineNow now;
    now.type = Center;
    now.gamesPlayed = 3000;
    now.coins = 50000;
    now.exchangeRate = 1;
    const PlayOnFigures f = PlayOn(table, estimate, now, 2000, {2000, 5, 1});
    EXPECT_EQ(f.games, 2000);
    const double exact =
        0.5 * 2000 * (ToDouble(NetCoins(SettingFigures(table, 0), Center, 1)) +
                      ToDouble(NetCoins(SettingFigures(table, 5), Center, 1)));
    EXPECT_NEAR(f.expectedNet, exact, 1e-9);
    EXPECT_GT(f.moneyError, 0);
    EXPECT_NEAR(f.expectedMoney, f.expectedNet, 4 * f.moneyError);
    EXPECT_NEAR(f.chanceMoneyAhead, f.chanceNetAhead, 4 * f.chanceMoneyAheadError + 0.001);
    EXPECT_LT(f.net5, f.net95);
    EXPECT_NEAR(static_cast<double>(f.money5), static_cast<double>(f.net5), 150);
    EXPECT_NEAR(static_cast<double>(f.money95), static_cast<double>(f.net95), 150);
}

// The investments cost money the coins do not show: with no coins in hand
// and the hall's spread (47 lent, 60 taken back), the money falls short of
// what the net coins would buy at par, and the same seed gives the same figures.
TEST(PlayOn, InvestmentsAndTheClosing) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate estimate;
    estimate.chance = {1, 0, 0, 0, 0, 0};
    MachineNow now;
    now.gamesPlayed = 7500;
    const PlayOnFigures f = PlayOn(table, estimate, now, 2000, {500, 3, 1});
    EXPECT_EQ(f.games, 500);  // the hall closes at 8000
    EXPECT_LT(f.expectedMoney, f.expectedNet / 60.0);
    const PlayOnFigures again = PlayOn(table, estimate, now, 2000, {500, 3, 1});
    EXPECT_EQ(again.expectedMoney, f.expectedMoney);
    EXPECT_EQ(again.money5, f.money5);

    now.gamesPlayed = 8000;
    EXPECT_EQ(PlayOn(table, estimate, now, 1000, {100, 3, 1}).games, 0);
    EXPECT_TRUE(DefaultHorizons(8000).empty());
    EXPECT_EQ(DefaultHorizons(0), (std::vector<int64_t>{1000, 2000, 8000}));
    EXPECT_EQ(DefaultHorizons(6500), (std::vector<int64_t>{1000, 1500}));
    EXPECT_EQ(DefaultHorizons(7400), (std::vector<int64_t>{600}));
}

// The stated error of the money is the real one: over 40 seeds the spread
// of the expected money stays within 1.3 times the error each run states,
// for an estimate spread over every setting (where every setting's days
// playing the same seeds made the old error about half the spread).
TEST(PlayOn, TheMoneyErrorIsTheSpreadOverSeeds) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate estimate;
    estimate.chance = {0.25, 0.2, 0.2, 0.15, 0.1, 0.1};
    MachineNow now;
    now.gamesPlayed = 3000;
    constexpr int Seeds = 40;
    double sum = 0, squares = 0, stated = 0, aheadSum = 0, aheadSquares = 0, aheadStated = 0;
    for (uint64_t seed = 1; seed <= Seeds; ++seed) {
        const PlayOnFigures f = PlayOn(table, estimate, now, 300, {60, seed, 1});
        sum += f.expectedMoney;
        squares += f.expectedMoney * f.expectedMoney;
        stated += f.moneyError / Seeds;
        aheadSum += f.chanceMoneyAhead;
        aheadSquares += f.chanceMoneyAhead * f.chanceMoneyAhead;
        aheadStated += f.chanceMoneyAheadError / Seeds;
    }
    const double spread = std::sqrt((squares - sum * sum / Seeds) / (Seeds - 1));
    const double aheadSpread = std::sqrt((aheadSquares - aheadSum * aheadSum / Seeds) / (Seeds - 1));
    EXPECT_LT(spread, 1.3 * stated);
    EXPECT_GT(spread, stated / 1.3);
    EXPECT_LT(aheadSpread, 1.3 * aheadStated);
    EXPECT_GT(aheadSpread, aheadStated / 1.3);
}

// Each question its own luck: other counts or another machine state give
// other days; the same question the same.
TEST(PlayOn, EachQuestionHasItsOwnSeed) {
    MachineCounts counts;
    counts.games = 3000;
    counts.wins[SingleBig] = 7;
    MachineNow now;
    now.gamesPlayed = 3000;
    const uint64_t seed = QuestionSeed(1, counts, now);
    EXPECT_EQ(seed, QuestionSeed(1, counts, now));
    EXPECT_NE(seed, QuestionSeed(2, counts, now));
    MachineCounts other = counts;
    other.wins[SingleBig] = 8;
    EXPECT_NE(seed, QuestionSeed(1, other, now));
    other = counts;
    other.unknown[Grape] = true;
    EXPECT_NE(seed, QuestionSeed(1, other, now));
    other = counts;
    other.totals[0] = 7;
    EXPECT_NE(seed, QuestionSeed(1, other, now));
    MachineNow coins = now;
    coins.coins = 50;
    EXPECT_NE(seed, QuestionSeed(1, counts, coins));
}

}  // namespace
