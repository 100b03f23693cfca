// Figures at the ends of 32 bits, as an edited wallet can hold them: every
// sum stops at the limit instead of wrapping. The sanitized build aborts on
// any signed overflow, so each case passing is itself the proof that none
// happened.
#include <climits>
#include <functional>

#include "display/display.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "record/record.h"
#include "play_fixture.h"

namespace {

// One figure at an end of the int range. The test gives each case a fresh, installed machine, then
// runs arrange, act and check in that order, so arrange can overwrite whatever the installation
// set.
struct LimitCase {
    const char* name;
    std::function<void()> arrange;  // on an installed machine with the default wallet
    std::function<void()> act;
    std::function<void()> check;
};

// The text drawn at (x, y) in any recorded frame, or "".
std::string AnyTextAt(int x, int y) {
    for (const headless::Frame& frame : headless::Frames()) {
        const std::string text = TextAt(frame, x, y);
        if (!text.empty()) return text;
    }
    return "";
}

// The wallet as the file holds it. ReadWallet fills hall.wallet itself, so the one in play is set
// aside first and put back, and the checks after this call still see the figures in memory.
Wallet SavedWallet() {
    const Wallet held = hall.wallet;
    EXPECT_FALSE(ReadWallet());
    const Wallet saved = hall.wallet;
    hall.wallet = held;
    return saved;
}

TEST_F(PlayTest, FiguresAtTheLimitsStayThere) {
    const LimitCase cases[] = {
        {"days at the limit, one more installed",
         [] { hall.wallet.days = INT_MAX; },
         [] { InstallMachine(); },
         [] {
             EXPECT_EQ(hall.wallet.days, INT_MAX);
             DrawStatusScreen();
             ScreenFlip();
             EXPECT_EQ(AnyTextAt(480, 100), "2147483647日目");
         }},
        {"funds at the low limit on the status screen",
         [] {
             hall.wallet.funds = INT_MIN;
             // Money already put in counts against the funds: taking 3 from INT_MIN would wrap to
             // a large positive figure.
             hall.session.investment = 3;
         },
         [] {
             DrawStatusScreen();
             ScreenFlip();
         },
         [] { EXPECT_EQ(AnyTextAt(480, 80), "現資金-2147483648"); }},
        {"funds at the high limit settled with a gain",
         [] {
             hall.wallet.funds = INT_MAX;
             // At 60 coins to the thousand these are worth 100, which INT_MAX has no room for.
             hall.session.coins = 6000;
             headless::QueueTap(KEY_INPUT_SPACE);
         },
         [] { SettleMachine(); },
         [] {
             EXPECT_EQ(hall.wallet.funds, INT_MAX);
             EXPECT_EQ(hall.wallet.bestFunds, INT_MAX);
             EXPECT_EQ(AnyTextAt(100, 200), "資金計 2147483647千円→2147483647千円 (変わらず)");
             EXPECT_EQ(SavedWallet().funds, INT_MAX);
         }},
        {"funds at the low limit settled with a loss",
         [] {
             // Room for a loss of just 1: of the 5 put in, the screen reports the 1 by which the
             // funds really moved.
             hall.wallet.funds = INT_MIN + 1;
             hall.session.investment = 5;
             hall.session.coins = 0;
             headless::QueueTap(KEY_INPUT_SPACE);
         },
         [] { SettleMachine(); },
         [] {
             EXPECT_EQ(hall.wallet.funds, INT_MIN);
             EXPECT_EQ(AnyTextAt(100, 200), "資金計 -2147483647千円→-2147483648千円 (▼1千円)");
         }},
        {"game overs at the limit, one more",
         [] {
             hall.wallet.gameOverCount = INT_MAX;
             // One key for each of the two game over screens.
             headless::QueueTap(KEY_INPUT_SPACE);
             headless::QueueTap(KEY_INPUT_SPACE);
         },
         [] { GameOver(); },
         [] {
             EXPECT_EQ(hall.wallet.gameOverCount, INT_MAX);
             EXPECT_EQ(AnyTextAt(200, 200), "2147483647回目のゲームオーバー");
             EXPECT_EQ(SavedWallet().gameOverCount, INT_MAX);
         }},
        {"coins at the high limit win a BIG",
         [] {
             hall.quickMode = 1;
             hall.session.coins = INT_MAX - 1;
             headless::QueueRand({RandFor(SingleBig)});
         },
         [] { PlayOneGame(); },
         [] {
             EXPECT_EQ(hall.session.coins, INT_MAX);
             EXPECT_EQ(hall.wallet.bestCoinsInHand, INT_MAX);
             // The difference is counted apart from the coins, so it shows the BIG's full gain
             // although the coins could rise by only 1.
             EXPECT_EQ(hall.session.difference, 308);
         }},
        {"coins at the low limit bet again",
         [] {
             hall.session.coins = INT_MIN;
             // The highest draw is a miss, so no payout hides what the bet does to the coins.
             headless::QueueRand({65535});
         },
         [] { PlayOneGame(); },
         [] { EXPECT_EQ(hall.session.coins, INT_MIN); }},
        {"a lend rate at the limit invested",
         [] {
             hall.wallet.lendRate = INT_MAX;
             // One short of the 3 a game costs, so the loop stops at the prompt and SPACE puts
             // money in.
             hall.session.coins = 2;
             hall.session.gamesPlayed = 1;
             hall.table = MachineTable{};  // every game a miss
             headless::QueueTap(KEY_INPUT_SPACE);
             // Ends the run, since coins near INT_MAX would not run out.
             headless::CloseWindowAt(1000);
         },
         [] { PlayLoop(); },
         [] {
             EXPECT_EQ(hall.session.investment, 2);
             ASSERT_GT(hall.session.gamesPlayed, 1);
             // The loan on top of the 2 coins stops at INT_MAX, then each miss takes 3. The count
             // began at 1, so at gamesPlayed 5 four games have cost 12.
             EXPECT_EQ(hall.session.coins, INT_MAX - 3 * (hall.session.gamesPlayed - 1));
         }},
        {"funds at the low limit with the coins run short",
         [] {
             hall.wallet.funds = INT_MIN;
             hall.session.coins = 0;
             hall.session.gamesPlayed = 1;
             headless::QueueTap(KEY_INPUT_SPACE);
             headless::QueueTap(KEY_INPUT_SPACE);
         },
         [] { EXPECT_EQ(PlayLoop().end, MachineEnd::GameOver); },
         [] { EXPECT_EQ(hall.wallet.gameOverCount, 1); }},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded frames, or AnyTextAt could find a text from the case before.
        Restart();
        Install(Center);
        c.arrange();
        c.act();
        c.check();
    }
}

}  // namespace
