// Whole days of quick-mode play, fast: one table look-up per game, games summed
// in blocks that stop where the coins run short, the lowest point followed
// only where a block could go below it.
//
// [SECTION] tables
// [SECTION] random numbers
// [SECTION] one day
// [SECTION] many days on many threads
#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "analysis/analysis.h"
#include "analysis/mixer.h"

namespace {

constexpr int HistoryLimit = HistorySize;  // the machine ends once it holds this many records

constexpr int LargestNet() {
    int largest = GameBet;
    for (const OutcomeRow& row : outcomeTable) {
        for (int payout : row.payout) largest = std::max(largest, payout - GameBet);
    }
    return largest;
}
// A block's 64-bit sum keeps its bonus counts within 8 bits each.
static_assert(DayBlockLimit < 256, "a block's bonus counts fit 8 bits");
static_assert(int64_t{LargestNet()} * DayBlockLimit < (int64_t{1} << 40), "a block's net coins fit its sum");

}  // namespace

// [SECTION] tables

void FillDayTable(const MachineTable& table, int type, int setting, DayTable& out) {
    OutcomeByDraw outcomes;
    FillOutcomeByDraw(table, setting, outcomes);
    DayEntry byOutcome[OutcomeCount + 1];
    for (int i = 0; i <= OutcomeCount; ++i) {
        const Outcome outcome = static_cast<Outcome>(i);
        const int kind = outcome == Miss ? 0 : outcomeTable[i].historyKind;
        byOutcome[i] = (PayoutOn(outcome, type) - GameBet) * 65536 + (kind == 1 ? 256 : 0) + (kind == 2 ? 1 : 0);
    }
    for (int r = 0; r < LotteryRange; ++r) out.entry[r] = byOutcome[outcomes[r]];
}

int SamplesPerDay(int games, int sampleEvery) {
    if (games < 0) games = 0;
    if (sampleEvery < 1) sampleEvery = 1;
    return games / sampleEvery + 1 + (games % sampleEvery != 0 ? 1 : 0);
}

// [SECTION] random numbers

namespace {

uint64_t Fold(uint64_t counter) {
    const unsigned __int128 m = static_cast<unsigned __int128>(counter) * (counter ^ 0x8BB84B93962EACC9ULL);
    return static_cast<uint64_t>(m >> 64) ^ static_cast<uint64_t>(m);
}

// Draws wait in a window that always holds a whole block's draws in one
// piece: what is left moves to the front before the next ones are made.
constexpr int DrawWindow = 2 * DayBlockLimit;

struct Draws {
    uint64_t counter;
    uint16_t r[DrawWindow + 4] = {};  // room for one output past the window
    int next = 0;                     // the next unread draw
    int end = 0;                      // past the last draw made

    uint64_t Next64() {
        counter += 0x2D358DCCAA6C78A5ULL;
        return Fold(counter);
    }
    // At least `n` unread draws from r + next on (n at most DayBlockLimit).
    // Each output gives four draws, lowest 16 bits first.
    void Ensure(int n) {
        const int left = end - next;
        if (left >= n) return;
        std::memmove(r, r + next, static_cast<size_t>(left) * sizeof r[0]);
        next = 0;
        end = left;
        while (end < DrawWindow) {
            const uint64_t x = Next64();
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(r + end, &x, sizeof x);
            } else {
                for (int j = 0; j < 4; ++j) r[end + j] = static_cast<uint16_t>(x >> (16 * j));
            }
            end += 4;
        }
    }
    unsigned Next16() {
        Ensure(1);
        return r[next++];
    }
    // Exactly uniform over 0 .. bound-1: multiply, and draw again for the few
    // outputs that would favour some results.
    int Below(uint32_t bound) {
        unsigned __int128 m = static_cast<unsigned __int128>(Next64()) * bound;
        uint64_t low = static_cast<uint64_t>(m);
        if (low < bound) {
            const uint64_t threshold = (0 - uint64_t{bound}) % bound;
            while (low < threshold) {
                m = static_cast<unsigned __int128>(Next64()) * bound;
                low = static_cast<uint64_t>(m);
            }
        }
        return static_cast<int>(m >> 64);
    }
};

}  // namespace

