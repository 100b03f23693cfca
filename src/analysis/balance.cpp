// Sums of the balance book.
#include "analysis/balance.h"

namespace {

// A machine's net coins: what it holds at the end less what the money put in
// bought at its lend rate.
int64_t NetCoins(const BookRow& row) {
    return static_cast<int64_t>(row.coinsAtEnd) - static_cast<int64_t>(row.lendRate) * row.moneyIn;
}

void Add(BalanceTotals& totals, const BookRow& row) {
    totals.machines += 1;
    totals.games += row.games;
    totals.big += row.big;
    totals.reg += row.reg;
    totals.moneyIn += row.moneyIn;
    totals.moneyOut += row.moneyOut;
    const int64_t bets = GameBet * static_cast<int64_t>(row.games);
    totals.coinsIn += bets;
    totals.coinsOut += bets + NetCoins(row);
}

}  // namespace

BalanceTotals SumRows(std::span<const BookRow> rows) {
    BalanceTotals totals;
    for (const BookRow& row : rows) Add(totals, row);
    return totals;
}

BalanceSummary SummarizeBook(std::span<const BookRow> rows) {
    BalanceSummary summary;
    for (const BookRow& row : rows) {
        Add(summary.all, row);
        if (row.machineType >= 1 && row.machineType <= 4) Add(summary.byType[row.machineType - 1], row);
        if (row.setting >= 1 && row.setting <= 6) Add(summary.bySetting[row.setting - 1], row);
    }
    return summary;
}

int64_t ResultYen(const BalanceTotals& totals) { return (totals.moneyOut - totals.moneyIn) * 1000; }

int64_t GamesPer(int64_t games, int64_t count) { return count > 0 ? games / count : 0; }

int64_t PayoutBasisPoints(const BalanceTotals& totals) {
    return totals.coinsIn > 0 ? totals.coinsOut * 10000 / totals.coinsIn : 0;
}
