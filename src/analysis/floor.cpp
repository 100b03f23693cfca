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
#include "analysis/mixer.h"

#include <algorithm>
#include <climits>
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
    model->outcomes.resize(MachineTypeCount * SettingCount);
    for (int t = 0; t < MachineTypeCount; ++t) {
        for (int s = 0; s < SettingCount; ++s) {
            DayTable& day = model->dayTables[t * SettingCount + s];
            OutcomeByDraw& outcomes = model->outcomes[t * SettingCount + s];
            FillDayTable(tables[t], Center + t, s, day);
            FillOutcomeByDraw(tables[t], s, outcomes);
            for (int r = 0; r < LotteryRange; ++r) model->entryOfOutcome[t][outcomes[r]] = day.entry[r];
        }
    }
    model->blockEntries.resize(MachineTypeCount * SettingCount);
    constexpr int Block = 1 << FloorModel::DrawBlockBits;
    for (int i = 0; i < MachineTypeCount * SettingCount; ++i) {
        const OutcomeByDraw& outcomes = model->outcomes[i];
        for (int b = 0; b < LotteryRange / Block; ++b) {
            const auto from = outcomes.begin() + b * Block;
            const bool one = std::all_of(from, from + Block, [&](uint8_t o) { return o == *from; });
            model->blockEntries[i][b] = one ? model->entryOfOutcome[i / SettingCount][*from] : FloorModel::MixedBlock;
        }
    }
    for (int t = 0; t < MachineTypeCount; ++t) {
        for (int s = 0; s < SettingCount; ++s) {
            const OddsFigures figures = SettingFigures(tables[t], s);
            const double pBig = BonusDraws(figures, 1) / double(figures.draws);
            const double pReg = BonusDraws(figures, 2) / double(figures.draws);
            const double p[3] = {pBig, pReg, 1 - pBig - pReg};
            for (int k = 0; k < 3; ++k) model->counterLogs[t][s][k] = p[k] > 0 ? std::log(p[k]) : -INFINITY;
            for (int kind = 0; kind < DayKindCount; ++kind) {
                const int share = model->mix[kind][t][s];
                model->logMix[kind][t][s] = share > 0 ? std::log(double(share)) : -INFINITY;
            }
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

// Each machine's games take their own run of the day's counter, longer than a day.
constexpr uint64_t MachineStride = uint64_t{1} << 14;
static_assert(MachineStride > DayGames);

// The streams of one day: the machines' games, the day's start, the patrons.
uint64_t DayKey(uint64_t seed, int64_t day) { return Mix(Mix(seed ^ 0x6A09E667F3BCC909ULL) + static_cast<uint64_t>(day) * Golden); }
uint64_t StartKey(uint64_t seed, int64_t day) { return Mix(DayKey(seed, day) ^ 0xBB67AE8584CAA73BULL); }
uint64_t PatronKey(uint64_t seed, int64_t day) { return Mix(DayKey(seed, day) ^ 0x3C6EF372FE94F82BULL); }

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

namespace {

// Each output of the mixer gives four games' draws, lowest 16 bits first.
unsigned DrawAt(uint64_t key, uint64_t index) {
    return static_cast<unsigned>(Mix(key + Golden * (index >> 2)) >> (16 * (index & 3))) & 0xFFFF;
}

}  // namespace

unsigned FloorDraw(const FloorState& floor, int machine, int game) {
    const uint64_t index = static_cast<uint64_t>(machine) * MachineStride + static_cast<uint64_t>(game);
    return DrawAt(DayKey(floor.seed, floor.day), index);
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
    Stream patrons{Mix(PatronKey(floor.seed, floor.day)), floor.patronDraws};
    DrawPatronsDay(floor, patrons);
}

// [SECTION] the patrons

namespace {

// Each patron draws from a stream of their own, so what one patron does
// never moves another's draws, whatever order the machines are played in.
Stream PatronStream(const FloorState& floor, Patron& patron, int p) {
    return Stream{Mix(PatronKey(floor.seed, floor.day) + Golden * static_cast<uint64_t>(p + 1)), patron.draws};
}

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
void Arrive(FloorState& floor, int p) {
    Patron& patron = floor.patrons[p];
    Stream stream = PatronStream(floor, patron, p);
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

// The patron gets up after the game that ends at `clock`; a patron coming
// back does so no sooner than ComeBackAfter games later.
constexpr int ComeBackAfter = 301;

void Leave(FloorState& floor, int p, int clock) {
    Patron& patron = floor.patrons[p];
    Stream stream = PatronStream(floor, patron, p);
    floor.counters[patron.machine].occupant = FreeSeat;
    patron.machine = FreeSeat;
    patron.arriveAt = -1;
    if (patron.comesBack > 0) {
        patron.comesBack -= 1;
        const int again = clock + ComeBackAfter + stream.Below(1200);
        if (again <= LastArrival) patron.arriveAt = again;
    }
}

// [SECTION] games

// Plays machine `m` from the day's clock `from` up to `to` (exclusive), one
// game a clock tick, as long as it is occupied: a patron who wants to leave
// gets up after that game. Machines do not meet between two arrivals, so
// each runs alone over such a stretch.
void PlayStretch(FloorState& floor, const FloorModel& model, uint64_t key, int m, int from, int to) {
    if (to <= from) return;
    MachineCounter& c = floor.counters[m];
    const uint8_t* outcomes = model.outcomes[(c.type - 1) * SettingCount + floor.settings[m]].data();
    const DayEntry* blocks = model.blockEntries[(c.type - 1) * SettingCount + floor.settings[m]].data();
    const DayEntry* entries = model.entryOfOutcome[c.type - 1].data();
    Patron* patron = c.occupant >= 0 ? &floor.patrons[c.occupant] : nullptr;
    // Games are counted by the draw's index alone: the counter's games are
    // its distance from the machine's first, the run its distance from the
    // last bonus. The patron's net is the counter's plus what it was apart,
    // so the patron's lines are lines of the counter's net.
    const uint64_t first = static_cast<uint64_t>(m) * MachineStride;
    const uint64_t start = first + static_cast<uint64_t>(c.games);
    const uint64_t end = start + static_cast<uint64_t>(to - from);
    uint64_t index = start;
    uint64_t lastBonus = index - static_cast<uint64_t>(c.gamesSinceBonus);
    int net = c.net;
    const int64_t apart = patron != nullptr ? int64_t{patron->net} - c.net : 0;
    const auto line = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    const bool ahead = patron != nullptr && patron->habit == AheadHabit;
    const bool runLimited = patron != nullptr && !ahead;
    // A patron leaves at or below the loss line, or (ahead) at or above the target.
    const int lossLine = patron != nullptr ? line(-int64_t{patron->lossLimit} - apart) : INT_MIN;
    const int targetLine = ahead ? line(int64_t{patron->limit} - apart) : INT_MAX;
    bool leaves = false;
    uint64_t word = Mix(key + Golden * (index >> 2)) >> (16 * (index & 3));
    while (index < end) {
        // The next game after which something besides the net may happen:
        // the stretch's end, a point of the slump graph, the run's limit.
        const uint64_t games = index - first;
        uint64_t stop = std::min(end, first + (games / SlumpSampleEvery + 1) * SlumpSampleEvery);
        if (runLimited) stop = std::min(stop, std::max(lastBonus + static_cast<uint64_t>(patron->limit), index + 1));
        for (;;) {
            if ((index & 3) == 0) word = Mix(key + Golden * (index >> 2));
            const unsigned draw = static_cast<unsigned>(word & 0xFFFF);
            word >>= 16;
            index += 1;
            DayEntry entry = blocks[draw >> FloorModel::DrawBlockBits];
            if (entry == FloorModel::MixedBlock) [[unlikely]] entry = entries[outcomes[draw]];
            net += NetOfEntry(entry);
            if ((entry & 0xFFFF) != 0) [[unlikely]] {
                const int kind = BigsOfEntry(entry) != 0 ? 1 : 2;
                if (kind == 1) c.big += 1; else c.reg += 1;
                if (c.historyCount == FloorHistoryMax) {
                    std::move(c.history.begin() + 1, c.history.end(), c.history.begin());
                    c.historyCount -= 1;
                }
                c.history[c.historyCount++] = FloorBonus{static_cast<int8_t>(kind), static_cast<int16_t>(index - lastBonus)};
                lastBonus = index;
                break;
            }
            if (net <= lossLine || net >= targetLine || index == stop) [[unlikely]] break;
        }
        const uint64_t played = index - first;
        if (played % SlumpSampleEvery == 0 && played / SlumpSampleEvery < SlumpSampleCount) {
            c.slump[played / SlumpSampleEvery] = net;
        }
        const bool runOut = runLimited && index - lastBonus >= static_cast<uint64_t>(patron->limit);
        if (patron != nullptr && (net <= lossLine || net >= targetLine || runOut)) {
            leaves = true;
            break;
        }
    }
    const int games = static_cast<int>(index - first);
    if (patron != nullptr) {
        patron->games += games - c.games;
        patron->net = static_cast<int>(net + apart);
    }
    c.games = games;
    c.gamesSinceBonus = static_cast<int>(index - lastBonus);
    c.net = net;
    if (leaves) Leave(floor, c.occupant, from + static_cast<int>(index - start));
}

// Arrivals due now sit down; returns the clock of the next arrival, or
// sooner, of the earliest a patron leaving from now on could come back.
int Arrivals(FloorState& floor, int to) {
    int next = to;
    for (int p = 0; p < floor.patronCount; ++p) {
        Patron& patron = floor.patrons[p];
        if (patron.machine != FreeSeat || patron.arriveAt < 0) continue;
        if (patron.arriveAt == floor.clock) Arrive(floor, p);
    }
    for (int p = 0; p < floor.patronCount; ++p) {
        const Patron& patron = floor.patrons[p];
        if (patron.machine == FreeSeat && patron.arriveAt > floor.clock) next = std::min(next, patron.arriveAt);
    }
    return std::min(next, floor.clock + ComeBackAfter);
}

// The day's clock moves from where it stands to `to`: each stretch ends at
// the next arrival (or sooner than any patron leaving in it could come back).
void Advance(FloorState& floor, const FloorModel& model, int to) {
    to = std::min(to, DayGames);
    const uint64_t key = DayKey(floor.seed, floor.day);
    while (floor.clock < to) {
        const int next = Arrivals(floor, to);
        for (int m = 0; m < floor.machineCount; ++m) {
            if (floor.counters[m].occupant != FreeSeat) PlayStretch(floor, model, key, m, floor.clock, next);
        }
        floor.clock = next;
    }
}

}  // namespace

int FloorTick(FloorState& floor, const FloorModel& model) {
    if (FloorClosed(floor) || floor.day == 0) return -1;
    int playerDraw = -1;
    if (floor.seat >= 0 && floor.seat < floor.machineCount) {
        playerDraw = static_cast<int>(FloorDraw(floor, floor.seat, floor.counters[floor.seat].games));
    }
    Advance(floor, model, floor.clock + 1);
    return playerDraw;
}

void FloorPlaySeated(FloorState& floor, const FloorModel& model, SeatGames game, void* context) {
    if (floor.day == 0 || floor.seat < 0 || floor.seat >= floor.machineCount) return;
    const uint64_t key = DayKey(floor.seed, floor.day);
    const int seat = floor.seat;
    bool playing = true;
    while (playing && !FloorClosed(floor)) {
        const int start = floor.clock;
        const int next = Arrivals(floor, DayGames);
        // The player's games first, each asked for: a stop ends the stretch there.
        int end = next;
        for (int t = start; t < next; ++t) {
            floor.clock = t;
            if (!game(context, floor, -1)) {
                end = t;
                playing = false;
                break;
            }
            const unsigned draw = FloorDraw(floor, seat, floor.counters[seat].games);
            PlayStretch(floor, model, key, seat, t, t + 1);
            floor.clock = t + 1;
            game(context, floor, static_cast<int>(draw));
        }
        for (int m = 0; m < floor.machineCount; ++m) {
            if (m != seat && floor.counters[m].occupant != FreeSeat) PlayStretch(floor, model, key, m, start, end);
        }
        floor.clock = end;
    }
}

void FloorPlayUntil(FloorState& floor, const FloorModel& model, int clock) {
    FloorStand(floor);
    if (floor.day > 0) Advance(floor, model, clock);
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
    const auto& logMix = model.logMix[kind][type - 1];
    const int64_t other = games - big - reg;
    std::array<double, SettingCount> logs{};
    double best = -INFINITY;
    for (int s = 0; s < SettingCount; ++s) {
        logs[s] = -INFINITY;
        if (logMix[s] == -INFINITY) continue;
        const auto& l = model.counterLogs[type - 1][s];
        auto term = [](int64_t n, double logP) { return n == 0 ? 0.0 : logP == -INFINITY ? -INFINITY : n * logP; };
        logs[s] = logMix[s] + term(big, l[0]) + term(reg, l[1]) + term(other, l[2]);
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