DayDraws DrawsOfDay(uint64_t seed, int games) {
    Draws draws{seed};
    DayDraws day;
    day.setting = draws.Below(SettingRange);
    day.games.resize(static_cast<size_t>(std::max(0, games)));
    for (int& r : day.games) r = static_cast<int>(draws.Next16());
    return day;
}

uint64_t DaySeed(uint64_t seed, int64_t day) {
    return Mix(Mix(seed) + Mix(static_cast<uint64_t>(day) ^ 0xD1B54A32D192ED03ULL));
}

// [SECTION] one day

namespace {

struct BlockSum {
    int games = 0;               // games played: the block's length, or fewer when the coins ran short
    int64_t sum = 0;             // packed net coins, BIGs and REGs of those games
    int64_t lowest = INT64_MAX;  // lowest packed running sum, when followed
};

// Scalar on purpose: a vectorised loop of scattered table reads runs slower.
#if defined(__GNUC__) && !defined(__clang__)
#define SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define SCALAR_LOOP
#endif

// Up to `games` games (at most DayBlockLimit). With `watchCoins` the block stops after the game that leaves the
// packed running sum below `shortLine` (fewer than 3 coins for the next game);
// with `followLowest` it keeps the lowest running sum, in two halves so that
// no game waits for the comparison of the game before.
template <bool followLowest, bool watchCoins>
SCALAR_LOOP BlockSum PlayBlock(const DayEntry* table, Draws& draws, int games, int64_t shortLine) {
    draws.Ensure(games);
    const uint16_t* r = draws.r + draws.next;
    int64_t sum = 0, lowestEven = INT64_MAX, lowestOdd = INT64_MAX;
    // One game; true when the coins ran short.
    auto play = [&](unsigned draw, int64_t& lowest) {
        sum += table[draw];
        if constexpr (followLowest) lowest = std::min(lowest, sum);
        if constexpr (watchCoins) return sum < shortLine;
        return false;
    };
    int k = 0;
    for (; k + 2 <= games; k += 2) {
        if (play(r[k], lowestEven)) [[unlikely]] {
            k += 1;
            break;
        }
        if (play(r[k + 1], lowestOdd)) [[unlikely]] {
            k += 2;
            break;
        }
    }
    if (k + 1 == games && !(watchCoins && sum < shortLine)) {
        play(r[k], lowestEven);
        k += 1;
    }
    draws.next += k;
    return {k, sum, std::min(lowestEven, lowestOdd)};
}

}  // namespace

