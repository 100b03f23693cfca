// The hall floor: a row of machines with their data counters, hall days that
// set and keep the floor's settings by the kind of day, and the patrons who
// play it. One pure model that the game, the companion and the lab all play:
// every input is an argument, the generator's whole state is in FloorState,
// nothing here touches the kit or the hall's record.
//
// Every draw is counter-based, so who plays a machine never changes what it
// gives: game g of the day on machine m is the same draw whether a patron,
// the player or nobody would have played it. The patrons' choices come from
// a stream of each patron's own, so the order in which machines are played
// between two arrivals changes nothing.
//
// [SECTION] the floor file's model
// [SECTION] the counters a player sees
// [SECTION] the floor's state
// [SECTION] days and games
// [SECTION] the player's seat
// [SECTION] what a counter says of the setting
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/analysis.h"
#include "core/floor_config.h"
#include "core/machine_types.h"
#include "core/outcomes.h"
#include "core/records.h"

// [SECTION] the floor file's model

// Everything a floor is played from: the config, each type's table, the
// setting mix of each kind of day and the day tables of every type and
// setting. Built once; read by any number of threads.
struct FloorModel {
    FloorConfig config;
    std::array<MachineTable, MachineTypeCount> tables{};
    std::array<std::array<SettingMix, MachineTypeCount>, DayKindCount> mix{};  // [kind][type - 1]
    std::vector<DayTable> dayTables;  // [(type - 1) * SettingCount + setting]
    // The same, small enough for a core's cache: each draw's outcome, and
    // each outcome's entry on each type.
    std::vector<OutcomeByDraw> outcomes;  // [(type - 1) * SettingCount + setting]
    // Smaller still, for a core's fastest cache: the entry of each block of
    // DrawBlock draws that all have one outcome, MixedBlock where they differ.
    static constexpr int DrawBlockBits = 5;
    static constexpr DayEntry MixedBlock = INT32_MIN;
    std::vector<std::array<DayEntry, (LotteryRange >> DrawBlockBits)>> blockEntries;  // as outcomes
    std::array<std::array<DayEntry, OutcomeCount + 1>, MachineTypeCount> entryOfOutcome{};
    std::vector<int8_t> typeOfMachine;  // by machine index
    // What a data counter is read with (CounterSettingChances): by type and
    // setting, log p(BIG), log p(REG), log p(any other game), and by kind,
    // type and setting the log of the mix's share; -inf for a chance of 0.
    std::array<std::array<std::array<double, 3>, SettingCount>, MachineTypeCount> counterLogs{};
    std::array<std::array<std::array<double, SettingCount>, MachineTypeCount>, DayKindCount> logMix{};
    const DayTable& TableOf(int type, int setting) const { return dayTables[(type - 1) * SettingCount + setting]; }
};
// The ordinary mix of each type comes from its setting odds.
std::unique_ptr<FloorModel> BuildFloorModel(const FloorConfig& config,
                                            const std::array<MachineTable, MachineTypeCount>& tables,
                                            const std::array<SettingOdds, MachineTypeCount>& odds);

// [SECTION] the counters a player sees

constexpr int FloorHistoryMax = 100;  // the latest bonuses of the day a counter lists

struct FloorBonus {
    int8_t kind = 0;     // 1 BIG, 2 REG
    int16_t games = 0;   // games since the bonus before
};
struct DayCount {
    int games = 0;
    int big = 0;
    int reg = 0;
};

constexpr int FreeSeat = -1;
constexpr int PlayerSeat = -2;

// The data counter above one machine: what anybody in the hall can read.
// No setting is here, so a rule given counters cannot read one.
struct MachineCounter {
    int number = 0;  // 1..
    int type = 0;    // 1..4
    int games = 0;   // today
    int big = 0;
    int reg = 0;
    int gamesSinceBonus = 0;
    int net = 0;                // net coins today, for the slump graph
    int occupant = FreeSeat;    // FreeSeat, PlayerSeat or a patron's index
    int historyCount = 0;       // bonuses listed, the latest last
    std::array<FloorBonus, FloorHistoryMax> history{};
    std::array<int, SlumpSampleCount> slump{};  // net coins at game 0, 50, 100, ... of today
    std::array<DayCount, FloorPastDays> past{};  // [0] yesterday
    int pastDays = 0;                            // of them, days the hall has had
};

// [SECTION] the floor's state

enum PatronHabit {
    DroughtHabit,  // leaves after a run of games without a bonus
    AheadHabit,    // leaves once ahead by a target
    ChaseHabit,    // sits at the longest run without a bonus, leaves as DroughtHabit
};
constexpr int PatronHabitCount = 3;

struct Patron {
    int8_t habit = DroughtHabit;
    int8_t comesBack = 0;  // visits left after this one
    int machine = FreeSeat;  // where they sit, or FreeSeat
    int arriveAt = -1;       // the clock at which they come next; -1: gone home
    int limit = 0;           // drought games or the target in coins
    int lossLimit = 0;       // coins down at which they give up
    int games = 0;           // in this seat
    int net = 0;             // in this seat
    uint64_t draws = 0;      // taken today from the patron's own stream
};
constexpr int FloorPatronsMax = FloorMachinesMax;

enum FloorArrival { ArriveOpening = 0, ArriveNoon = 1, ArriveEvening = 2 };
constexpr int FloorArrivalCount = 3;
constexpr int ArrivalClock(int arrival) { return arrival == ArriveNoon ? 4000 : arrival == ArriveEvening ? 6000 : 0; }

