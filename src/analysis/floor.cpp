// The hall floor's model: days, settings, the patrons and every machine's
// games, all from counter-based draws.
//
// [SECTION] the file's model
// [SECTION] random numbers
// [SECTION] days
// [SECTION] the patrons
// [SECTION] games
// [SECTION] the player's seat
// [SECTION] what a counter says of the setting
#include "analysis/floor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] the file's model

std::unique_ptr<FloorModel> BuildFloorModel(const FloorConfig& config,
                                            const std::array<MachineTable, MachineTypeCount>& tables,
                                            const std::array<SettingOdds, MachineTypeCount>& odds) {
    auto model = std::make_unique<FloorModel>();
    model->config = config;
    model->tables = tables;
    for (int t = 0; t < MachineTypeCount; ++t) {
        const SettingCounts ordinary = CountSettings(odds[t]);
        std::copy(ordinary.begin(), ordinary.end(), model->mix[OrdinaryDay][t].begin());
        model->mix[EventDay][t] = config.eventMix[t];
        model->mix[CollectionDay][t] = config.collectionMix[t];
    }
    model->dayTables.resize(MachineTypeCount * SettingCount);
    for (int t = 0; t < MachineTypeCount; ++t) {
        for (int s = 0; s < SettingCount; ++s) {
            FillDayTable(tables[t], Center + t, s, model->dayTables[t * SettingCount + s]);
        }
    }
    for (int t = 0; t < MachineTypeCount; ++t) {
        for (int i = 0; i < std::clamp(config.machinesOfType[t], 0, FloorTypeMachinesMax); ++i) {
            model->typeOfMachine.push_back(static_cast<int8_t>(Center + t));
        }
    }
    return model;
}

// [SECTION] random numbers

namespace {

constexpr uint64_t Golden = 0x9E3779B97F4A7C15ULL;
// Each machine's games take their own run of the day's counter, longer than a day.
constexpr uint64_t MachineStride = uint64_t{1} << 14;
static_assert(MachineStride > DayGames);

uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The streams of one day: the machines' games, the day's start, the patrons.
uint64_t DayKey(uint64_t seed, int64_t day) { return Mix(Mix(seed ^ 0x6A09E667F3BCC909ULL) + static_cast<uint64_t>(day) * Golden); }
uint64_t StartKey(uint64_t seed, int64_t day) { return Mix(DayKey(seed, day) ^ 0xBB67AE8584CAA73BULL); }
uint64_t PatronKey(uint64_t seed, int64_t day) { return Mix(DayKey(seed, day) ^ 0x3C6EF372FE94F82BULL); }

// Exactly uniform enough for shares in hundreds: the high word of a 64 x 32 product.
int Below(uint64_t x, int bound) {
    return static_cast<int>((static_cast<unsigned __int128>(x) * static_cast<uint64_t>(bound)) >> 64);
}

struct Stream {
    uint64_t key;
    uint64_t& taken;
    int Below(int bound) { return ::Below(Mix(key + Golden * ++taken), bound); }
};

int SettingOfMix(const SettingMix& mix, int r) {
    int sum = 0;
    for (int s = 0; s < SettingCount; ++s) {
        sum += std::max(0, mix[s]);
        if (r < sum) return s;
    }
    return 0;
}

}  // namespace

unsigned FloorDraw(const FloorState& floor, int machine, int game) {
    const uint64_t key = DayKey(floor.seed, floor.day);
    const uint64_t index = static_cast<uint64_t>(machine) * MachineStride + static_cast<uint64_t>(game);
    return static_cast<unsigned>(Mix(key + Golden * index) >> 48);
}

// [SECTION] days

void NewFloor(FloorState& floor, const FloorModel& model, uint64_t seed) {
    // From a constant, not a temporary: a floor is far larger than a small
    // stack (a browser's) can hold.
    static const FloorState empty{};
    floor = empty;
    floor.seed = seed;
    floor.machineCount = static_cast<int>(model.typeOfMachine.size());
    for (int m = 0; m < floor.machineCount; ++m) {
        floor.counters[m].number = m + 1;
        floor.counters[m].type = model.typeOfMachine[m];
    }
}