DayResult PlayDay(const DayPlan& plan, uint64_t seed, int32_t* samples, int sampleEvery) {
    Draws draws{seed};
    DayResult day;
    day.setting = plan.settingByDraw[draws.Below(SettingRange)];
    const DayEntry* table = plan.tables[day.setting]->entry.data();
    const int64_t lend = plan.rules.lendRate;
    const int lastGame = std::max(0, plan.rules.games);
    if (sampleEvery < 1) sampleEvery = 1;

    // As an installation leaves the machine: the first 1000 yen lent; or as
    // it stands, for a machine played on.
    const bool fresh = plan.rules.startCoins < 0;
    int64_t coins = fresh ? lend : plan.rules.startCoins, net = 0, lowest = 0, investment = fresh ? 1 : 0;
    int games = 0, big = 0, reg = 0, records = fresh ? 0 : std::max(0, plan.rules.startRecords), sample = 0;
    if (samples != nullptr) samples[sample++] = 0;
    // Blocks end at the sample points only where samples are kept.
    int nextSample = samples != nullptr ? sampleEvery : INT_MAX;

    for (;;) {
        // The top of a frame: a full history ends the machine, then the closing.
        if (records >= HistoryLimit) {
            day.historyFull = true;
            break;
        }
        if (games >= lastGame) break;
        // Quick mode puts in another 1000 yen when fewer than 3 coins remain;
        // the frame's game follows whatever the coins.
        if (coins < GameBet) {
            investment += 1;
            coins += lend;
            records += 1;
        }
        // No full history can come inside a block: before its last game it
        // holds at most 199 records (each game adds one at most). The frame's
        // own game comes even when its investment made the 200th.
        const int length =
            std::min({DayBlockLimit, lastGame - games, nextSample - games, std::max(1, HistoryLimit - records)});
        if (coins >= GameBet) {
            // The block stops where the coins run short.
            const bool canGoLower = net - int64_t{GameBet} * length < lowest;
            // Coins for the whole block need no watching.
            const bool coinsCanRunShort = coins < int64_t{GameBet} * length;
            // A block moves the coins by far less than 2^40: a line further
            // down is never reached.
            const int64_t shortLine = std::max<int64_t>(GameBet - coins, -(int64_t{1} << 40)) * 65536;
            using Block = BlockSum (*)(const DayEntry*, Draws&, int, int64_t);
            constexpr Block blocks[2][2] = {{PlayBlock<false, false>, PlayBlock<false, true>},
                                            {PlayBlock<true, false>, PlayBlock<true, true>}};
            const BlockSum block = blocks[canGoLower][coinsCanRunShort](table, draws, length, shortLine);
            if (canGoLower) lowest = std::min(lowest, net + NetOfEntry(block.lowest));
            const int blockNet = NetOfEntry(block.sum);
            const int bigs = BigsOfEntry(block.sum), regs = RegsOfEntry(block.sum);
            net += blockNet;
            coins += blockNet;
            big += bigs;
            reg += regs;
            records += bigs + regs;
            games += block.games;
        } else {
            // One game with the coins still short (a lend below 3).
            const DayEntry entry = table[draws.Next16()];
            const int gameNet = NetOfEntry(entry);
            net += gameNet;
            coins += gameNet;
            lowest = std::min(lowest, net);
            big += BigsOfEntry(entry);
            reg += RegsOfEntry(entry);
            records += BigsOfEntry(entry) + RegsOfEntry(entry);
            games += 1;
        }
        if (games == nextSample) {
            if (samples != nullptr) samples[sample++] = static_cast<int32_t>(net);
            nextSample += sampleEvery;
        }
    }
    if (samples != nullptr) {
        const int count = SamplesPerDay(lastGame, sampleEvery);
        while (sample < count) samples[sample++] = static_cast<int32_t>(net);
    }

    day.net = net;
    day.lowest = lowest;
    day.investment = investment;
    day.coins = coins;
    // As the settlement: an exchange rate of 0 or less takes nothing back.
    day.cash = plan.rules.exchangeRate > 0 ? coins / plan.rules.exchangeRate : 0;
    day.games = games;
    day.big = big;
    day.reg = reg;
    return day;
}

// [SECTION] many days on many threads

std::vector<DayResult> PlayDays(const DayPlan& plan, const DayRun& run, std::vector<int32_t>* samples) {
    const int64_t days = std::max<int64_t>(0, run.days);
    std::vector<DayResult> results(static_cast<size_t>(days));
    const int perDay = SamplesPerDay(plan.rules.games, run.sampleEvery);
    const int64_t sampled = samples != nullptr ? std::clamp<int64_t>(run.sampledDays, 0, days) : 0;
    if (samples != nullptr) samples->assign(static_cast<size_t>(sampled * perDay), 0);

    // Days go out in small runs to whichever thread is free; each day's
    // figures depend on its own seed alone.
    constexpr int64_t DaysPerTake = 16;
    std::atomic<int64_t> nextDay{0};
    std::atomic<int> working{0};
    auto work = [&] {
        for (;;) {
            const int64_t first = nextDay.fetch_add(DaysPerTake);
            if (first >= days) break;
            const int64_t last = std::min(days, first + DaysPerTake);
            int64_t games = 0;
            for (int64_t d = first; d < last; ++d) {
                int32_t* daySamples = d < sampled ? samples->data() + d * perDay : nullptr;
                results[d] = PlayDay(plan, DaySeed(run.seed, d), daySamples, run.sampleEvery);
                games += results[d].games;
            }
            if (run.gamesDone != nullptr) run.gamesDone->fetch_add(games, std::memory_order_relaxed);
        }
        working.fetch_sub(1);
    };

    const int threads = std::max(1, run.threads);
    if (threads == 1 && !run.whileWaiting) {
        working = 1;
        work();
        return results;
    }
    working = threads;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    if (run.whileWaiting) {
        while (working.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            run.whileWaiting();
        }
    }
    for (std::thread& thread : pool) thread.join();
    return results;
}