// The whole floor as it stands: what the floor file keeps.
struct FloorState {
    uint64_t seed = 1;
    int64_t day = 0;    // 1.. once a day has begun
    int kind = OrdinaryDay;
    int clock = 0;      // games of the day's clock, 0..DayGames
    int machineCount = 0;
    std::array<MachineCounter, FloorMachinesMax> counters{};
    std::array<int8_t, FloorMachinesMax> settings{};  // by machine index: hidden until the closing
    int patronCount = 0;
    std::array<Patron, FloorPatronsMax> patrons{};
    uint64_t patronDraws = 0;  // draws the day's start of the patrons has taken
    int seat = FreeSeat;       // the player's machine index
};
// The day's games are over: the closing.
constexpr bool FloorClosed(const FloorState& floor) { return floor.clock >= DayGames; }

// [SECTION] days and games

// A floor with no day yet, its machines numbered and typed by the model.
void NewFloor(FloorState& floor, const FloorModel& model, uint64_t seed);
// The next day: its kind drawn from the shares, every machine keeping its
// setting with the keep chance (none on the first day) or taking one from the
// day's mix, today's counters moved into the past, the patrons' day drawn.
// The player is not seated.
void BeginFloorDay(FloorState& floor, const FloorModel& model);
// The draw of game `game` of today on machine `machine`.
unsigned FloorDraw(const FloorState& floor, int machine, int game);

// One game of the day's clock: every patron due arrives and chooses, every
// seated patron and the player (when seated) play one game, then patrons
// decide whether to leave. Returns the player's draw (0..65535), or -1 when
// the player is not seated. Nothing happens once the hall is closed.
int FloorTick(FloorState& floor, const FloorModel& model);
// The player, seated, plays game after game until `game` says to stop or the
// hall closes; the day moves on one game with each. `game` is called before
// each of the player's games with draw -1 (true: play it) and after it with
// its draw. Between two arrivals the other machines are played after the
// player's games, so while it is asked their counters stand as they stood
// at the last arrival; the player's own counter and the clock are current.
// The day is the one that FloorTick gives a game at a time.
using SeatGames = bool (*)(void* context, const FloorState& floor, int draw);
void FloorPlaySeated(FloorState& floor, const FloorModel& model, SeatGames game, void* context);
// Ticks until the clock reaches `clock` (the player not seated) or the closing.
void FloorPlayUntil(FloorState& floor, const FloorModel& model, int clock);

// The player sits at a free machine (false when it is taken or no machine)
// or stands up. A patron may take the machine from the next game on.
bool FloorSit(FloorState& floor, int machine);
void FloorStand(FloorState& floor);

// Plays `days` days from `seed` without the player; calls `closing` at each
// day's closing with the floor as it stands then.
template <typename AtClosing>
void PlayFloorDays(FloorState& floor, const FloorModel& model, int64_t days, AtClosing closing) {
    for (int64_t d = 0; d < days; ++d) {
        BeginFloorDay(floor, model);
        FloorPlayUntil(floor, model, DayGames);
        closing(static_cast<const FloorState&>(floor));
    }
}

// [SECTION] the player's seat

// A machine the player plays as quick mode does, counted as the settlement
// counts it: the first 1000 yen lends lendRate coins, another 1000 yen goes in
// when fewer than 3 coins remain before a game, a full history (bonuses and
// investments after the first) ends the machine, the coins are exchanged in
// whole thousands of yen.
struct FloorSeat {
    int lendRate = DefaultWallet().lendRate;
    int exchangeRate = DefaultWallet().exchangeRate;
    int coins = 0;
    int64_t investment = 0;  // thousands of yen
    int64_t net = 0;
    int games = 0;
    int big = 0;
    int reg = 0;
    int records = 0;
    bool historyFull = false;
};
FloorSeat NewSeat(int lendRate, int exchangeRate);
// Before a game: the investment the coins call for. False when the machine
// has ended (a full history).
bool SeatReady(FloorSeat& seat);
// After the game of draw `draw` on the seat's machine.
void SeatGame(FloorSeat& seat, const FloorModel& model, int type, int setting, unsigned draw);
// Thousands of yen the coins are exchanged for, and the money against what went in.
int64_t SeatCash(const FloorSeat& seat);
int64_t SeatMoney(const FloorSeat& seat);

// [SECTION] what a counter says of the setting

// The chance of each setting index of a machine of `type` on a day of `kind`
// from what its data counter shows (games, BIG and REG totals): the day's mix
// as the prior, the likelihood of the totals (BIG, REG and every other game
// as three classes, each class the sum of its outcomes' draws). A setting the
// day's mix never gives, or one that cannot give the counts, gets 0; counts
// that no setting can give leave the prior.
std::array<double, SettingCount> CounterSettingChances(const FloorModel& model, int type, int kind, int64_t games,
                                                       int64_t big, int64_t reg);
// Of those: setting 5 or 6.
double ChanceOfFiveOrSix(const std::array<double, SettingCount>& chance);
// The expected net coins a game of a machine of `type` whose setting has the
// chances `chance`: what a choice of that machine is worth per game.
double ExpectedNetPerGame(const FloorModel& model, int type, const std::array<double, SettingCount>& chance);

// One choice of a machine by the player, scored apart from its luck: the
// worth per game of the machine chosen and of the best free machine at that
// moment (ExpectedNetPerGame of their counters and the day's kind), and the
// games and net coins the player then had there.
struct FloorChoice {
    int machine = 0;   // indexes
    int best = 0;
    int gamesAt = 0;   // the chosen machine's counter when the player sat down
    int netAt = 0;
    int games = 0;     // the player's, once up
    int net = 0;
    double worth = 0;
    double bestWorth = 0;
};
// The choice of machine `m` on the floor as it stands, before the player sits.
FloorChoice ScoreChoice(const FloorState& floor, const FloorModel& model, int m);
