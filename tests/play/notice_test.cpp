// The bonus notice: the lamp, the sounds of each machine type with their
// random draws, the banner, and what the screen shows at each step.
#include "play_fixture.h"

namespace {

// Plays one bonus game at a time on a scripted clock and reads the notice back from the recorded
// frames, sounds and random draws. PlayBonus installs a machine, loads a lamp picture and a 100 ms
// sound, queues the draws and taps SPACE at the two times below; PlayOneGame then records a lamp
// frame, which the first tap ends, and a banner frame, which the second ends. The first tap must
// come later than any sound before the lamp plus the second of waiting, about 1100 ms, or it would
// fall before the lamp is lit. The last two tests set up their own games, for quick mode and for a
// key pressed too early.
constexpr int FirstKeyAt = 1500;
constexpr int SecondKeyAt = 3000;

struct NoticeTest : PlayTest {
    // One bonus game outside quick mode; the lamp and the banner are each
    // ended by a key press at a known time.
    void PlayBonus(int type, Outcome outcome, std::vector<int> noticeRands) {
        Install(type);
        LoadLampAndSound();
        hall.quickMode = 0;
        // The lottery takes the first queued number and the notice the ones after it, so the order
        // of this list decides which draw gets which value.
        std::vector<int> rands = {RandFor(outcome)};
        rands.insert(rands.end(), noticeRands.begin(), noticeRands.end());
        headless::QueueRand(rands);
        headless::Tap(KEY_INPUT_SPACE, FirstKeyAt);
        headless::Tap(KEY_INPUT_SPACE, SecondKeyAt);
        PlayOneGame();
    }
};

struct SoundCase {
    int type;
    Outcome outcome;
    std::vector<int> rands;     // what the notice draws
    std::vector<int> randMaxes;  // the arguments it draws them with
    // How many times the sound starts before the lamp frame, from the lamp frame up to the first
    // key, and from that key up to the banner frame.
    int before, withLamp, afterKey;
};

TEST_F(NoticeTest, SoundRulesOfEachMachineType) {
    const SoundCase cases[] = {
        {Center, SingleBig, {}, {}, 0, 0, 0},
        {Center, MiddleCherryBig, {}, {}, 0, 0, 0},
        {Classic, CherryBig, {}, {}, 0, 0, 0},
        {Classic, SingleReg, {}, {}, 0, 0, 0},
        {Couple, SingleBig, {0}, {31}, 1, 0, 0},
        {Couple, CherryBig, {1}, {31}, 0, 0, 0},
        {Couple, CherryReg, {}, {}, 0, 0, 0},
        {Couple, MiddleCherryBig, {}, {}, 0, 0, 0},
        {Ladies, SingleBig, {1, 1}, {3, 31}, 0, 1, 1},
        {Ladies, CherryBig, {0, 1}, {3, 31}, 0, 0, 1},
        {Ladies, SingleBig, {3, 0}, {3, 31}, 0, 1, 0},
        {Ladies, CherryBig, {0, 31}, {3, 31}, 0, 0, 0},
        {Ladies, SingleReg, {2}, {3}, 0, 1, 0},
        {Ladies, CherryReg, {0}, {3}, 0, 0, 0},
        {Ladies, MiddleCherryBig, {}, {}, 0, 1, 0},
    };
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " outcome " << c.outcome);
        // The checks below count on the draws, frames and sounds of one game only, so each case
        // needs a fresh start.
        Restart();
        PlayBonus(c.type, c.outcome, c.rands);

        // The lottery's own draw comes first in the record; the arguments of the notice follow in
        // the order they were used.
        std::vector<int> maxes = {65535};
        maxes.insert(maxes.end(), c.randMaxes.begin(), c.randMaxes.end());
        EXPECT_EQ(headless::RandCalls(), maxes);

