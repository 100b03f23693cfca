// The play loop driven by scripted keys: the frame's steps in order, the
// pause menu, the investment prompt, the ends of a machine and the changes
// to the next one. Each case is read back as the story of its frames.
#include <algorithm>

#include "files/files.h"
#include "record/record.h"
#include "hall/hall.h"
#include "play_fixture.h"

namespace {

using FrameStories = std::vector<std::string>;

const std::string Abandon = "今の台を捨てます";
const std::string Quit = "終了します";
const std::string Paused = "一時停止中";
const std::string HistoryError = "不具合(記録数が200越え)";

struct LoopTest : PlayTest {
    void SetUp() override {
        PlayTest::SetUp();
        Install(Center);
        EveryGameMisses();
    }
    // Held from the start, so the first frame sees it.
    static void HoldAtStart(const std::vector<int>& keys) {
        for (int key : keys) {
            headless::KeyDown(key, 0);
            headless::KeyUp(key, 100);
        }
    }
    static void Queue(const std::vector<std::vector<int>>& taps) {
        for (const std::vector<int>& keys : taps) headless::QueueTap(keys);
    }
};

// [SECTION] R, ESC and SPACE in the frame, the pause menu and the prompt

enum Place { InFrame, InPauseMenu, AtPrompt };

struct KeyCase {
    const char* name;
    Place place;
    std::vector<int> keys;
    std::vector<std::vector<int>> after;  // the keys that follow, one press each
    FrameStories story;
    int investment;
};

TEST_F(LoopTest, KeysAtEachOfTheirPlaces) {
    const std::vector<int> space = {KEY_INPUT_SPACE}, esc = {KEY_INPUT_ESCAPE};
    const KeyCase cases[] = {
        {"R in the frame", InFrame, {KEY_INPUT_R}, {space, space, esc}, {"status", Abandon, "settle", "entrance"}, 1},
        {"ESC in the frame", InFrame, esc, {space, space}, {"status", Quit, "settle"}, 1},
        // The press that opens the menu does not close it; SPACE resumes and
        // the game follows, after which the coins run short.
        {"SPACE in the frame and in the menu",
         InFrame,
         space,
         {space, esc, space, space},
         {"status", Paused, "status", "prompt", Quit, "settle"},
         1},
        {"R in the menu", InPauseMenu, {KEY_INPUT_R}, {space, space, esc},
         {"status", Paused, Abandon, "settle", "entrance"}, 1},
        {"ESC in the menu", InPauseMenu, esc, {space, space}, {"status", Paused, Quit, "settle"}, 1},
        {"R at the prompt", AtPrompt, {KEY_INPUT_R}, {space, space, esc},
         {"status", "prompt", Abandon, "settle", "entrance"}, 1},
        {"ESC at the prompt", AtPrompt, esc, {space, space}, {"status", "prompt", Quit, "settle"}, 1},
        // Investing lends three coins; the game spends them and the next
        // frame has no thousand left.
        {"SPACE at the prompt", AtPrompt, space, {space, space},
         {"status", "prompt", "status", "game over", "game over setting"}, 2},
        {"ENTER at the prompt", AtPrompt, {KEY_INPUT_RETURN}, {space, space},
         {"status", "prompt", "status", "game over", "game over setting"}, 2},
        {"numpad ENTER at the prompt", AtPrompt, {KEY_INPUT_NUMPADENTER}, {space, space},
         {"status", "prompt", "status", "game over", "game over setting"}, 2},
        {"ESC wins over R and ENTER", AtPrompt, {KEY_INPUT_RETURN, KEY_INPUT_R, KEY_INPUT_ESCAPE}, {space, space},
         {"status", "prompt", Quit, "settle"}, 1},
        {"R wins over the investing keys", AtPrompt, {KEY_INPUT_SPACE, KEY_INPUT_NUMPADENTER, KEY_INPUT_R},
         {space, space, esc}, {"status", "prompt", Abandon, "settle", "entrance"}, 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Install(Center);
        EveryGameMisses();
        hall.wallet.funds = 2;
        hall.wallet.lendRate = 3;
        hall.session.coins = c.place == AtPrompt ? 0 : 3;
        if (c.place == InFrame) HoldAtStart(c.keys);
        if (c.place == InPauseMenu) HoldAtStart({KEY_INPUT_SPACE});
        if (c.place != InFrame) headless::QueueTap(c.keys);
        Queue(c.after);

        PlayMachines();

        EXPECT_EQ(Stories(), c.story);
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        EXPECT_FALSE(headless::WindowGone());
        if (c.investment == 2) {
            // The investing key is followed by a pause of 200 ms before the game.
            EXPECT_GE(headless::Frames().at(2).timeMs - headless::Frames().at(1).timeMs, 200);
            EXPECT_EQ(hall.session.investment, 2);
            EXPECT_EQ(hall.session.historyCount, 1);
            EXPECT_EQ(hall.session.history[0].kind, 3);
            EXPECT_EQ(hall.session.history[0].games, 0);
        }
    }
}

TEST_F(LoopTest, PauseMenuShowsTheOddsAndSwitchesQuickMode) {
    hall.wallet.funds = 1;
    hall.session.coins = 3;
    HoldAtStart({KEY_INPUT_SPACE});
    Queue({{KEY_INPUT_S}, {KEY_INPUT_SPACE}, {KEY_INPUT_Q}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE},
           {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", Paused, "odds table", Paused, "クイックモードONに変更", Paused, "status",
                                 "game over", "game over setting"}));
    EXPECT_EQ(hall.quickMode, 1);
    EXPECT_EQ(hall.session.gamesPlayed, 1);

    const headless::Frame& menu = headless::Frames().at(1);
    EXPECT_EQ(TextAt(menu, 200, 180), Paused);
    EXPECT_EQ(TextAt(menu, 150, 220), "Sキーでこの機種の設定ごとの確率を表示");
    EXPECT_EQ(TextAt(menu, 150, 240), "QキーでクイックモードONOFF");
    EXPECT_EQ(TextAt(headless::Frames().at(4), 100, 180), "クイックモードONに変更");
    // Resuming pauses 200 ms before the game of that frame.
    EXPECT_GE(headless::Frames().at(6).timeMs - headless::Frames().at(5).timeMs, 200);
}

TEST_F(LoopTest, QuickModeGoesBackOffFromThePauseMenu) {
    hall.quickMode = 1;
    hall.wallet.funds = 1;
    hall.session.coins = 3;
    HoldAtStart({KEY_INPUT_SPACE});
    Queue({{KEY_INPUT_Q}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", Paused, "クイックモードOFFに変更", Paused, "status", "game over",
                                 "game over setting"}));
    EXPECT_EQ(hall.quickMode, 0);
}

