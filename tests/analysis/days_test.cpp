// Whole days: each day against a plain game-by-game day built on the game's
// own lottery (investments, the lowest point, a full history, the exchange),
// seeds and threads, samples, the mix, and a long run against the exact odds.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <thread>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "play/play.h"
#include "play/play_local.h"

namespace {

// Owns the machine's table and its six day tables, one for each setting. The plan only holds
// pointers into those tables, so a Machine must outlive each use of its plan.
struct Machine {
    MachineTable table;
    std::unique_ptr<DayTable[]> tables{new DayTable[SettingCount]};
    DayPlan plan;
    Machine(const MachineTable& t, int type, int setting, DayRules rules = {}) : table(t) {
        for (int s = 0; s < SettingCount; ++s) {
            FillDayTable(table, type, s, tables[s]);
            plan.tables[s] = &tables[s];
        }
        // Whatever the day's setting draw gives, the plan answers with this one setting, counted
        // from 0. The mix test overwrites this map.
        plan.settingByDraw.fill(static_cast<int8_t>(setting));
        plan.rules = rules;
    }
};

// A day as the play loop plays it in quick mode, one frame per game, on the
// hall's installed machine with the game's own DrawOutcome and Payout.
DayResult PlainDay(const Machine& m, int type, uint64_t seed, std::vector<int32_t>* samples, int every) {
    const DayRules& rules = m.plan.rules;
    const DayDraws draws = DrawsOfDay(seed, std::max(0, rules.games));
    // DrawOutcome and Payout take no table, type or setting and go by the global hall, so the
    // reset comes first and the three are installed after it. That shared state also keeps
    // PlainDay to one thread.
    ResetHallState();
    hall.table = m.table;
    hall.session.machineType = type;
    hall.session.setting = m.plan.settingByDraw[draws.setting];
    // The first lend is counted before any game and adds no history record. From here on, coins
    // equals investment x lendRate + net.
    int64_t coins = rules.lendRate, net = 0, lowest = 0, investment = 1;
    int records = 0, big = 0, reg = 0, games = 0;
    DayResult day;
    day.setting = static_cast<int8_t>(hall.session.setting);
    if (samples) samples->push_back(0);
    for (;;) {
        // Tested before the game limit, so a history that fills in the day's last game still
        // counts as full. One game can add two records, a lend and a bonus, hence a comparison
        // with "greater than" and not with equality.
        if (records > HistorySize - 1) {
            day.historyFull = true;
            break;
        }
        if (games >= rules.games) break;
        // At most one lend a game, even if coins stay short. With lend 47, 15 misses leave 2 coins
        // and the 16th game lends again: 49 - 3 = 46. With lend 1, two misses go 1, 2, -1, 0, -3.
        if (coins < 3) {
            investment += 1;
            coins += rules.lendRate;
            records += 1;
        }
        const Outcome outcome = DrawOutcome(draws.games[games]);
        games += 1;
        coins += Payout(outcome) - 3;
        net += Payout(outcome) - 3;
        lowest = std::min(lowest, net);
        // Miss is ruled out first so that it never serves as an index into outcomeTable. Of the
        // kinds that are recorded, 1 counts as a BIG and any other as a REG.
        if (outcome != Miss && outcomeTable[outcome].historyKind != 0) {
            records += 1;
            (outcomeTable[outcome].historyKind == 1 ? big : reg) += 1;
        }
        if (samples && games % every == 0) samples->push_back(static_cast<int32_t>(net));
    }
    if (samples) {
        // A day cut short by a full history has too few samples; its final net fills the remaining
        // places.
        while (static_cast<int>(samples->size()) < SamplesPerDay(rules.games, every)) {
            samples->push_back(static_cast<int32_t>(net));
        }
    }
    day.net = net;
    day.lowest = lowest;
    day.investment = investment;
    day.coins = coins;
    // Whole units only: 100 coins at 60 give 1. A rate of 0 or less gives no cash, which also
    // avoids dividing by 0.
    day.cash = rules.exchangeRate > 0 ? coins / rules.exchangeRate : 0;
    day.games = games;
    day.big = big;
    day.reg = reg;
    return day;
}

void ExpectSameDay(const DayResult& a, const DayResult& b, const std::string& what) {
    EXPECT_EQ(a.net, b.net) << what;
    EXPECT_EQ(a.lowest, b.lowest) << what;
    EXPECT_EQ(a.investment, b.investment) << what;
    EXPECT_EQ(a.coins, b.coins) << what;
    EXPECT_EQ(a.cash, b.cash) << what;
    EXPECT_EQ(a.games, b.games) << what;
    EXPECT_EQ(a.big, b.big) << what;
    EXPECT_EQ(a.reg, b.reg) << what;
    EXPECT_EQ(a.setting, b.setting) << what;
    EXPECT_EQ(a.historyFull, b.historyFull) << what;
}

// Bonuses come so often that the history fills before the day ends.
MachineTable BonusHeavyTable() {
    // Single BIG and single REG together take 4000 of the 65536 draws, about one game in 16, or
    // some 490 records in 8000 games before lends and other bonuses.
    MachineTable table = DefaultMachineTable();
    for (int s = 0; s < SettingCount; ++s) table.singleBig[s] = 2000, table.singleReg[s] = 2000;
    return table;
}

TEST(Days, EachDayMatchesAPlainDayOnTheGamesLottery) {
    struct Case {
        const char* name;
        MachineTable table;
        int type, setting;
        DayRules rules;
    };
    // The rules are games, lend rate and exchange rate, in that order. Settings count from 0, so 5
    // is setting 6.
    const Case cases[] = {
        {"setting 1, hall rates", DefaultMachineTable(), Center, 0, {8000, 47, 60}},
        {"setting 6 on Classic", DefaultMachineTable(), Classic, 5, {8000, 47, 60}},
        {"Couple, short day", DefaultMachineTable(), Couple, 2, {777, 50, 50}},
        {"lend 1: coins stay short", DefaultMachineTable(), Ladies, 0, {3000, 1, 60}},
        {"lend 0 and exchange 0", DefaultMachineTable(), Center, 0, {2000, 0, 0}},
        {"negative lend", DefaultMachineTable(), Center, 3, {1000, -7, -2}},
        {"a full history ends the day", BonusHeavyTable(), Center, 0, {8000, 47, 60}},
        {"a full history with investments", BonusHeavyTable(), Center, 0, {8000, 3, 60}},
        {"no games", DefaultMachineTable(), Center, 0, {0, 47, 60}},
        {"one game", DefaultMachineTable(), Center, 0, {1, 47, 60}},
        {"everything misses", MachineTable{}, Center, 0, {8000, 47, 60}},
        {"huge lend", DefaultMachineTable(), Center, 0, {8000, INT_MAX, 1}},
    };
    for (const Case& c : cases) {
        const Machine m(c.table, c.type, c.setting, c.rules);
        bool sawFull = false;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
            // Neither spacing divides every day length: 8000 is 160 x 50 but leaves 6 over at 7,
            // while 777 is 111 x 7 but leaves 27 over at 50.
            for (int every : {50, 7}) {
                // PlayDay writes through a bare pointer, so its vector needs its full size
                // beforehand. PlainDay appends, so the expected one starts empty.
                std::vector<int32_t> expectedSamples, samples(SamplesPerDay(c.rules.games, every));
                const DayResult expected = PlainDay(m, c.type, seed, &expectedSamples, every);
                ExpectSameDay(PlayDay(m.plan, seed, samples.data(), every), expected, what);
                EXPECT_EQ(samples, expectedSamples) << what << ", every " << every;
                sawFull = sawFull || expected.historyFull;
            }
            // Without samples the blocks differ; the figures may not.
            ExpectSameDay(PlayDay(m.plan, seed, nullptr, 50), PlainDay(m, c.type, seed, nullptr, 50), what);
        }
        // Picked by the words in the case's name: renaming such a case drops this check, which
        // proves that at least one seed really filled the history.
        if (std::string(c.name).find("full history") != std::string::npos) {
            EXPECT_TRUE(sawFull) << c.name;
        }
    }
}

