// Start-up, the message pump, timed waits and random numbers.
#include <climits>
#include <random>
#include <vector>

#include "../support/hall_fixture.h"

namespace {

using KitTime = KitFixture;

TEST(KitStart, AnotherCopyRunningStopsTheStart) {
    // Clears what an earlier test may have left behind, since this test uses no fixture and calls
    // DxLib_Init itself.
    headless::Reset();
    headless::SetOtherCopyRunning(true);
    EXPECT_EQ(DxLib_Init(), -1);
    headless::SetOtherCopyRunning(false);
    EXPECT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(DxLib_End(), 0);
}

TEST_F(KitTime, ProcessMessageGivesMinusOneForGoodOnceTheWindowIsGone) {
    headless::CloseWindowAt(50);
    EXPECT_EQ(ProcessMessage(), 0);
    // One millisecond short of the closing time the window is still there; at exactly 50 it is
    // gone.
    Sleep(49);
    EXPECT_EQ(ProcessMessage(), 0);
    Sleep(1);
    EXPECT_EQ(ProcessMessage(), -1);
    // Moving the closing time away does not bring back a window that has already gone. Only the
    // reset below does.
    headless::CloseWindowAt(INT_MAX);
    EXPECT_EQ(ProcessMessage(), -1);
    headless::Reset();
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(ProcessMessage(), 0) << "a reset brings the window back";
}

TEST_F(KitTime, TheTimeLimitUnwindsAWaitThatNobodyEnds) {
    // No key is queued, so nothing but the limit can end the wait. It ends on the first
    // millisecond past 2000, with the window gone and no key to report.
    headless::SetTimeLimit(2000);
    EXPECT_EQ(WaitKey(), 0);
    EXPECT_TRUE(headless::WindowGone());
    EXPECT_EQ(headless::Now(), 2001);
}

TEST_F(KitTime, WaitTimerWaitsTheFullTimeEvenWhenTheWindowGoes) {
    // The closing falls inside the wait. A blocking sound is cut short by it, but this wait still
    // runs its full 500.
    headless::CloseWindowAt(100);
    int start = headless::Now();
    WaitTimer(500);
    EXPECT_EQ(headless::Now() - start, 500);
    EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(KitTime, FlipRecordsTheFrameAndTakesAFrameTime) {
    ClearDrawScreen();
    DrawString(1, 2, "a", GetColor(255, 255, 255));
    ScreenFlip();
    DrawLine(0, 0, 5, 5, GetColor(255, 255, 255));
    ASSERT_EQ(headless::FrameCount(), 1);
    // The frame carries the time before the flip added its 16 milliseconds.
    EXPECT_EQ(headless::Frames()[0].timeMs, 0);
    ASSERT_EQ(headless::Frames()[0].ops.size(), 2u);
    EXPECT_EQ(headless::Frames()[0].ops[0].kind, headless::DrawOp::Clear);
    EXPECT_EQ(headless::Texts(headless::Frames()[0]), std::vector<std::string>{"a"});
    // The line was drawn after the flip, so it belongs to the next frame.
    ASSERT_EQ(headless::PendingOps().size(), 1u);
    EXPECT_EQ(headless::PendingOps()[0].kind, headless::DrawOp::Line);
    EXPECT_EQ(headless::Now(), 16);
    const std::vector<headless::Frame>& frames = headless::Frames();
    for (int i = 0; i < 3000; ++i) ScreenFlip();
    EXPECT_EQ(frames.back().timeMs, 3000 * 16) << "a held reference sees the latest flip";
    EXPECT_EQ(headless::FrameCount(), 3001);
    EXPECT_EQ(headless::Frames().size(), 512u);
    EXPECT_EQ(headless::Frames().back().timeMs, 3000 * 16);
    // The count covers all 3001 flips, but only the latest 512 frames are kept. The oldest of them
    // is flip 2489, counted from 0, at 39824 milliseconds.
    EXPECT_EQ(headless::Frames().front().timeMs, (3000 - 511) * 16);
}

TEST_F(KitTime, GetRandHandsOutTheQueueFirstAndLogsEveryArgument) {
    // Queued values come back unchecked: 70000 is handed out although the call asks for at most
    // 65535.
    headless::QueueRand({5, 70000, 0});
    EXPECT_EQ(GetRand(99), 5);
    EXPECT_EQ(GetRand(65535), 70000);
    EXPECT_EQ(GetRand(3), 0);
    for (int i = 0; i < 1000; ++i) {
        int r = GetRand(31);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 31);
    }
    EXPECT_EQ(GetRand(0), 0);
    // Three queued draws, a thousand random ones and the final GetRand(0). Calls served from the
    // queue are logged too, so index 3 is the first random one.
    ASSERT_EQ(headless::RandCalls().size(), 1004u);
    EXPECT_EQ(headless::RandCalls()[0], 99);
    EXPECT_EQ(headless::RandCalls()[1], 65535);
    EXPECT_EQ(headless::RandCalls()[3], 31);
}

TEST_F(KitTime, GetRandIsUniformOverTheWholeRange) {
    // A range that does not divide 2^32 shows any modulo bias at its low end.
    for (int max : {2, 99, 65535}) {
        const int bins = 10;
        std::vector<int> counts(bins, 0);
        const int draws = 200000;
        int lowest = max, highest = 0;
        for (int i = 0; i < draws; ++i) {
            int r = GetRand(max);
            ASSERT_GE(r, 0);
            ASSERT_LE(r, max);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
            // Scales 0..max onto ten bins. With max 2, the values 0, 1 and 2 land in bins 0, 3 and
            // 6.
            ++counts[static_cast<long long>(r) * bins / (max + 1)];
        }
        EXPECT_EQ(lowest, 0) << max;
        EXPECT_EQ(highest, max) << max;
        double chiSquare = 0;
        for (int bin = 0; bin < bins; ++bin) {
            // The smallest value that falls in this bin, a division rounded up; next is the same
            // for the following bin. Their difference is the number of values in the bin, which
            // need not be equal for all bins.
            long long first = (static_cast<long long>(bin) * (max + 1) + bins - 1) / bins;
            long long next = (static_cast<long long>(bin + 1) * (max + 1) + bins - 1) / bins;
            double expected = static_cast<double>(draws) * (next - first) / (max + 1);
            // With max 2, seven bins can hold no value at all. Skipping them avoids a division by
            // zero.
            if (expected == 0) continue;
            chiSquare += (counts[bin] - expected) * (counts[bin] - expected) / expected;
        }
        // 9 degrees of freedom: 40 is far beyond any honest run.
        EXPECT_LT(chiSquare, 40.0) << max;
    }
}

TEST_F(KitTime, TheSameSeedGivesTheSameNumbers) {
    headless::SeedRand(77);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(GetRand(65535));
    headless::SeedRand(77);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(GetRand(65535), first[i]);
}

}  // namespace

