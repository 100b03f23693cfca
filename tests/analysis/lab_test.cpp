// The strategy lab: rules read from their written form; what each choosing
// and leaving rule does with a counter; the player's net coins against the
// exact expectation on floors whose settings are known (all 6, or all one
// setting, where no rule can do better than its machines' expectation); due
// against random on the default floor; the same figures on any number of
// threads; a lab day replayed game by game through the floor's own model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/lab.h"
#include "core/outcomes.h"

namespace {

std::unique_ptr<FloorModel> Model(const FloorConfig& config = FloorConfig{}, int onlySetting = -1) {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds;
    // One setting alone, or the default odds; setting 1 takes what the others leave of 100.
    SettingOdds only;
    if (onlySetting > 0) only.weight[onlySetting] = 100;
    odds.fill(onlySetting < 0 ? DefaultSettingOdds() : only);
    return BuildFloorModel(config, tables, odds);
}

// Every machine of every kind of day at one setting index, one machine of each type.
std::unique_ptr<FloorModel> OneSettingModel(int setting) {
    FloorConfig config;
    config.machinesOfType = {1, 1, 1, 1};
    SettingMix only{};
    only[setting] = 100;
    config.eventMix.fill(only);
    config.collectionMix.fill(only);
    auto model = Model(config, setting);
    for (const auto& kind : model->mix) {
        for (const SettingMix& mix : kind) EXPECT_EQ(mix, only);
    }
    return model;
}

LabRule Rule(const std::string& text) {
    std::string error;
    const std::optional<LabRule> rule = ParseLabRule(text, error);
    EXPECT_TRUE(rule) << text << ": " << error;
    return rule.value_or(LabRule{});
}

// The exact expected net coins of a game on each type at `setting`, and the
// variance of one game's net coins, from the table's draws.
struct GameFigures {
    std::array<double, MachineTypeCount> mean{}, variance{};
};
GameFigures FiguresAt(const FloorModel& model, int setting) {
    GameFigures f;
    for (int t = 0; t < MachineTypeCount; ++t) {
        f.mean[t] = ToDouble(NetCoins(SettingFigures(model.tables[t], setting), Center + t, 1));
        const DayTable& table = model.TableOf(Center + t, setting);
        double sum = 0, squares = 0;
        for (DayEntry e : table.entry) sum += NetOfEntry(e), squares += double(NetOfEntry(e)) * NetOfEntry(e);
        EXPECT_NEAR(sum / LotteryRange, f.mean[t], 1e-9) << "the day table against the odds, type " << t + 1;
        f.variance[t] = squares / LotteryRange - f.mean[t] * f.mean[t];
    }
    return f;
}

// The player's net coins over the days against the games' expectation on the
// types played: a stopping rule cannot move it (each game is a fresh draw).
void ExpectNetAsExpected(const std::vector<LabDay>& days, const GameFigures& f, const std::string& what) {
    double net = 0, expected = 0, variance = 0;
    int64_t games = 0;
    for (const LabDay& d : days) {
        net += d.net;
        games += d.games;
        for (int t = 0; t < MachineTypeCount; ++t) {
            expected += d.gamesOfType[t] * f.mean[t];
            variance += d.gamesOfType[t] * f.variance[t];
        }
    }
    ASSERT_GT(games, 0) << what;
    EXPECT_LE(std::abs(net - expected), 4.5 * std::sqrt(variance))
        << what << ": net " << net << " against " << expected << " over " << games << " games";
}

// The build refuses a rule's view that shows a setting: the check itself
// sees one where it is.
struct ViewWithSettings {
    std::span<const MachineCounter> counters;
    std::array<int8_t, FloorMachinesMax> settings;
};
struct ViewWithTheFloor {
    const FloorState* floor;
};
static_assert(ShowsSettings<ViewWithSettings>);
static_assert(ShowsSettings<ViewWithTheFloor>);
static_assert(!ShowsSettings<RuleView>);

TEST(LabRules, WrittenFormsAndTheirErrors) {
    struct Case {
        const char* text;
        const char* name;  // empty: refused
    };
    const Case cases[] = {
        {"random", "random:never:move"},
        {"due:drought 500:move", "due:drought 500:move"},
        {"yesterday-loser:games=1200:home", "yesterday-loser:games 1200:home"},
        {"best-rate: loss 20 ", "best-rate:loss 20:move"},
        {"estimate:estimate 20", "estimate:estimate 20:move"},
        {"estimate:never:home", "estimate:never:home"},
        {"best", "best:never:move"},
        {"best:best:home", "best:best:home"},
        {"best:best 3", ""},
        {"due:drought", ""},
        {"due:drought 0", ""},
        {"due:drought 8001", ""},
        {"due:loss 1001", ""},
        {"due:estimate 101", ""},
        {"due:never 3", ""},
        {"due:drought 5x", ""},
        {"due:never:stay", ""},
        {"due:never:move:again", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<LabRule> rule = ParseLabRule(c.text, error);
        if (*c.name) {
            ASSERT_TRUE(rule) << c.text << ": " << error;
            EXPECT_EQ(rule->name, c.name);
        } else {
            EXPECT_FALSE(rule) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    const LabRule drought = Rule("due:drought 500:home");
    EXPECT_EQ(drought.choose, ChooseRule::Due);
    EXPECT_EQ(drought.leave, LeaveRule::Drought);
    EXPECT_EQ(drought.leaveValue, 500);
    EXPECT_EQ(drought.after, AfterRule::Home);
}

TEST(LabRules, TheCounterOddsAreTheFloorModelsEstimate) {
    const auto model = Model();
    const CounterOdds odds = MakeCounterOdds(*model);
    const int64_t cases[][3] = {{0, 0, 0}, {3000, 12, 11}, {8000, 40, 31}, {500, 0, 0}, {5, 9, 0}, {100, 3, 1}};
    for (int type = Center; type <= Classic; ++type) {
        for (int kind = 0; kind < DayKindCount; ++kind) {
            for (const auto& c : cases) {
                const auto a = CounterChances(odds, type, kind, c[0], c[1], c[2]);
                const auto b = CounterSettingChances(*model, type, kind, c[0], c[1], c[2]);
                for (int s = 0; s < SettingCount; ++s) EXPECT_NEAR(a[s], b[s], 1e-12) << type << kind << c[0];
            }
        }
    }
}

// Six machines whose counters say plainly what each rule should take.
TEST(LabRules, EachChoosingRuleTakesWhatItsCountersSay) {
    const auto model = Model();
    const CounterOdds odds = MakeCounterOdds(*model);
    std::array<MachineCounter, 6> counters{};
    for (int m = 0; m < 6; ++m) {
        counters[m].number = m + 1;
        counters[m].type = Center;
        counters[m].pastDays = 1;
        counters[m].past[0] = DayCount{3000, 10, 10};
    }
    counters[0].games = 2000, counters[0].gamesSinceBonus = 900, counters[0].big = 5, counters[0].reg = 3;  // due
    counters[1].games = 400, counters[1].big = 6, counters[1].reg = 6;       // best rate, but under 500 games
    counters[2].games = 1200, counters[2].big = 8, counters[2].reg = 6;      // best rate of those with 500
    counters[3].games = 4000, counters[3].big = 22, counters[3].reg = 18;    // the likeliest 5 or 6
    counters[4].past[0] = DayCount{3000, 2, 3};                              // yesterday's loser
    counters[5].past[0] = DayCount{100, 0, 0};                               // barely played yesterday
    counters[5].gamesSinceBonus = 5000, counters[5].occupant = 0;             // taken
    RuleView view;
    view.counters = counters;
    std::array<bool, FloorMachinesMax> left{};
    EXPECT_EQ(ChooseMachine(Rule("due"), view, odds, left, 0), 0);
    EXPECT_EQ(ChooseMachine(Rule("best-rate"), view, odds, left, 0), 2);
    EXPECT_EQ(ChooseMachine(Rule("yesterday-loser"), view, odds, left, 0), 4);
    EXPECT_EQ(ChooseMachine(Rule("estimate"), view, odds, left, 0), 3);
    // Random takes every free machine, by its draw, and never the taken one.
    std::array<int, 6> picked{};
    for (int i = 0; i < 500; ++i) picked[ChooseMachine(Rule("random"), view, odds, left, i * 0x9E3779B97F4A7C15ULL)] += 1;
    for (int m = 0; m < 5; ++m) EXPECT_GT(picked[m], 50) << m;
    EXPECT_EQ(picked[5], 0);
    // A machine left today is not chosen again; none free, or none left at all.
    left[0] = true;
    EXPECT_EQ(ChooseMachine(Rule("due"), view, odds, left, 0), 1);  // 1..4 tie at 0 games since a bonus
    for (int m = 0; m < 5; ++m) left[m] = true;
    EXPECT_EQ(ChooseMachine(Rule("due"), view, odds, left, 0), NoMachineFree);
    left[5] = true;
    EXPECT_EQ(ChooseMachine(Rule("due"), view, odds, left, 0), NoMachineLeft);
}

// The option to stop: the worth of each free counter as StopWorth gives it,
// the best one chosen, none when no machine is worth sitting at, and the
// seat left at a look when going on is worth nothing.
TEST(LabRules, TheOptionToStopChoosesAndLeaves) {
    const auto model = Model();
    CounterOdds odds = MakeCounterOdds(*model);
    AddStopTables(odds, *model);
    std::array<MachineCounter, 3> counters{};
    for (int m = 0; m < 3; ++m) counters[m].number = m + 1, counters[m].type = Center, counters[m].games = 4000;
    counters[0].big = 12, counters[0].reg = 10;
    counters[1].big = 6, counters[1].reg = 4;   // poor
    counters[2].big = 24, counters[2].reg = 20;  // the best
    RuleView view;
    view.counters = counters;
    view.clock = 4000;
    view.kind = OrdinaryDay;
    const StopTable stop = MakeStopTable(model->tables[0], Center);
    for (const MachineCounter& c : counters) {
        SettingEstimate estimate;
        estimate.chance = CounterSettingChances(*model, Center, OrdinaryDay, c.games, c.big, c.reg);
        EXPECT_NEAR(CounterStopWorth(odds, OrdinaryDay, c, 4000).worth, StopWorth(stop, estimate, 4000).worth, 1e-6);
    }
    std::array<bool, FloorMachinesMax> left{};
    EXPECT_GT(CounterStopWorth(odds, OrdinaryDay, counters[2], 4000).worth, 0);
    EXPECT_EQ(CounterStopWorth(odds, OrdinaryDay, counters[1], 4000).worth, 0);
    EXPECT_EQ(ChooseMachine(Rule("best"), view, odds, left, 0), 2);
    view.seat.machine = 1;
    view.seat.games = BestLeaveEvery;
    EXPECT_TRUE(LeavesSeat(Rule("random:best"), view, odds));
    view.seat.games = BestLeaveEvery + 1;  // between two looks
    EXPECT_FALSE(LeavesSeat(Rule("random:best"), view, odds));
    view.seat.machine = 2;
    view.seat.games = 0;
    EXPECT_FALSE(LeavesSeat(Rule("random:best"), view, odds));
    // Only poor machines left: home.
    left[0] = left[2] = true;
    EXPECT_EQ(ChooseMachine(Rule("best"), view, odds, left, 0), NoMachineLeft);
}

TEST(LabRules, EachLeavingRuleAtItsThreshold) {
    const auto model = Model();
    const CounterOdds odds = MakeCounterOdds(*model);
    std::array<MachineCounter, 1> counters{};
    counters[0].type = Center;
    RuleView view;
    view.counters = counters;
    view.seat.machine = 0;
    view.seat.games = 699, view.seat.gamesSinceBonus = 499, view.seat.money = -19;
    for (const char* rule : {"random", "random:drought 500", "random:games 700", "random:loss 20"}) {
        EXPECT_FALSE(LeavesSeat(Rule(rule), view, odds)) << rule;
    }
    view.seat.games = 700, view.seat.gamesSinceBonus = 500, view.seat.money = -20;
    EXPECT_FALSE(LeavesSeat(Rule("random"), view, odds));
    for (const char* rule : {"random:drought 500", "random:games 700", "random:loss 20"}) {
        EXPECT_TRUE(LeavesSeat(Rule(rule), view, odds)) << rule;
    }
    // The ordinary day's prior gives 4 or better 24 %; a poor counter far less.
    EXPECT_FALSE(LeavesSeat(Rule("random:estimate 23"), view, odds));
    EXPECT_TRUE(LeavesSeat(Rule("random:estimate 25"), view, odds));
    counters[0].games = 4000, counters[0].big = 8, counters[0].reg = 6;
    EXPECT_TRUE(LeavesSeat(Rule("random:estimate 5"), view, odds));
    view.kind = CollectionDay;
    counters[0].games = 0, counters[0].big = 0, counters[0].reg = 0;
    EXPECT_TRUE(LeavesSeat(Rule("random:estimate 3"), view, odds));  // 1 + 1 + 0 %
}

// One machine of each type, all at setting 6: a player who never leaves
// makes the exact expectation of the games on the types sat at.
TEST(LabDays, AllSixesNeverLeavingMakesTheExactExpectation) {
    const auto model = OneSettingModel(5);
    const GameFigures figures = FiguresAt(*model, 5);
    for (double mean : figures.mean) EXPECT_GT(mean, 0);
    LabRun run;
    run.days = 24;
    run.seed = 5;
    run.threads = 2;
    const auto days = PlayLab(*model, {Rule("random:never")}, run);
    ExpectNetAsExpected(days[0], figures, "random:never");
    for (const LabDay& d : days[0]) {
        EXPECT_EQ(d.highGames, d.games);
        EXPECT_LE(d.games, DayGames);
    }
    const LabSummary s = SummarizeLab(days[0], nullptr);
    EXPECT_GT(s.gamesPerDay, 7000);
    EXPECT_EQ(s.highPercent, 100);
}

// Every machine at one setting: the counters tell nothing, so no rule can
// beat its machines' expectation (nor can any rule that peeked).
TEST(LabDays, WhenEverySettingIsTheSameNoRuleBeatsTheGames) {
    const auto model = OneSettingModel(2);
    const GameFigures figures = FiguresAt(*model, 2);
    std::vector<LabRule> rules;
    for (const char* text : {"random:games 400:move", "due:drought 300:move", "yesterday-loser:loss 10:move",
                             "best-rate:drought 200:move", "estimate:games 300:move", "estimate:never:home"}) {
        rules.push_back(Rule(text));
    }
    LabRun run;
    run.days = 16;
    run.seed = 9;
    run.threads = 2;
    run.settings.arrival = ArriveNoon;
    const auto days = PlayLab(*model, rules, run);
    for (size_t r = 0; r < rules.size(); ++r) ExpectNetAsExpected(days[r], figures, rules[r].name);
}

// A long run without a bonus is evidence of a low setting: sitting at the
// longest one does not beat a random free machine (checked with the error
// of the difference, on the same days).
TEST(LabDays, DueDoesNotBeatRandomOnTheDefaultFloor) {
    const auto model = Model();
    LabRun run;
    run.days = 150;
    run.seed = 3;
    run.threads = 2;
    run.settings.arrival = ArriveNoon;
    const auto days = PlayLab(*model, {Rule("random:never"), Rule("due:never")}, run);
    const LabSummary due = SummarizeLab(days[1], &days[0]);
    EXPECT_GT(due.differenceError, 0);
    EXPECT_LT(due.differencePerDay, 2 * due.differenceError)
        << "due against random: " << due.differencePerDay << " +- " << due.differenceError;
}

TEST(LabDays, AnyThreadCountGivesTheSameDays) {
    const auto model = Model();
    const std::vector<LabRule> rules = {Rule("random:games 500:move"), Rule("estimate:estimate 15:home")};
    LabRun run;
    run.days = LabChainDays * 2 + 7;
    run.seed = 12;
    run.settings.arrival = ArriveEvening;
    run.threads = 1;
    const auto one = PlayLab(*model, rules, run);
    run.threads = 3;
    const auto three = PlayLab(*model, rules, run);
    int64_t games = 0;
    for (size_t r = 0; r < rules.size(); ++r) {
        for (int64_t d = 0; d < run.days; ++d) {
            EXPECT_EQ(one[r][d].money, three[r][d].money) << r << " " << d;
            EXPECT_EQ(one[r][d].net, three[r][d].net) << r << " " << d;
            EXPECT_EQ(one[r][d].games, three[r][d].games) << r << " " << d;
            EXPECT_EQ(one[r][d].kind, three[r][d].kind) << r << " " << d;
            games += one[r][d].games;
        }
    }
    EXPECT_GT(games, 0);
    run.seed = 13;
    EXPECT_NE(PlayLab(*model, rules, run)[0][0].net + PlayLab(*model, rules, run)[0][1].net,
              one[0][0].net + one[0][1].net);
}

// A lab day, seat by seat, is the day the floor's model plays with the player
// sitting where the lab sat: the same draws, the same settlement.
TEST(LabDays, ALabDayIsTheFloorsOwnDay) {
    const auto model = Model();
    const CounterOdds odds = MakeCounterOdds(*model);
    auto floor = std::make_unique<FloorState>(), replay = std::make_unique<FloorState>();
    NewFloor(*floor, *model, 21);
    BeginFloorDay(*floor, *model);
    FloorPlayUntil(*floor, *model, DayGames);
    BeginFloorDay(*floor, *model);
    FloorPlayUntil(*floor, *model, ArrivalClock(ArriveNoon));
    *replay = *floor;
    LabStream draws{77, 0};
    const LabRule rule = Rule("due:games 300:move");
    const LabDay day = PlayLabDay(*floor, *model, odds, rule, LabSettings{ArriveNoon, 50, 56}, draws, true);
    ASSERT_GE(day.seats.size(), 3u);
    int64_t money = 0;
    for (size_t i = 0; i < day.seats.size(); ++i) {
        const LabSeat& sat = day.seats[i];
        FloorPlayUntil(*replay, *model, sat.fromClock);
        ASSERT_TRUE(FloorSit(*replay, sat.machine)) << i;
        EXPECT_EQ(replay->settings[sat.machine], sat.setting);
        FloorSeat seat = NewSeat(50, 56);
        while (seat.games < sat.seat.games) {
            ASSERT_TRUE(SeatReady(seat));
            const unsigned expected = FloorDraw(*replay, sat.machine, replay->counters[sat.machine].games);
            const int draw = FloorTick(*replay, *model);
            ASSERT_EQ(draw, static_cast<int>(expected));
            SeatGame(seat, *model, replay->counters[sat.machine].type, replay->settings[sat.machine], expected);
        }
        FloorStand(*replay);
        EXPECT_EQ(seat.coins, sat.seat.coins) << i;
        EXPECT_EQ(seat.investment, sat.seat.investment) << i;
        EXPECT_EQ(seat.net, sat.seat.net) << i;
        if (i + 1 < day.seats.size()) {
            EXPECT_EQ(sat.seat.games, 300) << i;
        }
        money += SeatMoney(seat);
    }
    EXPECT_EQ(money, day.money);
    // After the last seat the player waited for a machine it had not left yet, to the closing or home.
    EXPECT_GE(floor->clock, replay->clock);
    FloorPlayUntil(*replay, *model, floor->clock);
    // The floor around the player is the same floor too.
    for (int m = 0; m < floor->machineCount; ++m) EXPECT_EQ(replay->counters[m].games, floor->counters[m].games) << m;
}

}  // namespace