TEST(Days, SameSeedSameFiguresWithAnyNumberOfThreads) {
    const Machine m(DefaultMachineTable(), Center, 0);
    DayRun run;
    run.days = 3000;
    run.seed = 99;
    run.sampledDays = 100;
    std::vector<int32_t> oneSamples, manySamples;
    run.threads = 1;
    const std::vector<DayResult> one = PlayDays(m.plan, run, &oneSamples);
    run.threads = 3;
    std::atomic<int64_t> done{0};
    // Only the second run reports its games, so the counter must equal the games of one run, not
    // two.
    run.gamesDone = &done;
    const std::vector<DayResult> many = PlayDays(m.plan, run, &manySamples);
    ASSERT_EQ(one.size(), many.size());
    int64_t games = 0;
    for (size_t d = 0; d < one.size(); ++d) {
        ExpectSameDay(one[d], many[d], "day " + std::to_string(d));
        games += one[d].games;
    }
    EXPECT_EQ(oneSamples, manySamples);
    EXPECT_EQ(done.load(), games);
    // Another seed plays other days.
    run.seed = 100;
    // Two days are joined in one number, so a chance tie on one of them does not fail the test.
    // The run still points at done, which is why done was checked earlier.
    EXPECT_NE(PlayDays(m.plan, run)[0].net * 100000 + PlayDays(m.plan, run)[1].net, one[0].net * 100000 + one[1].net);
}