        const std::vector<headless::Frame>& frames = headless::Frames();
        // Exactly one lamp frame and one banner frame; the two lookups below depend on it.
        ASSERT_EQ(frames.size(), 2u);
        const int lampAt = frames[0].timeMs;
        const int bannerAt = frames[1].timeMs;
        EXPECT_GE(bannerAt, FirstKeyAt);
        int before = 0, withLamp = 0, afterKey = 0;
        for (const headless::SoundPlay& play : headless::SoundsPlayed()) {
            EXPECT_EQ(play.handle, hall.noticeSound);
            EXPECT_EQ(play.playType, DX_PLAYTYPE_NORMAL);
            // The three stretches of time are tested in order, so each sound counts once. In the
            // Couple case that draws 0, the sound starts before the lamp; the Ladies sounds start
            // with the lamp or after the key.
            if (play.timeMs < lampAt) {
                ++before;
                // The lamp lights a second after the sound has ended.
                EXPECT_GE(lampAt, play.timeMs + headless::SoundLengthMs(hall.noticeSound) + 1000);
            } else if (play.timeMs < FirstKeyAt) {
                ++withLamp;
            } else if (play.timeMs < bannerAt) {
                ++afterKey;
            }
        }
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(withLamp, c.withLamp);
        EXPECT_EQ(afterKey, c.afterKey);
    }
}

TEST_F(NoticeTest, TheLampLightsOverTheStatusScreen) {
    PlayBonus(Center, CherryBig, {});
    const headless::Frame& lamp = headless::Frames().at(0);
    ASSERT_FALSE(lamp.ops.empty());
    EXPECT_EQ(lamp.ops.front().kind, headless::DrawOp::Clear);
    // The lamp picture must be the last thing drawn, or the status screen would cover it.
    const headless::DrawOp& last = lamp.ops.back();
    EXPECT_EQ(last.kind, headless::DrawOp::Graph);
    EXPECT_EQ(last.handle, hall.lampOnImage);
    EXPECT_EQ(last.x, 270);
    EXPECT_EQ(last.y, 360);
    // The banner's status screen shows the lamp dark again.
    for (const headless::DrawOp& op : headless::Frames().at(1).ops) EXPECT_NE(op.handle, hall.lampOnImage);
}

TEST_F(NoticeTest, BannersAnnounceOneCoinMoreThanThePayout) {
    struct BannerCase {
        int type;
        Outcome outcome;
        const char* label;
        const char* title;
        const char* coins;
    };
    const BannerCase cases[] = {
        {Center, SingleBig, "単独", "BIG BONUS!!!", "312枚GET!!"},
        {Classic, CherryBig, "角チェ", "BIG BONUS!!!", "312枚GET!!"},
        {Couple, MiddleCherryBig, "中チェ", "BIG BONUS!!!", "312枚GET!!"},
        {Center, SingleReg, "単独", "REGULAR BONUS", "104枚GET!!"},
        {Couple, CherryReg, "角チェ", "REGULAR BONUS", "104枚GET!!"},
        {Classic, SingleReg, "単独", "REGULAR BONUS", "117枚GET!!"},
        {Classic, CherryReg, "角チェ", "REGULAR BONUS", "117枚GET!!"},
    };
    // None of these cases lets the notice draw a number: Center and Classic use none, and the two
    // Couple cases are a middle cherry and a REG. The list of extra draws can therefore stay
    // empty.
    for (const BannerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " outcome " << c.outcome);
        Restart();
        PlayBonus(c.type, c.outcome, {});
        ASSERT_EQ(headless::Frames().size(), 2u);
        const headless::Frame& banner = headless::Frames()[1];
        const headless::DrawOp* label = headless::FindText(banner, c.label);
        ExpectText(label, 70, 180, c.label, DX_DEFAULT_FONT_HANDLE);
        // The colour is read only when the text was found, so a missing label does not stop the
        // remaining cases with a null pointer.
        if (label) {
            EXPECT_EQ(label->color, GetColor(0, 200, 0));
        }
        const headless::DrawOp* title = headless::FindText(banner, c.title);
        ExpectText(title, 120, 180, c.title, hall.bigFont);
        if (title) {
            EXPECT_EQ(title->color, GetColor(255, 255, 255));
        }
        ExpectText(headless::FindText(banner, c.coins), 240, 220, c.coins, hall.bigFont);
    }
}

