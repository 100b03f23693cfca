// Sums of the balance book: for all machines, per machine type and per
// setting. Pure computations over the rows; no kit, no hall state.
#pragma once

#include <cstdint>
#include <span>

#include "core/book.h"
#include "core/hall_state.h"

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
