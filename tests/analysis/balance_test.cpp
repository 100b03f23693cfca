// The sums of the balance book against a small book worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "analysis/balance.h"

namespace {

BookRow Row(int type, int setting, int games, int big, int reg, int moneyIn, int coinsAtEnd, int moneyOut) {
    BookRow row;
    row.machineType = type;
    row.setting = setting;
    row.games = games;
    row.big = big;
    row.reg = reg;
    row.moneyIn = moneyIn;
    row.coinsAtEnd = coinsAtEnd;
    row.moneyOut = moneyOut;
    row.lendRate = 47;
    row.exchangeRate = 60;
    return row;
}

TEST(BalanceTest, TotalsForAllPerTypeAndPerSetting) {
    // Lend 47, exchange 60. Net coins: 1000 - 94 = 906; 0 - 141 = -141;
    // 700 - 47 = 653. Money out: 1000 / 60 = 16; 700 / 60 = 11.
    const std::vector<BookRow> book = {
        Row(1, 6, 1000, 5, 2, 2, 1000, 16),
        Row(1, 1, 500, 1, 0, 3, 0, 0),
        Row(4, 6, 300, 0, 1, 1, 700, 11),
    };
    const BalanceSummary s = SummarizeBook(book);
    EXPECT_EQ(s.all.machines, 3);
    EXPECT_EQ(s.all.games, 1800);
    EXPECT_EQ(s.all.big, 6);
    EXPECT_EQ(s.all.reg, 3);
    EXPECT_EQ(s.all.moneyIn, 6);
    EXPECT_EQ(s.all.moneyOut, 27);
    EXPECT_EQ(ResultYen(s.all), 21000);
    EXPECT_EQ(s.all.coinsIn, 5400);
    EXPECT_EQ(s.all.coinsOut, 5400 + 906 - 141 + 653);
    EXPECT_EQ(PayoutPercentHundredths(s.all), 6818 * 10000 / 5400);  // 126.25 %
    EXPECT_EQ(GamesPer(s.all.games, s.all.big), 300);
    EXPECT_EQ(GamesPer(s.all.games, 0), 0);

    EXPECT_EQ(s.byType[0].machines, 2);
    EXPECT_EQ(s.byType[1].machines, 0);
    EXPECT_EQ(s.byType[3].games, 300);
    EXPECT_EQ(s.bySetting[5].machines, 2);
    EXPECT_EQ(s.bySetting[5].moneyOut, 27);
    EXPECT_EQ(s.bySetting[0].coinsOut, 1500 - 141);
    EXPECT_EQ(PayoutPercentHundredths(s.byType[1]), 0);  // no games, no rate
}

// An edited row of no known type or setting has no row to go to: it is left
// out of every sum, so that the types and the settings each add up to "all".
TEST(BalanceTest, RowsOutsideTheKnownTypesAndSettingsAreLeftOutSoTheRowsAddUp) {
    const std::vector<BookRow> book = {Row(0, 7, 10, 0, 0, 1, 0, 0), Row(5, 2, 10, 0, 0, 1, 0, 0),
                                       Row(2, 7, 10, 0, 0, 1, 0, 0), Row(3, 2, 400, 1, 0, 2, 60, 1)};
    const BalanceSummary s = SummarizeBook(book);
    EXPECT_EQ(s.leftOut, 3);
    EXPECT_EQ(s.all.machines, 1);
    EXPECT_EQ(s.all.games, 400);
    int64_t byType = 0, bySetting = 0, gamesByType = 0, gamesBySetting = 0;
    for (const BalanceTotals& t : s.byType) byType += t.machines, gamesByType += t.games;
    for (const BalanceTotals& t : s.bySetting) bySetting += t.machines, gamesBySetting += t.games;
    EXPECT_EQ(byType, s.all.machines);
    EXPECT_EQ(bySetting, s.all.machines);
    EXPECT_EQ(gamesByType, s.all.games);
    EXPECT_EQ(gamesBySetting, s.all.games);
    for (const BookRow& row : book) EXPECT_EQ(HasItsRows(row), row.machineType == 3) << row.machineType;
}

// Rows edited to the limits of an int: the sums stay at the ends of 64 bits
// (and the figures from them too) instead of wrapping to the other sign.
TEST(BalanceTest, ExtremeRowsSaturateInsteadOfWrapping) {
    BookRow high = Row(1, 6, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    high.lendRate = INT_MIN;  // net coins near 2^62 for this one row
    const BalanceTotals all = SumRows(std::vector<BookRow>(8, high));
    EXPECT_EQ(all.machines, 8);
    EXPECT_EQ(all.games, 8 * int64_t{INT_MAX});
    EXPECT_EQ(all.moneyIn, 8 * int64_t{INT_MAX});
    EXPECT_EQ(all.coinsOut, INT64_MAX);
    EXPECT_GT(PayoutPercentHundredths(all), 0);

    BookRow low = Row(1, 1, 0, 0, 0, INT_MAX, 0, INT_MIN);
    low.lendRate = INT_MAX;  // net coins -(2^31 - 1)^2
    const int64_t net = -int64_t{INT_MAX} * INT_MAX;
    EXPECT_EQ(SumRows(std::vector<BookRow>(2, low)).coinsOut, 2 * net);
    EXPECT_EQ(SumRows(std::vector<BookRow>(4, low)).coinsOut, INT64_MIN);
    EXPECT_EQ(ResultYen(SumRows(std::vector<BookRow>(3, low))), 3 * (int64_t{INT_MIN} - INT_MAX) * 1000);

    BalanceTotals far;
    far.moneyIn = INT64_MAX / 10;
    EXPECT_EQ(ResultYen(far), INT64_MIN);
    far.moneyOut = INT64_MAX;
    far.moneyIn = INT64_MIN;
    EXPECT_EQ(ResultYen(far), INT64_MAX);
}

}  // namespace
