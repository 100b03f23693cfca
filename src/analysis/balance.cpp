// Sums of the balance book.
#include "analysis/balance.h"

#include "core/saturate.h"

namespace {

// A machine's net coins: what it holds at the end less what the money put in
// bought at its lend rate.
int64_t NetCoins(const BookRow& row) {
    return static_cast<int64_t>(row.coinsAtEnd) - static_cast<int64_t>(row.lendRate) * row.moneyIn;
}

// Sums of edited rows can pass any limit: they stay at the end of 64 bits
// rather than wrap round to the other.
void Add(BalanceTotals& totals, const BookRow& row) {
    totals.machines += 1;
    totals.games = SaturatingAdd64(totals.games, row.games);
    totals.big = SaturatingAdd64(totals.big, row.big);
    totals.reg = SaturatingAdd64(totals.reg, row.reg);
    totals.moneyIn = SaturatingAdd64(totals.moneyIn, row.moneyIn);
    totals.moneyOut = SaturatingAdd64(totals.moneyOut, row.moneyOut);
    const int64_t bets = GameBet * static_cast<int64_t>(row.games);  // within 64 bits: GameBet times a 32-bit count
    totals.coinsIn = SaturatingAdd64(totals.coinsIn, bets);
    totals.coinsOut = SaturatingAdd64(totals.coinsOut, bets + NetCoins(row));
}

}  // namespace

BalanceTotals SumRows(std::span<const BookRow> rows) {
    BalanceTotals totals;
    for (const BookRow& row : rows) Add(totals, row);
    return totals;
}

bool HasItsRows(const BookRow& row) {
    return row.machineType >= 1 && row.machineType <= 4 && row.setting >= 1 && row.setting <= 6;
}

BalanceSummary SummarizeBook(std::span<const BookRow> rows) {
    BalanceSummary summary;
    for (const BookRow& row : rows) {
        if (!HasItsRows(row)) {
            ++summary.leftOut;
            continue;
        }
        Add(summary.all, row);
        Add(summary.byType[row.machineType - 1], row);
        Add(summary.bySetting[row.setting - 1], row);
    }
    return summary;
}

int64_t ResultYen(const BalanceTotals& totals) {
    return SaturatingMul64(SaturatingAdd64(totals.moneyOut, SaturatingMul64(totals.moneyIn, -1)), 1000);
}

int64_t GamesPer(int64_t games, int64_t count) { return count > 0 ? games / count : 0; }

int64_t PayoutPercentHundredths(const BalanceTotals& totals) {
    if (totals.coinsIn <= 0) return 0;
    const __int128 points = static_cast<__int128>(totals.coinsOut) * 10000 / totals.coinsIn;
    return points > INT64_MAX ? INT64_MAX : points < INT64_MIN ? INT64_MIN : static_cast<int64_t>(points);
}