TEST_F(LoopTest, KeysThatDoNotActLeaveTheScreenUpUntilTheWindowGoes) {
    for (Place place : {InPauseMenu, AtPrompt}) {
        SCOPED_TRACE(place);
        Restart();
        Install(Center);
        hall.session.coins = place == AtPrompt ? 0 : 47;
        if (place == InPauseMenu) HoldAtStart({KEY_INPUT_SPACE});
        headless::QueueTap(KEY_INPUT_K);
        headless::CloseWindowAt(3000);
        PlayMachines();
        EXPECT_EQ(Stories(), (FrameStories{"status", place == AtPrompt ? "prompt" : Paused}));
        EXPECT_EQ(hall.session.gamesPlayed, 0);
        EXPECT_EQ(hall.session.investment, 1);
        EXPECT_FALSE(std::filesystem::exists("data/money.txt"));  // nothing was settled
    }
}

// [SECTION] funds

TEST_F(LoopTest, QuickModeInvestsWithoutAScreenAndPlaysTheSameFrame) {
    hall.quickMode = 1;
    hall.wallet.lendRate = 2;  // an edited wallet: an investment leaves fewer than 3 coins
    hall.session.coins = 0;
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_SPACE);
    PlayMachines();

    FrameStories expected(30, "status");
    expected.push_back("game over");
    expected.push_back("game over setting");
    EXPECT_EQ(Stories(), expected);
    const MachineSession& m = hall.session;
    EXPECT_EQ(m.investment, 30);
    EXPECT_EQ(m.gamesPlayed, 29);
    EXPECT_EQ(m.coins, 29 * 2 - 29 * 3);
    ASSERT_EQ(m.historyCount, 29);
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(m.history[i].kind, 3);
        EXPECT_EQ(m.history[i].games, i);
    }
    EXPECT_EQ(hall.wallet.bestCoinsInHand, 0);  // two coins lent, three bet: never above 0 after a game
}

struct GameOverCase {
    const char* name;
    int funds, gamesPlayed, coins;
};

TEST_F(LoopTest, NoFundsEndInGameOverWithoutSettlement) {
    const GameOverCase cases[] = {
        {"a fresh machine without funds", 0, 0, 47},
        {"coins short and no thousand left", 1, 5, 2},
    };
    for (const GameOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Install(Center);
        hall.wallet.funds = c.funds;
        hall.wallet.bestFunds = 7;
        hall.wallet.days = 4;
        hall.session.gamesPlayed = c.gamesPlayed;
        hall.session.coins = c.coins;
        hall.session.setting = 2;
        Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}});
        PlayMachines();
        EXPECT_EQ(Stories(), (FrameStories{"status", "game over", "game over setting"}));
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        EXPECT_EQ(TextAt(headless::Frames().at(2), 200, 230), "設定は3でした");
        hall.wallet = Wallet{};
        ASSERT_FALSE(ReadWallet());
        EXPECT_EQ(hall.wallet.funds, 30);
        EXPECT_EQ(hall.wallet.gameOverCount, 1);
        EXPECT_EQ(hall.wallet.days, 0);
        EXPECT_EQ(hall.wallet.bestDays, 4);
        EXPECT_EQ(hall.wallet.bestFunds, 7);
    }
}