namespace {

// How the patrons come: one for each machine, some at the opening, the
// rest through the day, a few coming back after a first machine.
constexpr int PatronsAtOpeningPercent = 40;
constexpr int LastArrival = DayGames - 1000;

void DrawPatronsDay(FloorState& floor, Stream& stream) {
    floor.patronCount = floor.machineCount;
    for (int p = 0; p < floor.patronCount; ++p) {
        Patron& patron = floor.patrons[p];
        patron = Patron{};
        const int habit = stream.Below(10);
        patron.habit = static_cast<int8_t>(habit < 4 ? DroughtHabit : habit < 7 ? AheadHabit : ChaseHabit);
        patron.comesBack = static_cast<int8_t>(stream.Below(3));
        patron.arriveAt = stream.Below(100) < PatronsAtOpeningPercent ? stream.Below(200) : stream.Below(LastArrival);
    }
}

}  // namespace

void BeginFloorDay(FloorState& floor, const FloorModel& model) {
    const bool first = floor.day == 0;
    floor.day += 1;
    floor.clock = 0;
    floor.seat = FreeSeat;
    uint64_t startTaken = 0;
    Stream start{StartKey(floor.seed, floor.day), startTaken};
    const FloorConfig& config = model.config;
    const int kindDraw = start.Below(FloorDaysInCycle);
    floor.kind = kindDraw < config.eventDays                          ? EventDay
                 : kindDraw < config.eventDays + config.collectionDays ? CollectionDay
                                                                       : OrdinaryDay;
    for (int m = 0; m < floor.machineCount; ++m) {
        MachineCounter& c = floor.counters[m];
        // Both draws are always taken, so one machine's keep never moves another's draws.
        const bool keep = start.Below(100) < config.keepPercent && !first;
        const int setting = SettingOfMix(model.mix[floor.kind][c.type - 1], start.Below(100));
        if (!keep) floor.settings[m] = static_cast<int8_t>(setting);
        if (!first) {
            std::copy_backward(c.past.begin(), c.past.end() - 1, c.past.end());
            c.past[0] = DayCount{c.games, c.big, c.reg};
            c.pastDays = std::min(FloorPastDays, c.pastDays + 1);
        }
        c.games = c.big = c.reg = c.gamesSinceBonus = c.net = 0;
        c.occupant = FreeSeat;
        c.historyCount = 0;
        c.slump.fill(0);
    }
    floor.patronDraws = 0;
    Stream patrons{PatronKey(floor.seed, floor.day), floor.patronDraws};
    DrawPatronsDay(floor, patrons);
}

// [SECTION] the patrons

namespace {

void Seat(FloorState& floor, Stream& stream, int p, int machine) {
    Patron& patron = floor.patrons[p];
    patron.machine = machine;
    patron.arriveAt = -1;
    patron.games = 0;
    patron.net = 0;
    patron.limit = patron.habit == AheadHabit ? 200 + stream.Below(800) : 300 + stream.Below(700);
    patron.lossLimit = 500 + stream.Below(1500);
    floor.counters[machine].occupant = p;
}

// A patron due now chooses a machine by habit, or comes again a little later
// when every machine is taken.
void Arrive(FloorState& floor, Stream& stream, int p) {
    Patron& patron = floor.patrons[p];
    int freeCount = 0, longest = -1, longestRun = -1;
    for (int m = 0; m < floor.machineCount; ++m) {
        const MachineCounter& c = floor.counters[m];
        if (c.occupant != FreeSeat) continue;
        freeCount += 1;
        if (c.gamesSinceBonus > longestRun) {
            longestRun = c.gamesSinceBonus;
            longest = m;
        }
    }
    if (freeCount == 0) {
        patron.arriveAt = floor.clock + 200 + stream.Below(300);
        if (patron.arriveAt > LastArrival) patron.arriveAt = -1;
        return;
    }
    if (patron.habit == ChaseHabit) {
        Seat(floor, stream, p, longest);
        return;
    }
    int pick = stream.Below(freeCount);
    for (int m = 0; m < floor.machineCount; ++m) {
        if (floor.counters[m].occupant != FreeSeat) continue;
        if (pick-- == 0) {
            Seat(floor, stream, p, m);
            return;
        }
    }
}

void Leave(FloorState& floor, Stream& stream, int p) {
    Patron& patron = floor.patrons[p];
    floor.counters[patron.machine].occupant = FreeSeat;
    patron.machine = FreeSeat;
    patron.arriveAt = -1;
    if (patron.comesBack > 0) {
        patron.comesBack -= 1;
        const int again = floor.clock + 1 + 300 + stream.Below(1200);
        if (again <= LastArrival) patron.arriveAt = again;
    }
}

bool WantsToLeave(const Patron& patron, const MachineCounter& c) {
    if (patron.net <= -patron.lossLimit) return true;
    if (patron.habit == AheadHabit) return patron.net >= patron.limit;
    return c.gamesSinceBonus >= patron.limit;
}

}  // namespace

