// Sums of the balance book.
#include "analysis/balance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/analysis.h"
#include "core/saturate.h"

namespace {

// A machine's net coins: what it holds at the end less what the money put in
// bought at its lend rate.
int64_t NetCoins(const BookRow& row) {
    // Both terms are widened to 64 bits before the multiplication, so the product is never formed
    // in a narrower type. With 400 coins at the end, a lend rate of 50 and 3 put in, the net is
    // 400 - 150 = 250.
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
    // Payouts are derived, not stored in the row: a net of -50 over bets of 300 means 250 coins
    // came back.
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
        // This test must come before the sums below, because type - 1 and setting - 1 index fixed
        // arrays.
        if (!HasItsRows(row)) {
            ++summary.leftOut;
            continue;
        }
        Add(summary.all, row);
        Add(summary.byType[row.machineType - 1], row);
        Add(summary.bySetting[row.setting - 1], row);
        const int kind = DayKindOfName(row.dayKind);
        // The kind indexes byDayKind, so a negative one must not get past here. A row stopped by
        // this test has still been counted in all, byType and bySetting.
        if (!row.floorMachine.empty() && kind >= 0) {
            ++summary.floorMachines;
            Add(summary.byDayKind[kind], row);
            char* end = nullptr;
            const double chosen = std::strtod(row.choiceWorth.c_str(), &end);
            // The text counts as read only if strtod stopped at its very end, so "12.5x" is
            // refused. Empty text needs its own test, since there too the end pointer stands on
            // the terminator.
            const bool chosenRead = !row.choiceWorth.empty() && *end == '\0';
            const double best = std::strtod(row.bestWorth.c_str(), &end);
            const bool bestRead = !row.bestWorth.empty() && *end == '\0';
            // strtod also accepts "inf" and "nan"; one such row would spoil the running sums for
            // good.
            if (chosenRead && bestRead && std::isfinite(chosen) && std::isfinite(best)) {
                BalanceSummary::Choices& c = summary.choices;
                c.machines += 1;
                c.games = SaturatingAdd64(c.games, row.games);
                c.chosen += chosen * row.games;
                // The machine chosen was itself on offer, so the best counts as no less than it:
                // chosen 1.5 and best 1.2 adds 1.5 for each game.
                c.best += std::max(best, chosen) * row.games;
                c.actual = SaturatingAdd64(c.actual, NetCoins(row));
            }
        }
    }
    return summary;
}

int64_t ResultYen(const BalanceTotals& totals) {
    // Totals are in thousands of yen, hence the 1000: 5 in and 3 out gives -2000. The negation
    // saturates too, as the lowest 64-bit value has no positive counterpart.
    return SaturatingMul64(SaturatingAdd64(totals.moneyOut, SaturatingMul64(totals.moneyIn, -1)), 1000);
}

int64_t GamesPer(int64_t games, int64_t count) { return count > 0 ? games / count : 0; }

int64_t PayoutPercentHundredths(const BalanceTotals& totals) {
    if (totals.coinsIn <= 0) return 0;
    // The product with 10000 can pass 64 bits, so it is formed in 128 and clamped afterwards. 250
    // coins out for 300 in gives 8333, that is 83.33 percent, with the remainder dropped.
    const __int128 points = static_cast<__int128>(totals.coinsOut) * 10000 / totals.coinsIn;
    return points > INT64_MAX ? INT64_MAX : points < INT64_MIN ? INT64_MIN : static_cast<int64_t>(points);
}

// [SECTION] luck against expectation

int64_t ActualNetCoins(const BookRow& row) { return NetCoins(row); }

int64_t ActualMoney(const BookRow& row) { return static_cast<int64_t>(row.moneyOut) - row.moneyIn; }

namespace {

bool Known(const BookRow& row) {
    return row.machineType >= Center && row.machineType <= Classic && row.setting >= 1 && row.setting <= SettingCount;
}

}  // namespace