TEST_F(LoopTest, ANewMachineWithoutFundsEndsBeforeItsFirstGame) {
    // A wallet file that can be neither read nor written keeps the funds
    // the settlement left: below 0 here, from coins owed after lending
    // fewer than a bet.
    std::filesystem::create_directory("data/money.txt");
    hall.wallet.funds = 2;
    hall.session.coins = -120;
    Queue({{KEY_INPUT_R}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_1}, {KEY_INPUT_SPACE},
           {KEY_INPUT_SPACE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", "prompt", Abandon, "settle", "entrance", "game over",
                                 "game over setting"}));
    EXPECT_EQ(TextAt(headless::Frames().at(3), 100, 200), "資金計 2千円→-1千円 (▼3千円)");
    EXPECT_EQ(hall.session.gamesPlayed, 0);
    EXPECT_EQ(hall.wallet.funds, 30);
}

// [SECTION] limits of a machine

TEST_F(LoopTest, The8000thGameIsPlayedAndShownBeforeTheHallCloses) {
    hall.quickMode = 1;
    hall.session.gamesPlayed = 7999;
    hall.session.gamesSinceBonus = 7999;
    Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_ESCAPE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", "status", "本日は閉店", "お疲れ様でした", "settle", "entrance"}));
    const std::vector<headless::Frame>& frames = headless::Frames();
    EXPECT_EQ(TextAt(frames.at(0), 190, 50), " 7999");
    EXPECT_EQ(TextAt(frames.at(1), 190, 50), " 8000");
    EXPECT_EQ(TextAt(frames.at(2), 190, 50), " 8000");
    EXPECT_EQ(TextAt(frames.at(2), 275, 180), "本日は閉店");
    EXPECT_EQ(TextAt(frames.at(3), 200, 180), "お疲れ様でした");
    EXPECT_EQ(hall.quitRequested, 1);
}

TEST_F(LoopTest, AFullHistoryEndsTheMachineWithoutReveal) {
    hall.session.historyCount = HistorySize;
    Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_ESCAPE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", HistoryError, "settle", "entrance"}));
    EXPECT_EQ(TextAt(headless::Frames().at(1), 275, 180), HistoryError);
}

TEST_F(LoopTest, AnInvestmentAndABonusWithOneEntryLeftKeepTheInvestment) {
    hall.quickMode = 1;
    hall.table.singleBig[0] = 65536;  // every game a BIG
    MachineSession& m = hall.session;
    for (int i = 0; i < HistorySize - 1; ++i) m.history[i] = HistoryEntry{1, 1};
    m.historyCount = HistorySize - 1;
    m.gamesSinceBonus = 12;
    m.coins = 0;
    Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_ESCAPE}});
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", "status", HistoryError, "settle", "entrance"}));
    EXPECT_EQ(m.historyCount, HistorySize);
    EXPECT_EQ(m.history[HistorySize - 1].kind, 3);
    EXPECT_EQ(m.history[HistorySize - 1].games, 12);
    // The BIG itself was paid and settled: 47 lent, 3 bet, 311 paid.
    EXPECT_EQ(TextAt(headless::Frames().at(3), 200, 80), "355枚→5千円");
}

// [SECTION] changing machines

TEST_F(LoopTest, TheNewMachinePlaysItsFirstGameInTheFrameOfTheChange) {
    HoldAtStart({KEY_INPUT_R});
    Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}, {KEY_INPUT_Q}, {KEY_INPUT_1}});
    headless::CloseWindowAt(4000);
    PlayMachines();
    const FrameStories stories = Stories();
    ASSERT_GE(stories.size(), 7u);
    EXPECT_EQ(FrameStories(stories.begin(), stories.begin() + 6),
              (FrameStories{"status", Abandon, "settle", "entrance", "entrance", "status"}));
    EXPECT_EQ(TextAt(headless::Frames().at(5), 190, 50), "    1");
    // The installation pauses 200 ms, and the change of machine 200 ms more.
    EXPECT_GE(headless::Frames().at(5).timeMs - headless::Frames().at(4).timeMs, 400);
    EXPECT_EQ(hall.wallet.days, 2);
    EXPECT_GT(hall.session.gamesPlayed, 100);
}