std::string Format(const char* format, int a, int b, int c) {
    char text[128];
    // The length limit cuts a longer text short instead of writing past the buffer. The format
    // must take exactly three ints.
    snprintf(text, sizeof text, format, a, b, c);
    return text;
}

TEST_F(NoticeTest, CountersShowWithTheBannerAndCoinsOnlyAfterIt) {
    PlayBonus(Ladies, SingleReg, {0});
    ASSERT_EQ(headless::Frames().size(), 2u);
    const headless::Frame& lamp = headless::Frames()[0];
    const headless::Frame& banner = headless::Frames()[1];
    // The bet is taken before the lamp; the payout after the banner.
    const std::string coins = Format("手持ち%5d枚   差枚%5d枚     投資%3d", 44, -3, 1);
    EXPECT_EQ(TextAt(lamp, 100, 80), coins);
    EXPECT_EQ(TextAt(banner, 100, 80), coins);
    // The lamp frame still shows the old count, so the bonus is counted between the lamp and the
    // banner.
    EXPECT_EQ(TextAt(lamp, 375, 2), "  0");
    EXPECT_EQ(TextAt(banner, 375, 2), "  1");
    EXPECT_EQ(TextAt(banner, 175, 2), "   1");  // games since the bonus, this one included
    // The 47 coins lent less the bet make the 44 on both screens; the 103 are added once the
    // banner has ended.
    EXPECT_EQ(hall.session.coins, 44 + 103);
    // The banner still showed 1 here, so the count returns to 0 only after it.
    EXPECT_EQ(hall.session.gamesSinceBonus, 0);
}

TEST_F(NoticeTest, QuickModeShowsPlaysAndDrawsNothingMore) {
    Install(Ladies);
    LoadLampAndSound();
    hall.quickMode = 1;
    headless::QueueRand({RandFor(SingleBig)});
    PlayOneGame();
    // A Ladies BIG outside quick mode would draw two more numbers for its sounds; here only the
    // lottery draws.
    EXPECT_EQ(headless::RandCalls(), std::vector<int>{65535});
    EXPECT_EQ(headless::FrameCount(), 0);
    EXPECT_TRUE(headless::SoundsPlayed().empty());
    // The clock has not moved, so the game waited neither for a sound nor for a key.
    EXPECT_EQ(headless::Now(), 0);
    EXPECT_EQ(hall.session.bigCount, 1);
    EXPECT_EQ(hall.session.historyCount, 1);
    EXPECT_EQ(hall.session.coins, 47 - 3 + 311);
}

TEST_F(NoticeTest, AKeyHeldThroughTheSoundDoesNotEndTheNotice) {
    Install(Ladies);
    LoadLampAndSound();
    hall.quickMode = 0;
    // On Ladies this outcome plays the sound with the lamp and draws nothing for it, so one queued
    // number is enough.
    headless::QueueRand({RandFor(MiddleCherryBig)});
    headless::Tap(KEY_INPUT_SPACE, 40, 30);  // during the sound, let go before it ends
    headless::Tap(KEY_INPUT_SPACE, 3000);
    headless::Tap(KEY_INPUT_SPACE, 6000);
    PlayOneGame();
    ASSERT_EQ(headless::Frames().size(), 2u);
    // If the press at 40 ms had counted, the banner would have come long before 3000. The press at
    // 3000 has to end the lamp, which leaves the one at 6000 for the banner.
    EXPECT_GE(headless::Frames()[1].timeMs, 3000);
    EXPECT_LT(headless::Frames()[1].timeMs, 6000);
}

}  // namespace
