// The sums of the balance book against a small book worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <span>
#include <cstdint>
#include <vector>

#include "analysis/balance.h"
#include "core/outcomes.h"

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

namespace {

double Binomial(int n, int k, double p) {
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                    (n - k) * std::log1p(-p));
}

// Tables with single BIGs only: 1 in 256 on Center at every setting, 1 in
// 128 on Classic. A machine's net coins are 311 K - 3 n with K binomial, so
// where a total stands among all the totals has a closed form.
TypeTables BigOnlyTables() {
    TypeTables tables{};
    for (int s = 0; s < SettingCount; ++s) tables[0].singleBig[s] = 256, tables[3].singleBig[s] = 512;
    return tables;
}

TEST(LuckTest, ARowsExpectationAndWhereItsTotalStands) {
    const TypeTables tables = BigOnlyTables();
    // 300 games on Center: expected 300 x (311/256 - 3) = -535.546875 coins.
    // 100 coins lent for 2 thousand yen less that leaves nothing: the money
    // it should have given is 0 - 2.
    BookRow row = Row(Center, 1, 300, 4, 0, 2, 322, 6);
    row.lendRate = 50, row.exchangeRate = 50;
    const RowExpectation e = ExpectationOf(row, tables);
    ASSERT_TRUE(e.known);
    EXPECT_DOUBLE_EQ(e.net, 300 * (311.0 / 256 - 3));
    EXPECT_EQ(e.money, -2);
    // It ended 322 - 100 = 222 coins up: K = 4 BIGs or more, so it is
    // luckier than the players with K of 3 or fewer.
    const LuckSummary luck = SummarizeLuck(std::span(&row, 1), tables);
    double below = 0;
    for (int k = 0; k <= 3; ++k) below += Binomial(300, k, 1.0 / 256);
    EXPECT_NEAR(luck.all.luckierThan, 100 * below, 1e-8);
    EXPECT_EQ(luck.all.actualNet, 222);
    EXPECT_EQ(luck.all.actualMoney, 4);
    EXPECT_EQ(luck.byType[0].machines, 1);
    EXPECT_EQ(luck.byType[1].luckierThan, -1);  // no Ladies machine

    // A machine of no games left nothing to luck: no percentile (not 0 %).
    BookRow idle = Row(Center, 1, 0, 0, 0, 1, 50, 1);
    idle.lendRate = 50, idle.exchangeRate = 50;
    const LuckSummary none = SummarizeLuck(std::span(&idle, 1), tables);
    EXPECT_EQ(none.all.machines, 1);
    EXPECT_EQ(none.all.luckierThan, -1);
    EXPECT_EQ(none.byType[0].luckierThan, -1);
}

// The funds had every machine paid its expectation: the actual funds less
// the luck so far. The Center row above made 4 thousand where it should have
// made -2 (6 of luck each time); a row of no known type adds no luck.
TEST(LuckTest, TheExpectedFundsAreTheActualLessTheLuckSoFar) {
    const TypeTables tables = BigOnlyTables();
    BookRow lucky = Row(Center, 1, 300, 4, 0, 2, 322, 6);
    lucky.lendRate = 50, lucky.exchangeRate = 50;
    BookRow first = lucky, unknown = Row(7, 2, 900, 0, 0, 1, 0, 0), second = lucky;
    first.fundsAfter = 100, unknown.fundsAfter = 90, second.fundsAfter = 110;
    const std::vector<BookRow> rows = {first, unknown, second};
    EXPECT_EQ(ExpectedFundsAfter(rows, tables), (std::vector<int64_t>{94, 84, 98}));
}

// Two machines of two types: each type's percentile is its own binomial,
// the whole the binomial of both (311 K - 3 n for Center, 311 L - 3 m for
// Classic, K and L independent); a row of an unknown type or setting is
// left out and counted.
TEST(LuckTest, TypesAndTheWholeAgainstTheirBinomials) {
    const TypeTables tables = BigOnlyTables();
    BookRow center = Row(Center, 2, 500, 1, 0, 26, 33, 0);  // net 33 - 26 x 47 = -1189: K = 1 of 500
    BookRow classic = Row(Classic, 6, 200, 3, 0, 2, 427, 7);  // net 333: L = 3 of 200
    const std::vector<BookRow> rows = {center, classic, Row(7, 2, 900, 0, 0, 1, 0, 0), Row(Center, 0, 900, 0, 0, 1, 0, 0)};
    const LuckSummary luck = SummarizeLuck(rows, tables);
    EXPECT_EQ(luck.unknown, 2);
    EXPECT_EQ(luck.all.machines, 2);
    EXPECT_NEAR(luck.all.expectedNet, 500 * (311.0 / 256 - 3) + 200 * (311.0 / 128 - 3), 1e-9);
    const double pc = 1.0 / 256, pl = 1.0 / 128;
    EXPECT_NEAR(luck.byType[0].luckierThan, 100 * Binomial(500, 0, pc), 1e-8);
    double classicBelow = 0;
    for (int l = 0; l <= 2; ++l) classicBelow += Binomial(200, l, pl);
    EXPECT_NEAR(luck.byType[3].luckierThan, 100 * classicBelow, 1e-8);
    // Both: 311 (K + L) - 2100 below -856, K + L of 3 or fewer.
    double bothBelow = 0;
    for (int k = 0; k <= 3; ++k) {
        for (int l = 0; k + l <= 3; ++l) bothBelow += Binomial(500, k, pc) * Binomial(200, l, pl);
    }
    EXPECT_EQ(luck.all.actualNet, -856);
    EXPECT_NEAR(luck.all.luckierThan, 100 * bothBelow, 1e-8);
}

}  // namespace
