// Sums of the balance book: for all machines, per machine type and per
// setting. Pure computations over the rows; no kit, no hall state.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/book.h"
#include "core/floor_config.h"
#include "core/hall_state.h"
#include "core/records.h"

struct BalanceTotals {
    int64_t machines = 0;
    int64_t games = 0;
    int64_t big = 0;
    int64_t reg = 0;
    int64_t moneyIn = 0;   // thousands of yen
    int64_t moneyOut = 0;  // thousands of yen
    int64_t coinsIn = 0;   // bets: GameBet a game
    int64_t coinsOut = 0;  // payouts: bets plus the net coins of each machine
};

// A row whose type is not 1..4 or whose setting is not 1..6 (an edited
// book) has no row of its own: it is left out of every sum, "all" too, so
// that the types and the settings each add up to "all"; `leftOut` counts them.
struct BalanceSummary {
    BalanceTotals all;
    BalanceTotals byType[4];     // machine types 1..4
    BalanceTotals bySetting[6];  // settings 1..6
    int64_t leftOut = 0;
    // Machines of the hall floor, by the kind of their day (ordinary, event, collection).
    int64_t floorMachines = 0;
    BalanceTotals byDayKind[DayKindCount];
    // How the floor's machines were chosen, apart from luck: over the rows
    // that carry the choice's worth, the expected net coins of the games
    // played at the machine chosen and at the best free one the floor
    // offered then (from their counters), and the net coins that came.
    struct Choices {
        int64_t machines = 0;
        int64_t games = 0;
        double chosen = 0;
        double best = 0;
        int64_t actual = 0;
    } choices;
};

// Whether a row has its type's and its setting's row in the summary.
bool HasItsRows(const BookRow& row);

BalanceTotals SumRows(std::span<const BookRow> rows);
BalanceSummary SummarizeBook(std::span<const BookRow> rows);

// The result in yen: money returned less money put in.
int64_t ResultYen(const BalanceTotals& totals);
// Games per bonus (0 when there was none).
int64_t GamesPer(int64_t games, int64_t count);
// Coins paid out per coin bet, in hundredths of a percent (0 without games).
int64_t PayoutPercentHundredths(const BalanceTotals& totals);

// [SECTION] luck against expectation

// What a row of the book should have given: the exact expected net coins of
// its revealed setting over the games it played, and the money (thousands of
// yen, whole thousands as the settlement pays) had it paid exactly that, for
// the same money put in, at its rates. Only rows of a type 1..4 and a
// setting 1..6 have one.
struct RowExpectation {
    bool known = false;
    double net = 0;
    int64_t money = 0;
};
// The machine table of each type 1..4, as its files give it.
using TypeTables = std::array<MachineTable, 4>;
RowExpectation ExpectationOf(const BookRow& row, const TypeTables& tables);

// A row's net coins as it ended, and its money result in thousands of yen.
int64_t ActualNetCoins(const BookRow& row);
int64_t ActualMoney(const BookRow& row);

struct LuckTotals {
    int64_t machines = 0;
    double expectedNet = 0;
    int64_t actualNet = 0;
    int64_t expectedMoney = 0;  // thousands of yen
    int64_t actualMoney = 0;
    // Of all the net coins the same machines (type, setting, games) could
    // have given, the share below the actual total, in percent (exact); -1
    // without machines, without games, or beyond 4 million games.
    double luckierThan = -1;
};
struct LuckSummary {
    LuckTotals all;
    LuckTotals byType[4];
    int64_t unknown = 0;  // rows without a known type and setting, left out
};
LuckSummary SummarizeLuck(std::span<const BookRow> rows, const TypeTables& tables);

// The funds after each row had every machine from the first of `rows` on
// paid exactly its expectation: the actual funds less the luck so far.
// Rows of no known type or setting count as they ended.
std::vector<int64_t> ExpectedFundsAfter(std::span<const BookRow> rows, const TypeTables& tables);
