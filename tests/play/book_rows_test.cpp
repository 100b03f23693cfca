// The balance book as the hall keeps it: every way a machine ends appends
// exactly one row, with the figures the wallet of the same run holds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files/file_io.h"
#include "files/files.h"
#include "record/record.h"
#include "hall/hall.h"
#include "play_fixture.h"

namespace {

struct BookTest : PlayTest {
    void SetUp() override {
        PlayTest::SetUp();
        Install(Center);
        EveryGameMisses();
    }
    static void HoldAtStart(int key) {
        headless::KeyDown(key, 0);
        headless::KeyUp(key, 100);
    }
    static void Queue(const std::vector<int>& keys) {
        for (int key : keys) headless::QueueTap(key);
    }
    static std::vector<BookRow> Book() {
        bool found = false;
        std::vector<BookRow> rows = ReadBook("data/book.csv", found);
        EXPECT_TRUE(found);
        return rows;
    }
    // The funds the wallet file holds after the run.
    static int SavedFunds() {
        const Wallet inMemory = hall.wallet;
        EXPECT_FALSE(ReadWallet());
        const int funds = hall.wallet.funds;
        hall.wallet = inMemory;
        return funds;
    }
};

enum class Start { KeyInFrame, KeyInMenu, AtPrompt, AtClosing, HistoryFull };

struct EndCase {
    const char* name;
    Start start;
    int key;  // held in the frame, or pressed in the menu or at the prompt
    int funds;
    std::vector<int> after;
    const char* end;
    int fundsAfter;
    int moneyOut;
};

TEST_F(BookTest, EachWayAMachineEndsAppendsOneRow) {
    const int space = KEY_INPUT_SPACE, esc = KEY_INPUT_ESCAPE;
    const EndCase cases[] = {
        {"R in the frame", Start::KeyInFrame, KEY_INPUT_R, 30, {space, space, esc}, "abandon", 30, 1},
        {"R in the pause menu", Start::KeyInMenu, KEY_INPUT_R, 30, {space, space, esc}, "abandon", 30, 1},
        {"R at the prompt", Start::AtPrompt, KEY_INPUT_R, 30, {space, space, esc}, "abandon", 29, 0},
        {"ESC in the frame", Start::KeyInFrame, esc, 30, {space, space}, "quit", 30, 1},
        {"the hall closes", Start::AtClosing, 0, 30, {space, space, space, esc}, "closed", 30, 1},
        {"the history is full", Start::HistoryFull, 0, 30, {space, space, esc}, "history", 30, 1},
        // Nothing left to put in: the coins are not settled.
        {"game over while playing", Start::AtPrompt, 0, 1, {space, space}, "gameover", 30, 0},
        // A settlement that leaves nothing ends in a game over, then the entrance.
        {"game over at the settlement", Start::KeyInFrame, KEY_INPUT_R, 1, {space, space, space, esc}, "gameover", 30,
         0},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove("data/book.csv");
        Install(Center);
        EveryGameMisses();
        hall.wallet.funds = c.funds;
        hall.wallet.days = 4;
        hall.session.setting = 2;
        // 60 coins are one thousand at the exchange rate, unless the case needs 0.
        hall.session.coins = c.moneyOut == 1 ? 60 : 47;
        if (c.start == Start::AtPrompt) hall.session.coins = 2;
        if (c.start == Start::AtClosing) hall.session.gamesPlayed = 8000;
        if (c.start == Start::HistoryFull) hall.session.historyCount = HistorySize;
        if (c.start == Start::KeyInFrame) HoldAtStart(c.key);
        if (c.start == Start::KeyInMenu) {
            HoldAtStart(KEY_INPUT_SPACE);
            headless::QueueTap(c.key);
        }
        if (c.start == Start::AtPrompt && c.key != 0) headless::QueueTap(c.key);
        Queue(c.after);
        const int coins = hall.session.coins;

        PlayMachines();

        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 1u);
        const BookRow& row = rows[0];
        EXPECT_EQ(row.end, c.end);
        EXPECT_EQ(row.fundsAfter, c.fundsAfter);
        EXPECT_EQ(row.fundsAfter, SavedFunds());
        EXPECT_EQ(row.moneyOut, c.moneyOut);
        EXPECT_EQ(row.moneyIn, 1);
        EXPECT_EQ(row.coinsAtEnd, coins);
        EXPECT_EQ(row.day, 4);
        EXPECT_EQ(row.machineType, Center);
        EXPECT_EQ(row.typeName, "Center");
        EXPECT_EQ(row.setting, 3);
        EXPECT_EQ(row.lendRate, 47);
        EXPECT_EQ(row.exchangeRate, 60);
        EXPECT_EQ(row.quickMode, 0);
        EXPECT_EQ(row.games, c.start == Start::AtClosing ? 8000 : 0);
        EXPECT_EQ(row.time.size(), 19u) << row.time;  // 2026-12-16T03:20:00
        EXPECT_EQ(row.time[10], 'T');
    }
}

