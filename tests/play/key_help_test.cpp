// F1 over the entrance, the play screen, the pause menu and the investment
// prompt: the keys of that screen and what each does, in the run's language;
// any key goes back, and nothing of the game changes.
#include <string>
#include <vector>

#include "entrance/entrance.h"
#include "hall/hall.h"
#include "play_fixture.h"
#include "text/text.h"

namespace {

using Stories_ = std::vector<std::string>;

const std::string Help = "key help";
const std::string Paused = "一時停止中";
const std::string Quit = "終了します";

// The help panel's heading and its lines: the key names down the left.
bool IsHelp(const headless::Frame& frame) { return TextAt(frame, 60, 40) == Tr("この画面で使えるキー"); }

std::vector<std::string> HelpKeys(const headless::Frame& frame) {
    std::vector<std::string> keys;
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind == headless::DrawOp::Text && op.x == 60 && op.y >= 70 && op.y < 420) keys.push_back(op.text);
    }
    return keys;
}

Stories_ StoriesWithHelp() {
    Stories_ stories;
    for (const headless::Frame& frame : headless::Frames()) stories.push_back(IsHelp(frame) ? Help : Story(frame));
    return stories;
}

// What the game keeps of a machine and the wallet.
struct Snapshot {
    int gamesPlayed, coins, investment, historyCount, difference, funds, days, quickMode, settingDisplay, mute,
        quitRequested;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    const MachineSession& m = hall.session;
    return {m.gamesPlayed,  m.coins,          m.investment, m.historyCount,     m.difference, hall.wallet.funds,
            hall.wallet.days, hall.quickMode, hall.settingDisplay, hall.mute, hall.quitRequested};
}

enum Place { Entrance, InFrame, InPauseMenu, AtPrompt };

struct HelpCase {
    const char* name;
    Place place;
    std::vector<std::string> keys;  // the help's lines, by key
    Stories_ withHelp;              // F1, then R to close it
    Stories_ without;               // the same run without them
};

struct KeyHelpTest : PlayTest {
    // F1 and then R (a key that would leave the machine) close the help;
    // `rest` ends the run the same way with and without them.
    Snapshot Run(const HelpCase& c, bool help) {
        Restart();
        Install(Center);
        EveryGameMisses();
        hall.wallet.funds = c.place == AtPrompt ? 2 : 1;  // one thousand left to put in at the prompt
        hall.wallet.lendRate = 3;
        hall.session.coins = c.place == AtPrompt ? 0 : 3;
        const std::vector<int> space = {KEY_INPUT_SPACE}, esc = {KEY_INPUT_ESCAPE};
        if (c.place == InFrame && help) {
            headless::KeyDown(KEY_INPUT_F1, 0);
            headless::KeyUp(KEY_INPUT_F1, 100);
        }
        if (c.place == InPauseMenu) {
            headless::KeyDown(KEY_INPUT_SPACE, 0);
            headless::KeyUp(KEY_INPUT_SPACE, 100);
        }
        if (help && c.place != InFrame) headless::QueueTap(KEY_INPUT_F1);
        if (help) headless::QueueTap(KEY_INPUT_R);
        switch (c.place) {
        case Entrance:
            headless::QueueTap(KEY_INPUT_ESCAPE);
            RunEntrance();
            break;
        case InFrame:
            for (auto keys : {space, space}) headless::QueueTap(keys);
            PlayMachines();
            break;
        case InPauseMenu:
            for (auto keys : {space, space, space}) headless::QueueTap(keys);
            PlayMachines();
            break;
        case AtPrompt:
            for (auto keys : {esc, space, space}) headless::QueueTap(keys);
            PlayMachines();
            break;
        }
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        EXPECT_FALSE(headless::WindowGone());
        return Take();
    }
};

