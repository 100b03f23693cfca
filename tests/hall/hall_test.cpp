// The top-level flow, from WinMain through the entrance and out again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/hall.h"
#include "core/hall_state.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

// Every case runs in a fresh folder, so data files are created from scratch.
class HallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        ResetHallState();
        old = std::filesystem::current_path();
        char tmpl[] = "/tmp/zelvane-hall-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path old, dir;
};

TEST_F(HallTest, EscOnTheFirstEntranceEndsTheRunWithoutPlaying) {
    headless::QueueTap(KEY_INPUT_ESCAPE);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.session.gamesPlayed, 0);
    EXPECT_EQ(hall.wallet.days, 0);  // no machine was installed
    EXPECT_TRUE(std::filesystem::exists("data/money.txt"));
    EXPECT_FALSE(headless::WindowGone());  // left by ESC, not by the time limit
}

TEST_F(HallTest, ASecondCopyStopsBeforeTouchingAnything) {
    headless::SetOtherCopyRunning(true);
    EXPECT_EQ(WinMain(), -1);
    EXPECT_EQ(headless::FrameCount(), 0);
    EXPECT_FALSE(std::filesystem::exists("data"));
}

TEST_F(HallTest, StartUpMakesBothFontsAndTheWindowTitle) {
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(WinMain(), 0);
    EXPECT_NE(hall.bigFont, hall.smallFont);
    EXPECT_GT(hall.bigFont, 0);
    EXPECT_GT(hall.smallFont, 0);
}

// A whole visit: pick the silent type, play a few games in quick mode,
// abandon the machine with R, and leave at the next entrance.
TEST_F(HallTest, AbandonedMachineIsSettledAndTheEntranceComesBack) {
    headless::QueueTap(KEY_INPUT_Q);  // quick mode on
    headless::QueueTap(KEY_INPUT_1);  // the first machine type
    headless::Tap(KEY_INPUT_R, 2000, 40);
    // after R: reveal panel key, settlement key, then ESC on the entrance
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(WinMain(), 0);
    EXPECT_FALSE(headless::WindowGone());
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.wallet.days, 1);
    EXPECT_EQ(headless::QueuedTapsLeft(), 0);
}

}  // namespace
