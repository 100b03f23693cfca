// The strategy lab: a player who follows a rule for choosing a machine on the
// hall floor, for leaving it, and for what comes after, played over many hall
// days of the floor's own model (analysis/floor.h): the same lottery, the
// same patrons, the same settlement as the game's quick mode.
//
// A rule sees only what a player in the hall sees: the data counters, the
// day's kind, the clock and its own seat. It is handed a RuleView, which
// holds no setting and no way to reach one.
//
// [SECTION] rules
// [SECTION] what a rule sees
// [SECTION] playing days
// [SECTION] summaries
#pragma once

#include <array>
#include <memory>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/floor.h"

// [SECTION] rules

enum class ChooseRule { Random, Due, YesterdayLoser, BestRate, Estimate, Best };
enum class LeaveRule { Never, Drought, Games, Loss, Estimate, Best };
enum class AfterRule { Move, Home };

// Games a machine must show before best-rate reads its rate.
constexpr int BestRateMinGames = 500;

struct LabRule {
    ChooseRule choose = ChooseRule::Random;
    LeaveRule leave = LeaveRule::Never;
    int leaveValue = 0;  // drought N games, games N, loss N thousand yen, estimate P percent
    AfterRule after = AfterRule::Move;
    std::string name;  // as written, made plain: "due:drought 500:move"
};

// A rule written `choose[:leave[:after]]`, e.g. "due:drought 500:move"; the
// leaving rule's number may follow a space or an equals sign
// ("drought=500"). Without a leaving rule: never; without an after: move.
// On failure: nothing, and `error` says why.
std::optional<LabRule> ParseLabRule(const std::string& text, std::string& error);
// Every choosing and leaving rule's name, for help and errors.
std::string LabRuleChoices();

// [SECTION] what a rule sees

// The player's own seat as the player knows it.
struct SeatView {
    int machine = FreeSeat;    // index into the counters, or FreeSeat
    int games = 0;             // games played at this machine
    int gamesSinceBonus = 0;   // of them, since the last bonus here (or since sitting)
    int64_t money = 0;         // thousands of yen: what the coins would fetch less what went in
};

// Everything a rule may read. No setting is here, and nothing leads to one.
struct RuleView {
    std::span<const MachineCounter> counters;
    int kind = OrdinaryDay;
    int clock = 0;
    SeatView seat;
};
template <typename View>
concept ShowsSettings = requires(const View& view) { view.settings; } || requires(const View& view) { view.floor; };
static_assert(!ShowsSettings<RuleView>, "a rule must not see a setting");

// What the rules read a counter with: the floor's model (CounterSettingChances)
// and, for the rules that weigh the option to stop, each type's stop table.
struct CounterOdds {
    const FloorModel* model = nullptr;
    // For the rules that weigh the option to stop: each type's StopTable.
    std::shared_ptr<const std::array<StopTable, MachineTypeCount>> stops;
};
CounterOdds MakeCounterOdds(const FloorModel& model);
// The stop tables too (some tens of milliseconds a type).
void AddStopTables(CounterOdds& odds, const FloorModel& model);
bool UsesStopTables(const LabRule& rule);
// What the option to stop says a counter is worth from the clock on (net
// coins under its estimate on a day of `kind`, as StopWorth reckons it).
StopFigures CounterStopWorth(const CounterOdds& odds, int kind, const MachineCounter& counter, int clock);
// Games at the seat between two looks of the `best` leaving rule.
constexpr int BestLeaveEvery = 250;
std::array<double, SettingCount> CounterChances(const CounterOdds& odds, int type, int kind, int64_t games,
                                                int64_t big, int64_t reg);

// The machine index a rule chooses among the free machines not in `left`
// (machines the player has left today), drawing ties with `tieDraw` (a
// uniform draw); NoMachineFree when every such machine is taken now,
// NoMachineLeft when none is left to choose.
constexpr int NoMachineFree = -1;
constexpr int NoMachineLeft = -2;
int ChooseMachine(const LabRule& rule, const RuleView& view, const CounterOdds& odds,
                  const std::array<bool, FloorMachinesMax>& left, uint64_t tieDraw);
// Whether the rule leaves the seat before the next game.
bool LeavesSeat(const LabRule& rule, const RuleView& view, const CounterOdds& odds);

// [SECTION] playing days

struct LabSettings {
    int arrival = ArriveOpening;
    int lendRate = DefaultWallet().lendRate;
    int exchangeRate = DefaultWallet().exchangeRate;
};

// One machine the player sat at.
struct LabSeat {
    int machine = 0;  // index
    int setting = 0;  // index, known afterwards
    int fromClock = 0;
    FloorSeat seat;
};

// What one rule made of one day.
struct LabDay {
    int kind = OrdinaryDay;
    int64_t money = 0;  // thousands of yen
    int64_t net = 0;    // net coins
    int games = 0;
    int highGames = 0;  // games at settings 4 to 6
    std::array<int, MachineTypeCount> gamesOfType{};
    std::vector<LabSeat> seats;  // kept only when asked for
};

// The player's own uniform draws (for ties), counter-based like the floor's.
struct LabStream {
    uint64_t key = 0;
    uint64_t taken = 0;
    uint64_t Next();
};
// The player's day by `rule` from `floor` as it stands at the arrival (the
// day begun, the clock at the arrival, the player not seated); the floor is
// played on until the player goes home or the hall closes. A machine left
// (or looked at and not played) is not chosen again that day; when every
// machine the rule may take is played, the player waits a game at a time.
LabDay PlayLabDay(FloorState& floor, const FloorModel& model, const CounterOdds& odds, const LabRule& rule,
                  const LabSettings& settings, LabStream& draws, bool keepSeats = false);

// Days are played in chains of this many: each chain is its own floor from a
// seed of its own, starting with one day the player is not in, so any split
// over threads gives the same days.
constexpr int LabChainDays = 50;

struct LabRun {
    int64_t days = 1000;
    uint64_t seed = 1;
    int threads = 1;
    LabSettings settings;
    std::atomic<int64_t>* daysDone = nullptr;  // raised as days finish; may be null
    // Raised by every machine game played, the player's and the patrons', on
    // the floor and on each rule's copy of it; may be null.
    std::atomic<int64_t>* machineGames = nullptr;
    std::function<void()> whileWaiting;        // called about ten times a second while the days run
};

// Day d of rule r at [r][d]. Every rule plays its own copy of each day from
// the same state: the day's floor at the arrival, the floor having played the
// days before without the player.
std::vector<std::vector<LabDay>> PlayLab(const FloorModel& model, const std::vector<LabRule>& rules, const LabRun& run);

// [SECTION] summaries

struct LabSummary {
    int64_t days = 0;
    double moneyPerDay = 0, moneyPerDayError = 0;          // thousands of yen
    double moneyPer1000 = 0, moneyPer1000Error = 0;        // thousands of yen per 1000 games
    std::array<int64_t, 3> quantiles{};                    // 5, 50 and 95 % of a day's money
    double aheadPercent = 0;
    double gamesPerDay = 0;
    double highPercent = 0;                                // of the games, at settings 4 or better
    double netPerGame = 0;                                 // net coins
    double differencePerDay = 0, differenceError = 0;      // against the first rule, day by day
};
// `first` is the first rule's days (for the difference), or null.
LabSummary SummarizeLab(const std::vector<LabDay>& days, const std::vector<LabDay>* first);
