// The setting estimate from the pause menu: E shows the six settings over the
// status screen from the machine's counts and the type's odds file, a key
// goes back to the menu, and the menu's other keys act as before.
#include <cstdio>

#include "analysis/analysis.h"
#include "files/files.h"
#include "hall/hall.h"
#include "play_fixture.h"

namespace {

const std::string Paused = "一時停止中";

struct EstimateMenuTest : PlayTest {
    void SetUp() override {
        PlayTest::SetUp();
        Install(Center);
        // A machine well into its day: 3000 games and its counts.
        MachineSession& m = hall.session;
        m.gamesPlayed = 3000;
        m.singleBigCount = 11, m.cherryBigCount = 3, m.bigCount = 15;
        m.singleRegCount = 9, m.cherryRegCount = 4, m.regCount = 13;
        m.grapeCount = 500;
        m.coins = 3;
        hall.wallet.funds = 1;
        // Held from the start: the menu opens before the first game.
        headless::KeyDown(KEY_INPUT_SPACE, 0);
        headless::KeyUp(KEY_INPUT_SPACE, 100);
        // The game after the menu misses: no notice waits for a key.
        headless::QueueRand({65535});
    }

    // One press each, in turn.
    static void Queue(std::initializer_list<int> keys) {
        for (int key : keys) headless::QueueTap(key);
    }

    static SettingOdds DefaultOdds() { return DefaultSettingOdds(); }

    static std::string PercentText(double chance) {
        char text[16];
        std::snprintf(text, sizeof text, "%5.1f%%", 100 * chance);
        return text;
    }

    // The panel's texts and bars, checked against the estimate.
    static void ExpectPanel(const headless::Frame& frame, const SettingEstimate& estimate) {
        EXPECT_EQ(TextAt(frame, 20, 290), "設定推測(3000ゲーム)");
        for (int s = 0; s < SettingCount; ++s) {
            const int y = 315 + 25 * s;
            EXPECT_EQ(TextAt(frame, 40, y), "設定" + std::to_string(s + 1));
            EXPECT_EQ(TextAt(frame, 110, y), PercentText(estimate.chance[s]));
            int barWidth = 0;
            for (const headless::DrawOp& op : frame.ops) {
                if (op.kind == headless::DrawOp::Box && op.fill == 1 && op.y == y + 3 &&
                    op.color == GetColor(0, 200, 0)) {
                    barWidth = op.x2 - op.x;
                }
            }
            EXPECT_EQ(barWidth, static_cast<int>(estimate.chance[s] * 160 + 0.5)) << "setting " << s + 1;
        }
    }

    // The panel's ground is drawn after the status screen it covers.
    static bool OverTheStatusScreen(const headless::Frame& frame) {
        bool status = false;
        for (const headless::DrawOp& op : frame.ops) {
            if (op.kind == headless::DrawOp::Text && op.text == "SPACEで停止(再開)") status = true;
            if (op.kind == headless::DrawOp::Box && op.fill == 1 && op.y == 282) return status;
        }
        return false;
    }
};

TEST_F(EstimateMenuTest, EShowsTheSixSettingsAndAKeyGoesBackToTheMenu) {
    Queue({KEY_INPUT_E, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
    const MachineCounts counts = CountsOf(hall.session);
    PlayMachines();
    const auto& frames = headless::Frames();
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(Story(frames[1]), Paused);
    EXPECT_EQ(TextAt(frames[1], 150, 260), "Eキーで設定推測");
    EXPECT_TRUE(OverTheStatusScreen(frames[2]));
    ExpectPanel(frames[2], EstimateSetting(DefaultMachineTable(), DefaultOdds(), counts));
    // Held until a key, then 200 ms, then the menu again; SPACE resumes.
    EXPECT_EQ(Story(frames[3]), Paused);
    EXPECT_GE(frames[3].timeMs - frames[2].timeMs, 200);
    EXPECT_EQ(Story(frames[4]), "status");
    // The odds file the game reads was made as the game makes it.
    EXPECT_TRUE(std::filesystem::exists("data/settei1.txt"));
}

// The odds file is read at the moment of the key: an edit since the
// installation counts.
TEST_F(EstimateMenuTest, TheOddsFileIsReadWhenEIsPressed) {
    WriteBytes("data/settei1.txt", "a\r\n100\r\n");
    hall.quickMode = 1;
    hall.settingDisplay = 1;
    Queue({KEY_INPUT_E, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
    const MachineCounts counts = CountsOf(hall.session);
    PlayMachines();
    SettingOdds allSix;
    allSix.weight[5] = 100;
    const SettingEstimate estimate = EstimateSetting(DefaultMachineTable(), allSix, counts);
    EXPECT_DOUBLE_EQ(estimate.chance[5], 1.0);
    ExpectPanel(headless::Frames().at(2), estimate);
    EXPECT_EQ(TextAt(headless::Frames().at(2), 110, 440), "100.0%");
}

TEST_F(EstimateMenuTest, CountsNoSettingCanGiveAreSaidSo) {
    for (int s = 0; s < SettingCount; ++s) hall.table.middleCherryBig[s] = 0;
    hall.session.bigCount += 1;  // a middle-cherry BIG the table says cannot come
    Queue({KEY_INPUT_E, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
    PlayMachines();
    const headless::Frame& panel = headless::Frames().at(2);
    EXPECT_EQ(TextAt(panel, 20, 315), "どの設定の確率でもありえない出方です");
    EXPECT_EQ(TextAt(panel, 40, 340), "");
}

}  // namespace
