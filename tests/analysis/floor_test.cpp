// The hall floor's model: the kinds of day, the keep chance and each kind's
// mix against the file's numbers within sampling error, every counter's
// bonus rates against its setting's table, the same floor from the same
// seed, and the seats of the patrons and the player.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/floor.h"
#include "core/outcomes.h"

namespace {

std::unique_ptr<FloorModel> Model(const FloorConfig& config = FloorConfig{}) {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds;
    odds.fill(DefaultSettingOdds());
    return BuildFloorModel(config, tables, odds);
}

// |observed - expected| within `sigmas` standard errors of a sum of independent draws.
void ExpectWithin(double observed, double expected, double variance, double sigmas, const char* what) {
    EXPECT_LE(std::abs(observed - expected), sigmas * std::sqrt(variance) + 1e-9)
        << what << ": observed " << observed << ", expected " << expected;
}

TEST(FloorDays, KindsKeepsAndMixesFollowTheFile) {
    FloorConfig config;
    config.eventDays = 6;
    config.collectionDays = 9;
    config.keepPercent = 40;
    const auto model = Model(config);
    FloorState floor;
    NewFloor(floor, *model, 7);
    ASSERT_EQ(floor.machineCount, 20);
    constexpr int Days = 20000;
    std::array<int, DayKindCount> kinds{};
    double same = 0, sameExpected = 0, sameVariance = 0;
    std::array<int8_t, FloorMachinesMax> yesterday{};
    for (int d = 0; d < Days; ++d) {
        BeginFloorDay(floor, *model);
        kinds[floor.kind] += 1;
        if (d > 0) {
            for (int m = 0; m < floor.machineCount; ++m) {
                const SettingMix& mix = model->mix[floor.kind][floor.counters[m].type - 1];
                const double p = 0.4 + 0.6 * mix[yesterday[m]] / 100.0;
                sameExpected += p;
                sameVariance += p * (1 - p);
                same += floor.settings[m] == yesterday[m];
            }
        }
        yesterday = floor.settings;
    }
    const double shares[DayKindCount] = {15 / 30.0, 6 / 30.0, 9 / 30.0};
    for (int k = 0; k < DayKindCount; ++k) {
        ExpectWithin(kinds[k], Days * shares[k], Days * shares[k] * (1 - shares[k]), 4.5, DayKindName(k));
    }
    ExpectWithin(same, sameExpected, sameVariance, 4.5, "kept settings");
}

TEST(FloorDays, EachKindDrawsItsOwnMix) {
    FloorConfig config;
    config.keepPercent = 0;
    config.eventMix[1] = {0, 0, 10, 20, 30, 40};
    const auto model = Model(config);
    FloorState floor;
    NewFloor(floor, *model, 11);
    std::array<std::array<std::array<int, SettingCount>, MachineTypeCount>, DayKindCount> met{};
    std::array<std::array<int, MachineTypeCount>, DayKindCount> machines{};
    for (int d = 0; d < 20000; ++d) {
        BeginFloorDay(floor, *model);
        for (int m = 0; m < floor.machineCount; ++m) {
            const int t = floor.counters[m].type - 1;
            met[floor.kind][t][floor.settings[m]] += 1;
            machines[floor.kind][t] += 1;
        }
    }
    for (int k = 0; k < DayKindCount; ++k) {
        for (int t = 0; t < MachineTypeCount; ++t) {
            for (int s = 0; s < SettingCount; ++s) {
                const double p = model->mix[k][t][s] / 100.0, n = machines[k][t];
                if (p == 0) {
                    EXPECT_EQ(met[k][t][s], 0) << k << " " << t << " " << s;
                } else {
                    ExpectWithin(met[k][t][s], n * p, n * p * (1 - p), 5, "setting share");
                }
            }
        }
    }
    // The ordinary day's mix is the odds file's.
    EXPECT_EQ(model->mix[OrdinaryDay][0], (SettingMix{30, 26, 20, 14, 7, 3}));
}

// The machines' games read a draw's entry by its block of draws where the
// whole block has one outcome: that entry is the day table's for every draw
// of the block, on the usual tables and on one whose weights go below zero
// and past the draws.
TEST(FloorGames, ABlockOfDrawsHasTheEntryOfEachOfItsDraws) {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    for (int s = 0; s < SettingCount; ++s) {
        tables[1].singleBig[s] = 40000 + 1000 * s;
        tables[1].singleReg[s] = -30000;
        tables[1].grape[s] = 50000;
    }
    const std::array<SettingOdds, MachineTypeCount> odds{};
    const auto model = BuildFloorModel(FloorConfig{}, tables, odds);
    constexpr int Block = 1 << FloorModel::DrawBlockBits;
    for (int i = 0; i < MachineTypeCount * SettingCount; ++i) {
        const DayTable& day = model->dayTables[i];
        int single = 0;
        for (int r = 0; r < LotteryRange; ++r) {
            const DayEntry block = model->blockEntries[i][r / Block];
            if (block == FloorModel::MixedBlock) continue;
            ASSERT_EQ(block, day.entry[r]) << "type " << i / SettingCount + 1 << " setting " << i % SettingCount + 1
                                           << " draw " << r;
            single += r % Block == 0;
        }
        EXPECT_GT(single, LotteryRange / Block / 2) << "most blocks have one outcome";
    }
}

TEST(FloorGames, CountersFollowTheirSettingsTables) {
    const auto model = Model();
    FloorState floor;
    NewFloor(floor, *model, 3);
    std::array<double, SettingCount> games{}, bigs{}, regs{};
    int unplayed = 0, played = 0, toClosing = 0;
    for (int d = 0; d < 60; ++d) {
        BeginFloorDay(floor, *model);
        FloorPlayUntil(floor, *model, DayGames);
        for (int m = 0; m < floor.machineCount; ++m) {
            const MachineCounter& c = floor.counters[m];
            ASSERT_LE(c.games, DayGames);
            games[floor.settings[m]] += c.games;
            bigs[floor.settings[m]] += c.big;
            regs[floor.settings[m]] += c.reg;
            unplayed += c.games == 0;
            played += c.games > 0;
            toClosing += c.games == DayGames;
            int listed = 0;
            for (int i = 0; i < c.historyCount; ++i) listed += c.history[i].games;
            // Every game of the day stands in the history's runs and the run since.
            if (c.historyCount == c.big + c.reg) {
                EXPECT_EQ(listed + c.gamesSinceBonus, c.games);
            }
        }
    }
    for (int s = 0; s < SettingCount; ++s) {
        const OddsFigures figures = SettingFigures(model->tables[0], s);
        const double pBig = BonusDraws(figures, 1) / 65536.0, pReg = BonusDraws(figures, 2) / 65536.0;
        ExpectWithin(bigs[s], games[s] * pBig, games[s] * pBig * (1 - pBig), 5, "BIG");
        ExpectWithin(regs[s], games[s] * pReg, games[s] * pReg * (1 - pReg), 5, "REG");
    }
    // Patrons come and go: machines are played, but not every one and not all to the closing.
    EXPECT_GT(played, 0);
    EXPECT_GT(played, toClosing);
}

TEST(FloorGames, TheSameSeedGivesTheSameFloor) {
    const auto model = Model();
    auto a = std::make_unique<FloorState>(), b = std::make_unique<FloorState>(), c = std::make_unique<FloorState>();
    NewFloor(*a, *model, 99);
    NewFloor(*b, *model, 99);
    NewFloor(*c, *model, 100);
    int differ = 0;
    for (int d = 0; d < 3; ++d) {
        for (FloorState* f : {a.get(), b.get(), c.get()}) {
            BeginFloorDay(*f, *model);
            FloorPlayUntil(*f, *model, DayGames);
        }
        for (int m = 0; m < a->machineCount; ++m) {
            EXPECT_EQ(a->counters[m].games, b->counters[m].games);
            EXPECT_EQ(a->counters[m].net, b->counters[m].net);
            EXPECT_EQ(a->counters[m].slump, b->counters[m].slump);
            EXPECT_EQ(a->settings[m], b->settings[m]);
            differ += a->counters[m].net != c->counters[m].net;
        }
    }
    EXPECT_GT(differ, 0);
}

TEST(FloorGames, AGameAtATimeGivesTheDayThatStretchesGive) {
    const auto model = Model();
    auto stretches = std::make_unique<FloorState>(), ticks = std::make_unique<FloorState>();
    NewFloor(*stretches, *model, 42);
    NewFloor(*ticks, *model, 42);
    for (int d = 0; d < 2; ++d) {
        BeginFloorDay(*stretches, *model);
        BeginFloorDay(*ticks, *model);
        FloorPlayUntil(*stretches, *model, 2500);
        FloorPlayUntil(*stretches, *model, DayGames);
        while (!FloorClosed(*ticks)) EXPECT_EQ(FloorTick(*ticks, *model), -1);
        for (int m = 0; m < ticks->machineCount; ++m) {
            const MachineCounter &a = stretches->counters[m], &b = ticks->counters[m];
            EXPECT_EQ(a.games, b.games) << m;
            EXPECT_EQ(a.net, b.net) << m;
            EXPECT_EQ(a.historyCount, b.historyCount) << m;
            EXPECT_EQ(a.slump, b.slump) << m;
        }
        for (int p = 0; p < ticks->patronCount; ++p) {
            EXPECT_EQ(stretches->patrons[p].draws, ticks->patrons[p].draws) << p;
            EXPECT_EQ(stretches->patrons[p].arriveAt, ticks->patrons[p].arriveAt) << p;
        }
    }
}

TEST(FloorSeats, ThePlayerTakesAFreeMachineAndItsOwnDraws) {
    const auto model = Model();
    FloorState floor;
    NewFloor(floor, *model, 5);
    BeginFloorDay(floor, *model);
    FloorPlayUntil(floor, *model, 300);
    int taken = -1, free = -1;
    for (int m = 0; m < floor.machineCount; ++m) {
        if (floor.counters[m].occupant >= 0 && taken < 0) taken = m;
        if (floor.counters[m].occupant == FreeSeat && free < 0) free = m;
    }
    ASSERT_GE(taken, 0);
    ASSERT_GE(free, 0);
    EXPECT_FALSE(FloorSit(floor, taken));
    EXPECT_FALSE(FloorSit(floor, floor.machineCount));
    ASSERT_TRUE(FloorSit(floor, free));
    for (int g = 0; g < 2000 && !FloorClosed(floor); ++g) {
        const int before = floor.counters[free].games;
        const unsigned expected = FloorDraw(floor, free, before);
        EXPECT_EQ(FloorTick(floor, *model), static_cast<int>(expected));
        EXPECT_EQ(floor.counters[free].occupant, PlayerSeat);
        EXPECT_EQ(floor.counters[free].games, before + 1);
    }
    FloorStand(floor);
    EXPECT_EQ(floor.counters[free].occupant, FreeSeat);
    EXPECT_EQ(FloorTick(floor, *model), -1);
}

TEST(FloorSeats, TheSeatCountsAsQuickModeSettles) {
    const auto model = Model();
    FloorSeat seat = NewSeat(47, 60);
    EXPECT_EQ(seat.coins, 47);
    EXPECT_EQ(seat.investment, 1);
    // Draw 65535 is a miss on every default setting: three coins a game.
    for (int g = 0; g < 16; ++g) {
        ASSERT_TRUE(SeatReady(seat));
        SeatGame(seat, *model, Center, 0, 65535);
    }
    EXPECT_EQ(seat.coins, 47 - 48 + 47);
    EXPECT_EQ(seat.investment, 2);
    EXPECT_EQ(seat.net, -48);
    EXPECT_EQ(SeatMoney(seat), 46 / 60 - 2);
}

TEST(FloorEstimate, ACounterGivesTheChanceOfEachSettingFromItsTotals) {
    const auto model = Model();
    // By hand: the day's mix times p_BIG^big p_REG^reg (1 - p_BIG - p_REG)^other, normalised.
    const int64_t games = 3000, big = 12, reg = 11;
    std::array<double, SettingCount> hand{};
    double sum = 0;
    for (int s = 0; s < SettingCount; ++s) {
        const OddsFigures f = SettingFigures(model->tables[1], s);
        const double b = BonusDraws(f, 1) / 65536.0, r = BonusDraws(f, 2) / 65536.0;
        hand[s] = model->mix[EventDay][1][s] * std::pow(b, big) * std::pow(r, reg) * std::pow(1 - b - r, games - big - reg);
        sum += hand[s];
    }
    const auto chance = CounterSettingChances(*model, Ladies, EventDay, games, big, reg);
    for (int s = 0; s < SettingCount; ++s) EXPECT_NEAR(chance[s], hand[s] / sum, 1e-9) << s;
    EXPECT_NEAR(ChanceOfFiveOrSix(chance), (hand[4] + hand[5]) / sum, 1e-9);
    // No games: the day's mix itself; a collection day's 6 (0 %) stays at 0.
    const auto fresh = CounterSettingChances(*model, Center, CollectionDay, 0, 0, 0);
    EXPECT_NEAR(fresh[0], 0.70, 1e-12);
    EXPECT_EQ(fresh[5], 0.0);
    // Counts no machine can give leave the prior.
    EXPECT_NEAR(CounterSettingChances(*model, Center, OrdinaryDay, 5, 9, 0)[0], 0.30, 1e-12);
}

// A choice's worth: a known setting is worth its table's net coins a game,
// and a counter that speaks for high settings is worth more than one that
// speaks against them; the best of the floor is the best of its free machines.
TEST(FloorChoices, TheWorthOfAMachineFollowsWhatItsCounterSays) {
    const auto model = Model();
    for (int s = 0; s < SettingCount; ++s) {
        std::array<double, SettingCount> known{};
        known[s] = 1;
        EXPECT_DOUBLE_EQ(ExpectedNetPerGame(*model, Center, known),
                         ToDouble(NetCoins(SettingFigures(model->tables[0], s), Center, 1)));
    }
    FloorState floor;
    NewFloor(floor, *model, 3);
    BeginFloorDay(floor, *model);
    floor.counters[2].games = 6000, floor.counters[2].big = 30, floor.counters[2].reg = 30;  // high
    floor.counters[5].games = 6000, floor.counters[5].big = 12, floor.counters[5].reg = 8;   // low
    const FloorChoice low = ScoreChoice(floor, *model, 5);
    EXPECT_EQ(low.best, 2);
    EXPECT_GT(low.bestWorth, low.worth);
    floor.counters[2].occupant = 0;  // taken: no longer a choice
    EXPECT_NE(ScoreChoice(floor, *model, 5).best, 2);
}

}  // namespace