TEST_F(LoopTest, AWindowClosedAtTheEntranceEndsTheLoopThere) {
    // Going on would invest into the full history of the settled machine.
    hall.quickMode = 1;
    hall.session.historyCount = HistorySize;
    hall.session.coins = 0;
    Queue({{KEY_INPUT_SPACE}, {KEY_INPUT_SPACE}});
    headless::CloseWindowAt(2000);
    PlayMachines();
    EXPECT_EQ(Stories(), (FrameStories{"status", HistoryError, "settle", "entrance"}));
    const MachineSession& m = hall.session;
    EXPECT_EQ(m.historyCount, HistorySize);
    EXPECT_EQ(m.investment, 1);
    EXPECT_EQ(m.gamesPlayed, 0);
    EXPECT_EQ(m.coins, 0);
}

// [SECTION] the key that ends a bonus banner

// The banner is ended by a key that stays down over some sixty frames: the
// play loop does not read it (no reveal, no end, no pause), and the machine
// plays on until ESC is pressed anew.
TEST_F(LoopTest, TheKeyThatEndsTheBannerDoesNotAlsoAct) {
    for (int key : {KEY_INPUT_R, KEY_INPUT_ESCAPE, KEY_INPUT_SPACE}) {
        SCOPED_TRACE(key);
        Restart();
        Install(Center);
        hall.session.coins = 3000;
        hall.quickMode = 0;
        LoadLampAndSound();
        headless::QueueRand({RandFor(SingleBig)});
        headless::QueueRand(std::vector<int>(1000, 65535));  // misses from then on
        headless::Tap(KEY_INPUT_RETURN, 500);  // the lamp
        headless::KeyDown(key, 1000);          // the banner
        headless::KeyUp(key, 2000);
        headless::Tap(KEY_INPUT_ESCAPE, 3000);
        headless::Tap(KEY_INPUT_RETURN, 3500);  // the reveal
        headless::Tap(KEY_INPUT_RETURN, 4000);  // the settlement
        ASSERT_EQ(PlayLoop().end, MachineEnd::Quit);

        const FrameStories stories = Stories();
        const auto banner = std::find(stories.begin(), stories.end(), "BIG BONUS!!!");
        const auto quit = std::find(stories.begin(), stories.end(), Quit);
        ASSERT_NE(banner, stories.end());
        ASSERT_NE(quit, stories.end());
        EXPECT_EQ(std::count(banner + 1, quit, "status"), quit - banner - 1) << "only play between them";
        EXPECT_GE(headless::Frames().at(quit - stories.begin()).timeMs, 3000);
        EXPECT_GT(hall.session.gamesPlayed, 100);
        EXPECT_EQ(hall.session.bigCount, 1);
    }
}

}  // namespace

namespace {

int keptWrites = 0;
int (*plainRename)(const char*, const char*) = nullptr;

// Quick mode's speeds: 1, 10 or 100 games between two frames, or as many as
// a frame's time allows (the headless clock stands still between frames, so
// the most a frame holds); the status screen drawn once a frame; the machine
// kept once a second at the least, and never more often when faster than a
// game a frame.
TEST_F(LoopTest, QuickModePlaysItsSpeedsGamesAFrameAndStillKeepsTheMachine) {
    constexpr int Games = 2000;
    const struct {
        int speed;
        int statusFrames;
    } cases[] = {{0, Games + 1}, {1, Games / 10 + 1}, {2, Games / 100 + 1}, {3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Restart();
        Install(Center);
        hall.quickMode = 1;
        hall.quickSpeed = c.speed;
        hall.session.coins = 1000000;
        hall.session.gamesPlayed = DayGames - Games;
        hall.kept.playing = true;
        hall.kept.keptAtMs = headless::Now();
        keptWrites = 0;
        const FileSteps realSteps = fileSteps;
        plainRename = realSteps.rename;
        fileSteps.rename = [](const char* from, const char* to) {
            if (std::string(to).find("kept_machine.txt") != std::string::npos) ++keptWrites;
            return plainRename(from, to);
        };
        for (int i = 0; i < 6; ++i) headless::QueueTap(KEY_INPUT_RETURN);  // the closing's screens
        const int started = headless::Now();
        PlayLoop();
        const int seconds = (headless::Now() - started) / 1000;
        fileSteps = realSteps;
        EXPECT_EQ(hall.session.gamesPlayed, DayGames);
        // The last frames are the closing's; the status frames before them
        // may be more than the record holds.
        const FrameStories stories = Stories();
        const long closing = std::count_if(stories.begin(), stories.end(), [](const std::string& s) { return s != "status"; });
        EXPECT_EQ(headless::FrameCount() - closing, c.statusFrames);
        EXPECT_GE(keptWrites, seconds) << seconds << " s";
        if (c.speed > 0) {
            EXPECT_LE(keptWrites, seconds + 1) << seconds << " s";
        }
    }
}

}  // namespace