RowExpectation ExpectationOf(const BookRow& row, const TypeTables& tables) {
    RowExpectation e;
    // The row keeps its defaults with known false, so callers must look at known before using net
    // or money.
    if (!Known(row)) return e;
    e.known = true;
    const MachineTable& table = tables[static_cast<size_t>(row.machineType - 1)];
    // The leading :: names the global function that takes a setting's figures, not the row helper
    // above. Settings count from 1 in the book and from 0 in the table.
    e.net = ToDouble(::NetCoins(SettingFigures(table, row.setting - 1), row.machineType, std::max(0, row.games)));
    // The coins it would have held at the end, exchanged as the settlement does.
    const double coins = std::max(0.0, static_cast<double>(row.lendRate) * row.moneyIn + e.net);
    // Only whole thousands are paid: lend rate 50, 10 put in and a net of -80 leave 420 coins,
    // which at an exchange rate of 56 make 7.5, so 7, and the money result is -3.
    const int64_t cash = row.exchangeRate > 0 ? static_cast<int64_t>(std::floor(coins / row.exchangeRate)) : 0;
    e.money = cash - row.moneyIn;
    return e;
}

LuckSummary SummarizeLuck(std::span<const BookRow> rows, const TypeTables& tables) {
    LuckSummary luck;
    // Games of each type and setting: their sum of net coins is one sum of independent games.
    int64_t games[4][SettingCount] = {};
    for (const BookRow& row : rows) {
        const RowExpectation e = ExpectationOf(row, tables);
        if (!e.known) {
            luck.unknown += 1;
            continue;
        }
        for (LuckTotals* t : {&luck.all, &luck.byType[row.machineType - 1]}) {
            t->machines += 1;
            t->expectedNet += e.net;
            t->actualNet = SaturatingAdd64(t->actualNet, ActualNetCoins(row));
            t->expectedMoney = SaturatingAdd64(t->expectedMoney, e.money);
            t->actualMoney = SaturatingAdd64(t->actualMoney, ActualMoney(row));
        }
        // Negative game counts are taken as 0, as in ExpectationOf, so that the percentile and the
        // expected net rest on the same games.
        games[row.machineType - 1][row.setting - 1] += std::max(0, row.games);
    }
    // Beyond this many games the exact sum needs a window of millions of
    // values: no percentile then.
    constexpr int64_t MostGames = 4000000;
    auto luckierThan = [](const std::vector<GamesOf>& parts, int64_t actual) {
        int64_t total = 0;
        // The total saturates so that a huge sum cannot wrap round and pass the limit below.
        for (const GamesOf& part : parts) total = SaturatingAdd64(total, part.games);
        // No games: nothing was left to luck, so no percentile.
        return total > 0 && total <= MostGames ? 100 * ChanceBelow(SumOfGames(parts), actual) : -1.0;
    };
    std::vector<GamesOf> all;
    for (int type = Center; type <= Classic; ++type) {
        std::vector<GamesOf> parts;
        for (int s = 0; s < SettingCount; ++s) {
            if (games[type - 1][s] > 0) parts.push_back({NetCoinsOfGame(tables[type - 1], type, s), games[type - 1][s]});
        }
        LuckTotals& t = luck.byType[type - 1];
        if (t.machines > 0) t.luckierThan = luckierThan(parts, t.actualNet);
        // The parts of each type are kept for the percentile over all machines, which needs the
        // distribution of every game together and cannot be had from the percentiles of the types.
        all.insert(all.end(), parts.begin(), parts.end());
    }
    if (luck.all.machines > 0) luck.all.luckierThan = luckierThan(all, luck.all.actualNet);
    return luck;
}

std::vector<int64_t> ExpectedFundsAfter(std::span<const BookRow> rows, const TypeTables& tables) {
    std::vector<int64_t> funds;
    funds.reserve(rows.size());
    int64_t luck = 0;
    for (const BookRow& row : rows) {
        const RowExpectation e = ExpectationOf(row, tables);
        // The row's own luck is added before its funds are corrected, so order matters. Funds of
        // 107 and 103 after results of +5 and -4, where -2 and -1 were expected, give luck of 7
        // and then 4, hence 100 and 99. A row without an expectation leaves the luck as it was but
        // still gets its entry.
        if (e.known) luck = SaturatingAdd64(luck, SaturatingAdd64(ActualMoney(row), -e.money));
        funds.push_back(SaturatingAdd64(row.fundsAfter, -luck));
    }
    return funds;
}
