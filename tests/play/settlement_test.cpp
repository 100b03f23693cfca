// Settlement of the machine being left and the game over, read from their
// screens and from the wallet file they save.
#include <filesystem>

#include "files/file_io.h"
#include "files/files.h"
#include "hall/hall.h"
#include "record/record.h"
#include "play_fixture.h"

namespace {

// One row of the settlement table. Money is counted in units of 1000 yen and exchangeRate is the
// number of coins one unit costs, so the funds afterwards are funds - investment + coins /
// exchangeRate, rounded down. For the first row, 250 / 60 gives 4 and 30 - 2 + 4 = 32, which also
// lifts bestFunds from 30 to 32.
struct SettleCase {
    const char* name;
    int funds, investment, coins, exchangeRate, bestFunds;
    const char* coinsLine;
    const char* fundsLine;
    int fundsAfter, bestFundsAfter;
};

// The wallet as the file holds it now.
Wallet SavedWallet() {
    // ReadWallet fills hall.wallet itself, so the wallet in memory is set aside here and put back
    // before returning. Callers can therefore go on checking hall.wallet afterwards.
    const Wallet held = hall.wallet;
    // No test here expects -9, so a field that the read leaves untouched shows up as a mismatch
    // instead of passing on the value still in memory.
    hall.wallet = Wallet{-9, -9, -9, -9, -9, -9, -9, -9, -9};
    EXPECT_FALSE(ReadWallet());
    const Wallet saved = hall.wallet;
    hall.wallet = held;
    return saved;
}

TEST_F(PlayTest, SettlementScreensAndBooks) {
    const SettleCase cases[] = {
        {"a gain", 30, 2, 250, 60, 30, "250枚→4千円", "資金計 30千円→32千円 (＋2千円)", 32, 32},
        {"coins short of one unit are lost", 30, 5, 59, 60, 30, "59枚→0千円", "資金計 30千円→25千円 (▼5千円)", 25, 30},
        {"cash equal to the investment", 30, 2, 120, 60, 40, "120枚→2千円", "資金計 30千円→30千円 (変わらず)", 30, 40},
        // An edited wallet's rate of 0 or less exchanges nothing.
        {"exchange rate 0", 30, 1, 500, 0, 30, "500枚→0千円", "資金計 30千円→29千円 (▼1千円)", 29, 30},
        {"exchange rate below 0", 30, 1, 500, -50, 30, "500枚→0千円", "資金計 30千円→29千円 (▼1千円)", 29, 30},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Install(Center);
        hall.wallet.funds = c.funds;
        hall.wallet.exchangeRate = c.exchangeRate;
        hall.wallet.bestFunds = c.bestFunds;
        hall.wallet.days = 3;
        hall.wallet.bestDays = 2;
        hall.session.investment = c.investment;
        hall.session.coins = c.coins;
        headless::QueueTap(KEY_INPUT_SPACE);

        SettleMachine();

        ASSERT_EQ(headless::Frames().size(), 1u);
        const headless::Frame& screen = headless::Frames()[0];
        EXPECT_EQ(screen.ops.front().kind, headless::DrawOp::Clear);
        EXPECT_EQ(TextAt(screen, 200, 40), "投資 " + std::to_string(c.investment) + "千円");
        EXPECT_EQ(TextAt(screen, 200, 80), c.coinsLine);
        EXPECT_EQ(TextAt(screen, 100, 200), c.fundsLine);
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);  // the screen waited for the key
        EXPECT_EQ(hall.wallet.funds, c.fundsAfter);
        EXPECT_EQ(hall.wallet.bestFunds, c.bestFundsAfter);
        EXPECT_EQ(hall.wallet.bestDays, 3);
        EXPECT_EQ(hall.session.coins, c.coins);  // kept until the next installation
        const Wallet saved = SavedWallet();
        EXPECT_EQ(saved.funds, c.fundsAfter);
        EXPECT_EQ(saved.bestFunds, c.bestFundsAfter);
        // A rate the entrance would refuse reads back as its default.
        EXPECT_EQ(saved.exchangeRate, c.exchangeRate >= RateMin ? c.exchangeRate : DefaultWallet().exchangeRate);
    }
}