TEST(Days, AMixDayPlaysTheGamesOfItsSetting) {
    SettingOdds odds;
    // These weights add up to 90; setting 1 gets the 10 left of 100.
    odds.weight[5] = 20, odds.weight[4] = 20, odds.weight[3] = 20, odds.weight[2] = 20, odds.weight[1] = 10;
    Machine mix(DefaultMachineTable(), Center, 0);
    mix.plan.settingByDraw = SettingByDraw(odds);
    std::vector<std::unique_ptr<Machine>> fixed;
    for (int s = 0; s < SettingCount; ++s) fixed.push_back(std::make_unique<Machine>(DefaultMachineTable(), Center, s));
    int seen[SettingCount] = {};
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        const DayResult day = PlayDay(mix.plan, seed, nullptr, 50);
        seen[day.setting] += 1;
        // The same seed gives the same game draws, and a fixed plan ignores the setting draw, so
        // both days must agree in every figure.
        ExpectSameDay(PlayDay(fixed[day.setting]->plan, seed, nullptr, 50), day, "seed " + std::to_string(seed));
    }
    // The rarest settings expect 40 of the 400 days with a standard deviation of 6, so 15 lies
    // more than four deviations below.
    for (int s = 0; s < SettingCount; ++s) EXPECT_GT(seen[s], 15) << "setting " << s + 1;
}

// 12500 days of 8000 games: BIG and REG counts and the net coins per game
// within 5 standard deviations of the exact odds.
TEST(Days, LongRunAgreesWithTheExactOdds) {
    for (int s : {0, 5}) {
        // 8000 games cost at most 24000 coins, so a lend of 1000000 never runs short and no lend
        // takes up a history record.
        const Machine m(DefaultMachineTable(), Classic, s, DayRules{8000, 1000000, 60});
        DayRun run;
        run.days = 12500;
        run.seed = 7 + s;
        run.threads = 2;
        const std::vector<DayResult> days = PlayDays(m.plan, run);
        double games = 0, big = 0, reg = 0, net = 0;
        for (const DayResult& day : days) games += day.games, big += day.big, reg += day.reg, net += day.net;
        // 12500 x 8000 is exactly 10^8, so a single day ended early by a full history fails here.
        ASSERT_GE(games, 1e8);

        const OddsFigures f = SettingFigures(m.table, s);
        auto within = [&](double seen, double p, const char* what) {
            // The spread of a binomial count. For p = 1/256 and 10^8 games the mean is 390625 and
            // the deviation about 624, so the count may be off by some 3119.
            const double mean = games * p, sd = std::sqrt(games * p * (1 - p));
            EXPECT_LT(std::abs(seen - mean), 5 * sd) << what << " at setting " << s + 1;
        };
        within(big, BonusDraws(f, 1) / 65536.0, "BIG");
        within(reg, BonusDraws(f, 2) / 65536.0, "REG");
        double mean = 0, square = 0;
        // The loop runs one past the weighted outcomes to take in the misses, which cost 3 coins
        // each. Without them the mean would be far too high.
        for (int i = 0; i <= OutcomeCount; ++i) {
            const double p = f.counts[i] / 65536.0, x = PayoutOn(static_cast<Outcome>(i), Classic) - 3;
            mean += p * x, square += p * x * x;
        }
        // The variance of one game is the mean square less the squared mean; over independent
        // games variances add, hence the factor inside the root.
        const double sd = std::sqrt((square - mean * mean) * games);
        EXPECT_LT(std::abs(net - mean * games), 5 * sd) << "net coins at setting " << s + 1;
        EXPECT_NEAR(mean, ToDouble(NetCoins(f, Classic, 1)), 1e-12);
    }
}

// The days' draws themselves: every outcome's share of 10^8 draws within 5
// standard deviations, at a setting where all nine have a slice.
TEST(Days, DrawsGiveEveryOutcomeItsShare) {
    const MachineTable table = DefaultMachineTable();
    auto outcomes = std::make_unique<OutcomeByDraw>();
    FillOutcomeByDraw(table, 2, *outcomes);
    constexpr int Days = 12500, Threads = 2;
    OutcomeCounts seenBy[Threads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Thread 0 takes the even days and thread 1 the odd ones. Each writes only to its own
            // counts, so no lock is needed, and the sums wait for both joins.
            for (int day = t; day < Days; day += Threads) {
                for (int r : DrawsOfDay(DaySeed(5, day), 8000).games) seenBy[t][(*outcomes)[r]] += 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    OutcomeCounts seen{};
    for (const OutcomeCounts& part : seenBy) {
        for (int i = 0; i <= OutcomeCount; ++i) seen[i] += part[i];
    }
    const double draws = 8000.0 * Days;
    const OutcomeCounts slices = CountOutcomes(table, 2);
    for (int i = 0; i <= OutcomeCount; ++i) {
        const double p = slices[i] / 65536.0;
        // The comparison is strict, so an outcome without a slice would fail with 0 < 0; the table
        // must give each outcome some draws at this setting.
        EXPECT_LT(std::abs(seen[i] - draws * p), 5 * std::sqrt(draws * p * (1 - p))) << "outcome " << i;
    }
}

}  // namespace