// [SECTION] games

int FloorTick(FloorState& floor, const FloorModel& model) {
    if (FloorClosed(floor) || floor.day == 0) return -1;
    Stream stream{PatronKey(floor.seed, floor.day), floor.patronDraws};
    for (int p = 0; p < floor.patronCount; ++p) {
        if (floor.patrons[p].arriveAt == floor.clock && floor.patrons[p].machine == FreeSeat) Arrive(floor, stream, p);
    }
    const uint64_t key = DayKey(floor.seed, floor.day);
    int playerDraw = -1;
    for (int m = 0; m < floor.machineCount; ++m) {
        MachineCounter& c = floor.counters[m];
        if (c.occupant == FreeSeat) continue;
        const uint64_t index = static_cast<uint64_t>(m) * MachineStride + static_cast<uint64_t>(c.games);
        const unsigned draw = static_cast<unsigned>(Mix(key + Golden * index) >> 48);
        const DayEntry entry = model.TableOf(c.type, floor.settings[m]).entry[draw];
        const int net = NetOfEntry(entry);
        c.games += 1;
        c.gamesSinceBonus += 1;
        c.net += net;
        const int kind = BigsOfEntry(entry) != 0 ? 1 : RegsOfEntry(entry) != 0 ? 2 : 0;
        if (kind != 0) {
            if (kind == 1) c.big += 1; else c.reg += 1;
            if (c.historyCount == FloorHistoryMax) {
                std::move(c.history.begin() + 1, c.history.end(), c.history.begin());
                c.historyCount -= 1;
            }
            c.history[c.historyCount++] = FloorBonus{static_cast<int8_t>(kind), static_cast<int16_t>(c.gamesSinceBonus)};
            c.gamesSinceBonus = 0;
        }
        if (c.games % SlumpSampleEvery == 0 && c.games / SlumpSampleEvery < SlumpSampleCount) {
            c.slump[c.games / SlumpSampleEvery] = c.net;
        }
        if (c.occupant == PlayerSeat) {
            playerDraw = static_cast<int>(draw);
        } else {
            Patron& patron = floor.patrons[c.occupant];
            patron.games += 1;
            patron.net += net;
        }
    }
    floor.clock += 1;
    for (int m = 0; m < floor.machineCount; ++m) {
        const int p = floor.counters[m].occupant;
        if (p < 0) continue;
        if (WantsToLeave(floor.patrons[p], floor.counters[m])) Leave(floor, stream, p);
    }
    return playerDraw;
}

void FloorPlayUntil(FloorState& floor, const FloorModel& model, int clock) {
    FloorStand(floor);
    while (floor.clock < clock && !FloorClosed(floor)) FloorTick(floor, model);
}

bool FloorSit(FloorState& floor, int machine) {
    if (machine < 0 || machine >= floor.machineCount || floor.counters[machine].occupant != FreeSeat) return false;
    FloorStand(floor);
    floor.counters[machine].occupant = PlayerSeat;
    floor.seat = machine;
    return true;
}

void FloorStand(FloorState& floor) {
    if (floor.seat >= 0 && floor.seat < floor.machineCount && floor.counters[floor.seat].occupant == PlayerSeat) {
        floor.counters[floor.seat].occupant = FreeSeat;
    }
    floor.seat = FreeSeat;
}

// [SECTION] the player's seat

FloorSeat NewSeat(int lendRate, int exchangeRate) {
    FloorSeat seat;
    seat.lendRate = lendRate;
    seat.exchangeRate = exchangeRate;
    seat.coins = lendRate;
    seat.investment = 1;
    return seat;
}