TEST_F(PlayTest, ASettlementThatLeavesNothingEndsInGameOver) {
    // Settings count from 0 in the code and from 1 on the screen, so setting 4 is revealed below
    // as 5.
    Install(Classic, 4);
    hall.wallet.funds = 3;
    hall.wallet.days = 6;
    hall.wallet.bestCoinsInHand = 420;
    // An investment of 3 from funds of 3 with no coins to exchange leaves 3 - 3 + 0 = 0, which
    // leads on to the game over.
    hall.session.investment = 3;
    hall.session.coins = 0;
    // Two keys: the settlement screen itself waits for none.
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_SPACE);
    // A third key, one more than needed. It must still be queued at the end; if the settlement
    // screen waited as well, the count left would be 0.
    headless::QueueTap(KEY_INPUT_SPACE);

    SettleMachine();

    EXPECT_EQ(headless::QueuedTapsLeft(), 1);
    const std::vector<headless::Frame>& frames = headless::Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(TextAt(frames[0], 100, 200), "資金計 3千円→0千円 (▼3千円)");
    EXPECT_EQ(TextAt(frames[1], 200, 100), "資金が底を尽きました");
    EXPECT_EQ(TextAt(frames[1], 200, 200), "1回目のゲームオーバー");
    EXPECT_EQ(TextAt(frames[2], 200, 100), "終了します");
    ExpectText(headless::FindText(frames[2], "設定は5でした"), 200, 230, "設定は5でした", hall.bigFont);
    // The reduced reveal stands alone: no status screen behind it.
    EXPECT_EQ(headless::Texts(frames[2]).size(), 2u);

    // The file must hold the wallet as the game over leaves it: funds back at 30 and days at 0,
    // with the 6 days moved into bestDays and the coin record of 420 untouched.
    const Wallet saved = SavedWallet();
    EXPECT_EQ(saved.funds, 30);
    EXPECT_EQ(saved.days, 0);
    EXPECT_EQ(saved.bestDays, 6);
    EXPECT_EQ(saved.gameOverCount, 1);
    EXPECT_EQ(saved.bestCoinsInHand, 420);
}

TEST_F(PlayTest, GameOverKeepsTheLongestRunOfDays) {
    struct DaysCase {
        int days, bestDays, bestAfter;
    };
    // One run longer than the record and one shorter: 7 replaces 5, while 3 leaves 5 standing.
    for (const DaysCase& c : {DaysCase{7, 5, 7}, DaysCase{3, 5, 5}}) {
        Restart();
        Install(Center);
        hall.wallet.days = c.days;
        hall.wallet.bestDays = c.bestDays;
        hall.wallet.gameOverCount = 2;
        hall.wallet.bestFunds = 55;
        // GameOver is called directly here with money still in hand; the funds are set to 30, not
        // added to, so 12 must not turn into 42.
        hall.wallet.funds = 12;
        headless::QueueTap(KEY_INPUT_SPACE);
        headless::QueueTap(KEY_INPUT_SPACE);
        GameOver();
        EXPECT_EQ(hall.wallet.bestDays, c.bestAfter);
        EXPECT_EQ(hall.wallet.days, 0);
        EXPECT_EQ(hall.wallet.funds, 30);
        EXPECT_EQ(hall.wallet.gameOverCount, 3);
        EXPECT_EQ(hall.wallet.bestFunds, 55);
        EXPECT_EQ(TextAt(headless::Frames().at(0), 200, 200), "3回目のゲームオーバー");
        EXPECT_EQ(SavedWallet().bestDays, c.bestAfter);
    }
}

TEST_F(PlayTest, AClosedWindowStopsTheSettlementAfterSaving) {
    Install(Center);
    hall.wallet.funds = 3;
    hall.session.investment = 3;
    hall.session.coins = 0;
    // The window closes at the first frame, the settlement's own. No key is queued, since nothing
    // should wait for one.
    headless::CloseWindowAt(0);
    SettleMachine();
    // Funds came to 0, yet no game over and no key wait.
    EXPECT_EQ(headless::FrameCount(), 1);
    EXPECT_EQ(hall.wallet.gameOverCount, 0);
    // Still 0 and not 30, so the game over's reset did not run either.
    EXPECT_EQ(hall.wallet.funds, 0);
    headless::Reset();  // a window again, to read the file back
    EXPECT_EQ(SavedWallet().funds, 0);
}