// Two machines in one run: the first abandoned, the second played and left
// with ESC; each row carries its own figures and the funds after it.
TEST_F(BookTest, RowsFollowEachOtherAndAddUpToTheWallet) {
    Install(Center);
    hall.table = DefaultMachineTable();
    hall.quickMode = 1;
    hall.session.coins = 60;
    HoldAtStart(KEY_INPUT_R);
    // Reveal, settlement, the Ladies machine at the entrance; ESC on it once
    // it has played a while; its reveal and settlement.
    Queue({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_2});
    headless::Tap(KEY_INPUT_ESCAPE, 3000, 40);
    Queue({KEY_INPUT_SPACE, KEY_INPUT_SPACE});

    PlayMachines();

    const std::vector<BookRow> rows = Book();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].end, "abandon");
    EXPECT_EQ(rows[0].fundsAfter, 30);
    EXPECT_EQ(rows[1].end, "quit");
    EXPECT_EQ(rows[1].typeName, "Ladies");
    EXPECT_EQ(rows[1].quickMode, 1);
    EXPECT_EQ(rows[1].day, rows[0].day + 1);
    EXPECT_GT(rows[1].games, 0);
    EXPECT_EQ(rows[1].games, hall.session.gamesPlayed);
    EXPECT_EQ(rows[1].big, hall.session.bigCount);
    EXPECT_EQ(rows[1].grapes, hall.session.grapeCount);
    EXPECT_EQ(rows[1].moneyIn, hall.session.investment);
    // Each machine moves the funds by what it returned less what it took.
    EXPECT_EQ(rows[1].fundsAfter, rows[0].fundsAfter + rows[1].moneyOut - rows[1].moneyIn);
    EXPECT_EQ(rows[1].fundsAfter, SavedFunds());
}

// A book that cannot be written never stops the game: the wallet is saved and
// the next entrance comes.
TEST_F(BookTest, ABookThatCannotBeWrittenLetsPlayGoOn) {
    std::filesystem::create_directory("data/book.csv");
    HoldAtStart(KEY_INPUT_R);
    Queue({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
    PlayMachines();
    EXPECT_EQ(headless::QueuedTapsLeft(), 0);
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(SavedFunds(), 29);  // 47 coins exchange for nothing; the thousand put in is gone
    EXPECT_TRUE(std::filesystem::is_directory("data/book.csv"));
    // The entrance after the machine says so and why; the log has the rest.
    const std::vector<headless::Frame>& frames = headless::Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(headless::FindText(frames.back(), "収支表book.csvに書けません(失敗)：詳細はzelvane.log"), nullptr);
}

// [SECTION] kills at every step of a machine's end

struct KillCase {
    const char* name;
    int funds, investment, coins;
    bool direct;  // a game over from the play loop, without a settlement
    int fundsAfter, gameOversAfter;
    const char* end;
};

// A kill anywhere in a machine's end, or on its screen, leaves a wallet and a
// book that agree once the next start has read them: the machine is in both
// or in neither.
TEST_F(BookTest, AKillAtAnyStepOfAMachinesEndLeavesWalletAndBookAgreeing) {
    const KillCase cases[] = {
        {"a settlement", 30, 2, 250, false, 32, 0, "abandon"},
        {"a settlement that ends in a game over", 3, 3, 0, false, 30, 1, "gameover"},
        {"a game over while playing", 1, 1, 2, true, 30, 1, "gameover"},
    };
    const FileSteps realSteps = fileSteps;
    fileSteps.sync = fileSteps.syncFolder = [](int) { return 0; };
    for (const KillCase& c : cases) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(step));
            Restart();
            std::filesystem::remove_all("data");
            std::filesystem::create_directory("data");
            Install(Center);
            hall.wallet.funds = c.funds;
            ASSERT_FALSE(WriteWallet());
            BookRow before;
            before.time = "2026-12-15T10:00:00";
            before.typeName = "Center";
            before.end = "abandon";
            before.fundsAfter = c.funds;
            ASSERT_TRUE(WriteBookRow("data/book.csv", before).written);
            hall.session.investment = c.investment;
            hall.session.coins = c.coins;
            Queue({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});

            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillAtStep(step);
                if (c.direct) {
                    GameOver();
                } else {
                    SettleMachine(MachineEnd::Abandoned);
                }
                _exit(0);  // killed on the last screen, all saved
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const bool killed = WEXITSTATUS(status) == 9;

            // The next start (its kit plays no part in reading the files).
            ResetHallState();
            testing::internal::CaptureStderr();
            ASSERT_FALSE(ReadWallet());
            const std::vector<BookRow> rows = Book();
            testing::internal::GetCapturedStderr();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.back().fundsAfter, hall.wallet.funds);
            const bool booked = rows.size() == 2;
            EXPECT_EQ(hall.wallet.funds, booked ? c.fundsAfter : c.funds);
            EXPECT_EQ(hall.wallet.gameOverCount, booked ? c.gameOversAfter : 0);
            if (booked) {
                EXPECT_EQ(rows.back().end, c.end);
            }
            EXPECT_FALSE(std::filesystem::exists("data/money.txt.pending"));
            for (const auto& entry : std::filesystem::directory_iterator("data")) {
                EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
            }
            if (!killed) {
                EXPECT_TRUE(booked);
                EXPECT_GT(step, 5);  // there were steps to kill at
                break;
            }
        }
    }
    fileSteps = realSteps;
}

}  // namespace