bool SeatReady(FloorSeat& seat) {
    if (seat.records >= HistorySize) {
        seat.historyFull = true;
        return false;
    }
    if (seat.coins < GameBet) {
        seat.investment += 1;
        seat.coins += seat.lendRate;
        seat.records += 1;
    }
    return true;
}

void SeatGame(FloorSeat& seat, const FloorModel& model, int type, int setting, unsigned draw) {
    const DayEntry entry = model.TableOf(type, setting).entry[draw & 0xFFFF];
    const int net = NetOfEntry(entry);
    seat.coins += net;
    seat.net += net;
    seat.games += 1;
    seat.big += BigsOfEntry(entry);
    seat.reg += RegsOfEntry(entry);
    seat.records += BigsOfEntry(entry) + RegsOfEntry(entry);
}

int64_t SeatCash(const FloorSeat& seat) { return seat.exchangeRate > 0 ? seat.coins / seat.exchangeRate : 0; }
int64_t SeatMoney(const FloorSeat& seat) { return SeatCash(seat) - seat.investment; }

// [SECTION] what a counter says of the setting

std::array<double, SettingCount> CounterSettingChances(const FloorModel& model, int type, int kind, int64_t games,
                                                       int64_t big, int64_t reg) {
    std::array<double, SettingCount> chance{};
    if (!IsMachineType(type) || kind < 0 || kind >= DayKindCount) return chance;
    const SettingMix& mix = model.mix[kind][type - 1];
    const int64_t other = games - big - reg;
    std::array<double, SettingCount> logs{};
    double best = -INFINITY;
    for (int s = 0; s < SettingCount; ++s) {
        logs[s] = -INFINITY;
        if (mix[s] <= 0) continue;
        const OddsFigures figures = SettingFigures(model.tables[type - 1], s);
        const double pBig = BonusDraws(figures, 1) / double(figures.draws);
        const double pReg = BonusDraws(figures, 2) / double(figures.draws);
        const double pOther = 1 - pBig - pReg;
        auto term = [](int64_t n, double p) { return n == 0 ? 0.0 : p > 0 ? n * std::log(p) : -INFINITY; };
        logs[s] = std::log(double(mix[s])) + term(big, pBig) + term(reg, pReg) + term(other, pOther);
        best = std::max(best, logs[s]);
    }
    double sum = 0;
    for (int s = 0; s < SettingCount; ++s) {
        chance[s] = best == -INFINITY || other < 0 || big < 0 || reg < 0 ? std::max(0, mix[s]) : std::exp(logs[s] - best);
        sum += chance[s];
    }
    for (double& c : chance) c = sum > 0 ? c / sum : 0;
    return chance;
}

double ChanceOfFiveOrSix(const std::array<double, SettingCount>& chance) { return chance[4] + chance[5]; }

double ExpectedNetPerGame(const FloorModel& model, int type, const std::array<double, SettingCount>& chance) {
    if (!IsMachineType(type)) return 0;
    double net = 0;
    for (int s = 0; s < SettingCount; ++s) {
        if (chance[s] > 0) net += chance[s] * ToDouble(NetCoins(SettingFigures(model.tables[type - 1], s), type, 1));
    }
    return net;
}

FloorChoice ScoreChoice(const FloorState& floor, const FloorModel& model, int m) {
    auto worth = [&](int machine) {
        const MachineCounter& c = floor.counters[machine];
        return ExpectedNetPerGame(model, c.type, CounterSettingChances(model, c.type, floor.kind, c.games, c.big, c.reg));
    };
    FloorChoice choice;
    choice.machine = m;
    choice.worth = worth(m);
    choice.best = m;
    choice.bestWorth = choice.worth;
    for (int other = 0; other < floor.machineCount; ++other) {
        if (floor.counters[other].occupant != FreeSeat || other == m) continue;
        const double w = worth(other);
        if (w > choice.bestWorth) {
            choice.best = other;
            choice.bestWorth = w;
        }
    }
    choice.gamesAt = floor.counters[m].games;
    choice.netAt = floor.counters[m].net;
    return choice;
}