// A save that fails is told on the screen the player is looking at: the
// settlement's, or both of the game over's. When the journal holds the end
// and only the wallet fails, the values stay in memory; when nothing of the
// end can be saved (a full disk), the wallet goes back to what it was and the
// machine stays kept, to be offered again.
FileSteps savedSteps;

TEST_F(PlayTest, AFailedSaveIsToldOnTheSettlementAndGameOverScreens) {
    struct Case {
        const char* name;
        int funds, investment, coins;
        std::vector<std::pair<int, int>> where;  // frame, y of the line
        bool nothingSaved;                       // every new file fails, or only the wallet's rename
    };
    const Case cases[] = {
        {"a settlement whose wallet fails", 30, 2, 250, {{0, 260}}, false},
        {"a game over whose wallet fails", 3, 3, 0, {{1, 300}, {2, 300}}, false},
        {"a settlement on a full disk", 30, 2, 250, {{0, 260}}, true},
        {"a game over on a full disk", 3, 3, 0, {{1, 300}, {2, 300}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Install(Center);
        hall.wallet.funds = c.funds;
        hall.session.investment = c.investment;
        hall.session.coins = c.coins;
        for (int i = 0; i < 3; ++i) headless::QueueTap(KEY_INPUT_SPACE);
        hall.kept.playing = true;
        KeepMachine();
        const std::string book = ReadBytes("data/book.csv");
        savedSteps = fileSteps;
        if (c.nothingSaved) {
            fileSteps.createNew = [](const char*, mode_t) {
                errno = ENOSPC;
                return -1;
            };
        } else {
            fileSteps.rename = [](const char* from, const char* to) {
                if (std::string(to) == "data/money.txt") {
                    errno = ENOSPC;
                    return -1;
                }
                return savedSteps.rename(from, to);
            };
        }
        testing::internal::CaptureStderr();
        SettleMachine(MachineEnd::Quit);
        const std::string told = testing::internal::GetCapturedStderr();
        fileSteps = savedSteps;
        EXPECT_NE(told.find("data/money.txt cannot be saved (No space left on device)"), std::string::npos) << told;
        EXPECT_EQ(hall.files.walletSaveFailed, !c.nothingSaved);
        EXPECT_EQ(hall.kept.notSettled, c.nothingSaved);
        // Either way the run ends with status 1, saying what is left.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExitStatus(), 1);
        const std::string last = testing::internal::GetCapturedStderr();
        EXPECT_NE(last.find(c.nothingSaved ? "its last machine not settled" : "the wallet not saved"), std::string::npos)
            << last;
        if (c.nothingSaved) {
            EXPECT_EQ(hall.wallet.funds, c.funds);
            EXPECT_EQ(ReadKeptMachineFile("data").state, KeptState::Read);
            EXPECT_EQ(ReadBytes("data/book.csv"), book);
        } else {
            EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
        }
        const std::string line = c.nothingSaved ? "精算を保存できません：この台は打ちかけのまま残ります"
                                                : "資金ファイルを保存できません";
        const std::vector<headless::Frame>& frames = headless::Frames();
        for (const auto& [frame, y] : c.where) {
            ASSERT_LT(static_cast<size_t>(frame), frames.size());
            const headless::DrawOp* op = headless::FindText(frames[frame], line);
            ASSERT_NE(op, nullptr) << "frame " << frame;
            EXPECT_EQ(op->y, y);
        }
        // Not on a screen that came before the save.
        if (c.where.front().first == 1) {
            EXPECT_EQ(headless::FindText(frames[0], line), nullptr);
        }
        EXPECT_FALSE(std::filesystem::exists("data/money.txt"));
    }
}

}  // namespace
