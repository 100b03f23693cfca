// The hall's mix as played against figures worked out by hand: a two-setting
// hall whose exact test is a binomial, chi-square tails at known points, and
// the Dirichlet posterior's closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis.h"

namespace {

// Settings 1 and 2 at 50 % each, the others never. Three machines all of
// setting 1: the mixes (3, 0) and (0, 3) have 1/8 each, (2, 1) and (1, 2) 3/8;
// the two no likelier than the one met make p = 1/4.
TEST(MixTest, TwoSettingsExactly) {
    const SettingCounts shares = {50, 50, 0, 0, 0, 0};
    const MixTest test = TestMix({3, 0, 0, 0, 0, 0}, shares);
    EXPECT_TRUE(test.exact);
    EXPECT_EQ(test.machines, 3);
    EXPECT_NEAR(test.pValue, 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(test.expected[0], 1.5);
    // The likeliest mix is no evidence at all.
    EXPECT_NEAR(TestMix({2, 1, 0, 0, 0, 0}, shares).pValue, 1.0, 1e-12);
    // A setting the odds never give, met: impossible under the odds.
    EXPECT_EQ(TestMix({2, 0, 1, 0, 0, 0}, shares).pValue, 0.0);
    EXPECT_EQ(TestMix({0, 0, 0, 0, 0, 0}, shares).pValue, -1.0);
}

TEST(MixTest, ChiSquareTails) {
    EXPECT_NEAR(ChiSquareAbove(3.841458820694124, 1), 0.05, 1e-9);
    EXPECT_NEAR(ChiSquareAbove(11.070497693516351, 5), 0.05, 1e-9);
    EXPECT_NEAR(ChiSquareAbove(2, 2), std::exp(-1.0), 1e-12);
    EXPECT_NEAR(ChiSquareAbove(40, 5), 1.486e-7, 1e-9);
}

// Past 30 machines, Pearson's chi-square over the settings the odds give.
// 100 machines, exactly the odds' mix but 10 machines moved from setting 1
// to setting 6: (10^2 / 30 + 10^2 / 3) on 5 degrees of freedom.
TEST(MixTest, ManyMachinesByChiSquare) {
    const SettingCounts shares = {30, 26, 20, 14, 7, 3};
    const MixTest test = TestMix({20, 26, 20, 14, 7, 13}, shares);
    EXPECT_FALSE(test.exact);
    EXPECT_EQ(test.degrees, 5);
    EXPECT_NEAR(test.statistic, 100.0 / 30 + 100.0 / 3, 1e-9);
    EXPECT_NEAR(test.pValue, ChiSquareAbove(100.0 / 30 + 100.0 / 3, 5), 1e-15);
    EXPECT_LT(test.pValue, 1e-5);
    EXPECT_GT(TestMix({30, 26, 20, 14, 7, 3}, shares).pValue, 0.999);
}

// The edge between the two tests: 30 machines still by the exact test (a
// binomial here: the mixes at least 5 from 15 each way), 31 by the chi-square.
TEST(MixTest, ThirtyMachinesAreTestedExactlyAndThirtyOneByChiSquare) {
    const SettingCounts shares = {50, 50, 0, 0, 0, 0};
    double binomial = 0;
    for (int k = 20; k <= 30; ++k) binomial += std::exp(std::lgamma(31.0) - std::lgamma(k + 1.0) - std::lgamma(31.0 - k));
    binomial = 2 * binomial / std::pow(2.0, 30);
    const MixTest thirty = TestMix({20, 10, 0, 0, 0, 0}, shares);
    EXPECT_TRUE(thirty.exact);
    EXPECT_NEAR(thirty.pValue, binomial, 1e-12);
    EXPECT_GT(std::fabs(thirty.pValue - ChiSquareAbove(2 * 25.0 / 15, 1)), 0.01);  // the two differ here
    const MixTest thirtyOne = TestMix({21, 10, 0, 0, 0, 0}, shares);
    EXPECT_FALSE(thirtyOne.exact);
    EXPECT_NEAR(thirtyOne.statistic, 2 * 5.5 * 5.5 / 15.5, 1e-9);
    EXPECT_NEAR(thirtyOne.pValue, ChiSquareAbove(2 * 5.5 * 5.5 / 15.5, 1), 1e-15);
}

// The posterior in closed form: the odds' shares plus the machines met, over
// their sum; and an estimate of no games from it gives it back.
TEST(MixTest, PosteriorOfTheOddsAndTheBook) {
    const SettingCounts shares = {30, 26, 20, 14, 7, 3};
    const std::array<double, SettingCount> posterior = MixPosterior(shares, {0, 0, 0, 0, 0, 4});
    const double expected[] = {30, 26, 20, 14, 7, 7};
    for (int s = 0; s < SettingCount; ++s) EXPECT_NEAR(posterior[s], expected[s] / 104, 1e-15) << s;
    // The estimate from that prior is the estimate from those weights.
    MachineCounts none;
    const SettingEstimate e = EstimateSettingFrom(DefaultMachineTable(), posterior, none);
    for (int s = 0; s < SettingCount; ++s) EXPECT_NEAR(e.chance[s], expected[s] / 104, 1e-12) << s;
}

}  // namespace
