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

// The exact test at every size it can sum, then sampled mixes: no switch
// that flips a verdict. 30 and 31 machines (the old switch to a chi-square
// gave 0.141 then 0.048) stay close, and where both can run the sampled
// p meets the exact one within its error.
TEST(MixTest, ExactThenSampledWithoutASwitch) {
    const SettingCounts shares = {30, 26, 20, 14, 7, 3};
    const MixTest thirty = TestMix({6, 8, 6, 4, 3, 3}, shares);
    const MixTest more = TestMix({6, 8, 6, 5, 3, 3}, shares);
    EXPECT_TRUE(thirty.exact);
    EXPECT_TRUE(more.exact);
    EXPECT_NEAR(thirty.pValue, more.pValue, 0.1);
    EXPECT_GT(more.pValue, 0.05);
    EXPECT_EQ(more.metHigh, 11);
    EXPECT_NEAR(more.expectedHigh, 31 * 0.24, 1e-12);

    // 100 machines: sampled, exactly the odds' mix but 10 machines moved from
    // setting 1 to setting 6: far from the odds, with more high settings.
    const MixTest far = TestMix({20, 26, 20, 14, 7, 13}, shares);
    EXPECT_FALSE(far.exact);
    EXPECT_GT(far.samples, 0);
    EXPECT_LT(far.pValue, 0.001);
    EXPECT_GT(far.metHigh, far.expectedHigh);
    const MixTest near = TestMix({30, 26, 20, 14, 7, 3}, shares);
    EXPECT_GT(near.pValue, 0.9);

    // A two-setting hall of 200 machines is a binomial: p by its sum, the
    // sampled test within four errors of it.
    const SettingCounts two = {50, 50, 0, 0, 0, 0};
    const MixTest sampled = TestMix({88, 112, 0, 0, 0, 0}, two);
    EXPECT_TRUE(sampled.exact);  // 201 ways: summed
    double binomial = 0;
    for (int k = 0; k <= 200; ++k) {
        const double l = std::lgamma(201.0) - std::lgamma(k + 1.0) - std::lgamma(201.0 - k) + 200 * std::log(0.5);
        if (k <= 88 || k >= 112) binomial += std::exp(l);
    }
    EXPECT_NEAR(sampled.pValue, binomial, 1e-9);
    // The same mixes sampled: within four errors of the exact sums.
    for (const auto& met : {std::array<int64_t, SettingCount>{6, 8, 6, 5, 3, 3}, {13, 11, 9, 7, 5, 5}}) {
        const MixTest exact = TestMix(met, shares);
        const MixTest drawn = TestMix(met, shares, 0);
        ASSERT_TRUE(exact.exact);
        ASSERT_FALSE(drawn.exact);
        EXPECT_GT(drawn.pValueError, 0);
        EXPECT_NEAR(drawn.pValue, exact.pValue, 4 * drawn.pValueError) << met[0];
    }
}

// A setting the files give 0 %, met: p = 0, and every setting after it
// keeps its expectation.
TEST(MixTest, ASettingOfNoShareMet) {
    const SettingCounts shares = {30, 26, 0, 24, 14, 6};
    const MixTest test = TestMix({4, 2, 1, 2, 1, 0}, shares);
    EXPECT_EQ(test.pValue, 0.0);
    EXPECT_NEAR(test.expected[3], 10 * 0.24, 1e-12);
    EXPECT_NEAR(test.expected[5], 10 * 0.06, 1e-12);
    EXPECT_EQ(test.expected[2], 0.0);
}

// Where the chi-square once took over: 30 and 31 machines are both tested
// exactly (binomials here: the mixes at least as far from 15 or 15.5 each
// way), so one more machine cannot flip the verdict.
TEST(MixTest, ThirtyAndThirtyOneMachinesAreBothTestedExactly) {
    const SettingCounts shares = {50, 50, 0, 0, 0, 0};
    auto binomialTails = [](int n, int k) {
        double tail = 0;
        for (int j = 0; j <= n; ++j) {
            if (std::abs(2 * j - n) < std::abs(2 * k - n)) continue;
            tail += std::exp(std::lgamma(n + 1.0) - std::lgamma(j + 1.0) - std::lgamma(n - j + 1.0));
        }
        return tail / std::pow(2.0, n);
    };
    const MixTest thirty = TestMix({20, 10, 0, 0, 0, 0}, shares);
    EXPECT_TRUE(thirty.exact);
    EXPECT_NEAR(thirty.pValue, binomialTails(30, 20), 1e-12);
    const MixTest thirtyOne = TestMix({21, 10, 0, 0, 0, 0}, shares);
    EXPECT_TRUE(thirtyOne.exact);
    EXPECT_NEAR(thirtyOne.pValue, binomialTails(31, 21), 1e-12);
    EXPECT_GT(std::fabs(thirty.pValue - ChiSquareAbove(2 * 25.0 / 15, 1)), 0.01);  // the chi-square differs here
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