namespace {

// Starts the kit afresh and returns its first 20 draws. Both seeds are set after the reset and
// before DxLib_Init; a null fixedSeed leaves the platform's seed in charge.
std::vector<int> DrawsAfterStart(uint32_t platformSeed, const uint32_t* fixedSeed) {
    DxLib_End();
    headless::Reset();
    headless::SeedRand(platformSeed);
    if (fixedSeed) SetRandomSeed(*fixedSeed);
    EXPECT_EQ(DxLib_Init(), 0);
    std::vector<int> draws;
    for (int i = 0; i < 20; ++i) draws.push_back(GetRand(65535));
    return draws;
}

// A seed told before start-up replaces the platform's, whatever that is.
TEST_F(KitTime, ASeedToldBeforeStartUpReplacesThePlatformsSeed) {
    const uint32_t seed = 20240601, other = 7;
    const std::vector<int> fixed = DrawsAfterStart(1, &seed);
    // A different platform seed with the same told seed must give the same list.
    EXPECT_EQ(DrawsAfterStart(2, &seed), fixed);
    EXPECT_NE(DrawsAfterStart(2, &other), fixed);
    EXPECT_NE(DrawsAfterStart(1, nullptr), DrawsAfterStart(2, nullptr)) << "without one, the platform's seed counts";
}

}  // namespace

// The kit's generator is the standard Mersenne Twister, draw for draw, and
// its state copied out and put back goes on with the very same draws.
TEST_F(KitTime, RandomStateComesBackWithTheSameDraws) {
    headless::SeedRand(20261216);
    std::mt19937 standard(20261216);
    for (int max : {65535, 99, 3, 31, 0x7FFFFFFF, 1}) {
        // Each bound takes 700 draws, more than the 624 words of a Mersenne Twister state, so the
        // comparison runs across refills. Both generators must use up the same number of words per
        // draw, or all later draws would differ.
        for (int i = 0; i < 700; ++i) EXPECT_EQ(GetRand(max), std::uniform_int_distribution<int>(0, max)(standard));
    }
    uint32_t words[RandStateWords];
    int next = -1;
    ASSERT_EQ(GetRandState(words, &next), 0);
    EXPECT_GE(next, 0);
    // The upper end is allowed: it means that every word has been used and the next draw refills
    // the state.
    EXPECT_LE(next, RandStateWords);
    std::vector<int> ahead;
    // 1500 draws go through more than two whole states, so a single wrongly copied word has room
    // to show.
    for (int i = 0; i < 1500; ++i) ahead.push_back(GetRand(65535));

    headless::SeedRand(1);  // another generator altogether
    ASSERT_EQ(SetRandState(words, next), 0);
    for (int i = 0; i < 1500; ++i) EXPECT_EQ(GetRand(65535), ahead[i]) << "draw " << i;

    // A state no generator has is refused, and the generator stays as it was.
    uint32_t zeros[RandStateWords] = {};
    // Zero words only ever twist into more zeros, so such a state could never produce anything
    // else.
    EXPECT_EQ(SetRandState(zeros, 0), -1);
    EXPECT_EQ(SetRandState(words, RandStateWords + 1), -1);
    EXPECT_EQ(SetRandState(words, -1), -1);
    // The same copy can be put back a second time, and a good state is still accepted after the
    // refusals.
    ASSERT_EQ(SetRandState(words, next), 0);
    EXPECT_EQ(GetRand(65535), ahead[0]);
}