TEST_F(KeyHelpTest, F1ShowsTheKeysOfTheScreenAndChangesNothing) {
    const HelpCase cases[] = {
        {"the entrance",
         Entrance,
         {"Q", "K", "M", "TAB", "ESC", "1", "2", "3", "4", "B", "L", "V", "W", "F1", "H"},
         {"entrance", Help, "entrance"},
         {"entrance"}},
        // No game in the frame of the help: the next frame starts with the
        // status screen and plays the one game the coins allow.
        {"the play screen",
         InFrame,
         {"R", "ESC", "SPACE", "F1"},
         {"status", Help, "status", "status", "game over", "game over setting"},
         {"status", "status", "game over", "game over setting"}},
        {"the pause menu",
         InPauseMenu,
         {"S", "Q", "W", "E", "V", "R", "ESC", "SPACE", "F1"},
         {"status", Paused, Help, Paused, "status", "game over", "game over setting"},
         {"status", Paused, "status", "game over", "game over setting"}},
        {"the investment prompt",
         AtPrompt,
         {"ESC", "R", "ENTER, SPACE", "F1"},
         {"status", "prompt", Help, "prompt", Quit, "settle"},
         {"status", "prompt", Quit, "settle"}},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot without = Run(c, false);
        EXPECT_EQ(StoriesWithHelp(), c.without);
        const Snapshot with = Run(c, true);
        EXPECT_EQ(StoriesWithHelp(), c.withHelp);
        EXPECT_TRUE(with == without) << "games " << with.gamesPlayed << " / " << without.gamesPlayed << ", coins "
                                     << with.coins << " / " << without.coins;
        for (const headless::Frame& frame : headless::Frames()) {
            if (IsHelp(frame)) {
                EXPECT_EQ(HelpKeys(frame), c.keys);
            }
        }
    }
}

// The help speaks the run's language: every line translated, the machine
// types by their names.
TEST_F(KeyHelpTest, TheHelpIsInTheLanguageOfTheRun) {
    std::string problem;
    ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) << problem;
    for (const std::string& language : {std::string(Language::Japanese), std::string(Language::English)}) {
        SCOPED_TRACE(language);
        Restart();
        SetLanguage(language);
        headless::QueueTap(KEY_INPUT_F1);
        headless::QueueTap(KEY_INPUT_SPACE);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();
        const headless::Frame* help = nullptr;
        for (const headless::Frame& frame : headless::Frames()) {
            if (IsHelp(frame)) help = &frame;
        }
        ASSERT_NE(help, nullptr);
        const bool english = language == Language::English;
        EXPECT_EQ(TextAt(*help, 60, 40), english ? "The keys of this screen" : "この画面で使えるキー");
        EXPECT_EQ(TextAt(*help, 190, 70 + 5 * 20), english ? "play a Center machine" : "中央の台で遊ぶ");
        EXPECT_EQ(TextAt(*help, 190, 70 + 13 * 20), english ? "this help" : "この説明");
    }
    SetLanguage(Language::Japanese);
}

}  // namespace

namespace {

// F1 on a screen that any key leaves (the odds, the estimate, the balance
// book) shows the help over it, and the screen comes back after it.
TEST_F(KeyHelpTest, F1OnTheOddsTheEstimateAndTheBalanceShowsTheHelp) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool inPlay;
    } cases[] = {
        {"odds", {KEY_INPUT_S, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE}, true},
        {"estimate", {KEY_INPUT_E, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE}, true},
        {"balance", {KEY_INPUT_B, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (c.inPlay) {
            Install(Center);
            headless::KeyDown(KEY_INPUT_SPACE, 0);
            headless::KeyUp(KEY_INPUT_SPACE, 100);
        }
        for (int key : c.keys) headless::QueueTap(key);
        headless::SetTimeLimit(60000);
        if (c.inPlay) {
            PlayLoop();
        } else {
            RunEntrance();
        }
        const Stories_ stories = StoriesWithHelp();
        const auto help = std::find(stories.begin(), stories.end(), Help);
        ASSERT_NE(help, stories.end());
        ASSERT_NE(help, stories.begin());
        ASSERT_NE(help + 1, stories.end());
        EXPECT_EQ(*(help + 1), *(help - 1)) << "the screen again after the help";
        for (const headless::Frame& frame : headless::Frames()) {
            if (IsHelp(frame)) {
                EXPECT_EQ(HelpKeys(frame), (std::vector<std::string>{"F1", "ほかのキー"}));
            }
        }
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
    }
}

}  // namespace
