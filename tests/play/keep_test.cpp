// The machine in play is kept as it is played: a run killed or stopped by a
// signal anywhere goes on, from the entrance's C, with the very draws and
// figures an unbroken run has; R there settles it once; a settled machine is
// never offered again, whatever step of its settlement a kill cut short.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "entrance/entrance.h"
#include "files/file_io.h"
#include "files/files.h"
#include "hall/hall.h"
#include "play_fixture.h"
#include "record/record.h"

namespace {

constexpr uint32_t Seed = 20261216;
constexpr int GamesBefore = 7500;  // the hall closes after exactly 500 more games

struct KeepTest : PlayTest {
    // A Center machine 500 games before the closing, kept as installed.
    void StartMachine(int quickMode) {
        Install(Center, 1);
        hall.session.gamesPlayed = GamesBefore;
        hall.quickMode = quickMode;
        ASSERT_FALSE(WriteWallet());
        ASSERT_FALSE(ReadMachineTable());
        headless::SeedRand(Seed);
        hall.kept.playing = true;
        KeepMachine();
        ASSERT_TRUE(std::filesystem::exists("data/kept_machine.txt"));
    }
    // Enough keys for every wait of a machine: lamps, banners, prompts (ENTER
    // puts money in) and the closing's three screens.
    static void KeysForEveryWait() {
        for (int i = 0; i < 400; ++i) headless::QueueTap(KEY_INPUT_RETURN);
    }
    // Everything the screens show of a machine, in one string.
    static std::string Figures() {
        KeptMachine kept;
        kept.session = hall.session;
        kept.wallet = hall.wallet;
        kept.randWords[0] = 1;
        return KeptMachineBytes(kept);
    }
    static std::vector<BookRow> Book() {
        bool found = false;
        return ReadBook("data/book.csv", found);
    }
    // The next start: a fresh kit whose generator would give other draws,
    // the kept machine taken up with C, played to the closing.
    // A kill in the closing's own settlement leaves no machine to offer: the
    // next start finishes the settlement (resumedAt DayGames).
    void ContinueToTheClosing(int& resumedAt) {
        Restart();
        headless::SeedRand(Seed + 1);
        headless::QueueTap(KEY_INPUT_C);
        KeysForEveryWait();
        testing::internal::CaptureStderr();
        RunEntrance();
        testing::internal::GetCapturedStderr();
        if (!hall.kept.playing) {
            resumedAt = DayGames;
            ASSERT_TRUE(std::filesystem::exists("data/book.csv")) << "no machine was offered, none was booked";
            return;
        }
        resumedAt = hall.session.gamesPlayed;
        const PlayResult result = PlayLoop();
        EXPECT_EQ(result.end, MachineEnd::Closed) << "at " << headless::Now() << " ms, on "
                                                   << Story(headless::Frames().back()) << ", taps left "
                                                   << headless::QueuedTapsLeft();
    }
    // The unbroken run's figures and book row, once per mode.
    void Straight(int quickMode, std::string& figures, BookRow& row) {
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        StartMachine(quickMode);
        KeysForEveryWait();
        EXPECT_EQ(PlayLoop().end, MachineEnd::Closed) << "at " << headless::Now() << " ms, on "
                                                       << Story(headless::Frames().back()) << ", taps left "
                                                       << headless::QueuedTapsLeft();
        EXPECT_EQ(hall.session.gamesPlayed, DayGames);
        figures = Figures();
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 1u);
        row = rows[0];
        EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        Restart();
    }
    static void ExpectSameEnd(const std::string& figures, const BookRow& row) {
        EXPECT_EQ(Figures(), figures);
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].games, row.games);
        EXPECT_EQ(rows[0].big, row.big);
        EXPECT_EQ(rows[0].reg, row.reg);
        EXPECT_EQ(rows[0].grapes, row.grapes);
        EXPECT_EQ(rows[0].moneyIn, row.moneyIn);
        EXPECT_EQ(rows[0].coinsAtEnd, row.coinsAtEnd);
        EXPECT_EQ(rows[0].fundsAfter, row.fundsAfter);
        EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    }
};

// [SECTION] kills at the file steps of the keeps

// 500 games unbroken, or killed at a step of any keep (a bonus's, an
// investment's, a second's) and continued: the same figures, draw for draw:
// every count, the graph's samples, the history, the coins and the book.
TEST_F(KeepTest, AMachineKilledAtAnyKeepGoesOnWithTheSameDraws) {
    for (int quick : {1, 0}) {
        std::string figures;
        BookRow row;
        ASSERT_NO_FATAL_FAILURE(Straight(quick, figures, row));
        const FileSteps realSteps = fileSteps;
        int killed = 0;
        for (int step : {2, 4, 5, 9, 13, 21, 34, 55, 89, 144}) {
            SCOPED_TRACE((quick ? "quick mode, killed at file step " : "killed at file step ") + std::to_string(step));
            Restart();
            std::filesystem::remove_all("data");
            std::filesystem::create_directory("data");
            ASSERT_NO_FATAL_FAILURE(StartMachine(quick));
            KeysForEveryWait();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillAtStep(step);
                PlayLoop();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            if (WEXITSTATUS(status) != 9) break;  // the machine ended before this step
            ++killed;
            int resumedAt = 0;
            ASSERT_NO_FATAL_FAILURE(ContinueToTheClosing(resumedAt));
            EXPECT_GE(resumedAt, GamesBefore);
            if (resumedAt < DayGames) ExpectSameEnd(figures, row);
            else EXPECT_EQ(Book().size(), 1u);
            fileSteps = realSteps;
        }
        fileSteps = realSteps;
        EXPECT_GE(killed, 6);
    }
}

// A signal (the window gone, as the kit reports one) on any screen of play
// keeps the machine as it stands; the next start goes on with it exactly.
TEST_F(KeepTest, AMachineStoppedOnAnyScreenGoesOnWithTheSameDraws) {
    for (int quick : {1, 0}) {
        std::string figures;
        BookRow row;
        ASSERT_NO_FATAL_FAILURE(Straight(quick, figures, row));
        std::set<std::string> screens;
        for (int at : {5, 700, 1300, 2100, 2900, 4100, 5300, 6700, 8000, 9100, 11000, 13000, 15000}) {
            SCOPED_TRACE((quick ? "quick mode, stopped at " : "stopped at ") + std::to_string(at) + " ms");
            Restart();
            std::filesystem::remove_all("data");
            std::filesystem::create_directory("data");
            ASSERT_NO_FATAL_FAILURE(StartMachine(quick));
            KeysForEveryWait();
            // Now and then the pause menu is open when the signal comes.
            if (at % 3 == 0) headless::Tap(KEY_INPUT_SPACE, at - 100);
            headless::CloseWindowAt(at);
            const PlayResult stopped = PlayLoop();
            if (stopped.end != MachineEnd::WindowGone) continue;  // closed before the signal
            ASSERT_FALSE(headless::Frames().empty());
            screens.insert(Story(headless::Frames().back()));
            int resumedAt = 0;
            ASSERT_NO_FATAL_FAILURE(ContinueToTheClosing(resumedAt));
            ExpectSameEnd(figures, row);
        }
        std::string seen;
        for (const std::string& screen : screens) seen += screen + "; ";
        SCOPED_TRACE("screens on show at the signal: " + seen);
        EXPECT_GE(screens.size(), quick ? 1u : 2u);
    }
}

// Each screen of play on which a signal can come, reached on purpose: the
// lamp and the banner of a BIG drawn in the first game, the investment
// prompt of a machine two coins short, the pause menu. The stopped machine,
// continued, ends with the figures of the unbroken one.
TEST_F(KeepTest, AMachineStoppedOnEachScreenOfPlayGoesOnWithTheSameDraws) {
    const struct {
        const char* screen;
        int coins;           // at the start
        bool bigFirst;       // the first game draws a single BIG
        int tapsBeforeStop;  // keys that end waits before the signal
        bool pause;          // SPACE before the signal
    } cases[] = {
        {"lamp", 47, true, 0, false},
        {"banner", 47, true, 1, false},
        {"prompt", 2, false, 0, false},
        {"一時停止中", 47, false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto start = [&] {
            Restart();
            std::filesystem::remove_all("data");
            std::filesystem::create_directory("data");
            ASSERT_NO_FATAL_FAILURE(StartMachine(0));
            hall.session.coins = c.coins;
            hall.session.difference = c.coins - hall.wallet.lendRate;
            KeepMachine();
            if (c.bigFirst) headless::QueueRand({RandFor(SingleBig)});
        };
        ASSERT_NO_FATAL_FAILURE(start());
        KeysForEveryWait();
        ASSERT_EQ(PlayLoop().end, MachineEnd::Closed);
        const std::string figures = Figures();
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 1u);
        const BookRow row = rows[0];

        ASSERT_NO_FATAL_FAILURE(start());
        for (int i = 0; i < c.tapsBeforeStop; ++i) headless::QueueTap(KEY_INPUT_RETURN);
        if (c.pause) headless::Tap(KEY_INPUT_SPACE, 300);
        headless::CloseWindowAt(3000);
        ASSERT_EQ(PlayLoop().end, MachineEnd::WindowGone);
        ASSERT_FALSE(headless::Frames().empty());
        // The screen on show when the signal came: the last one flipped before it.
        std::string shown;
        for (const headless::Frame& frame : headless::Frames())
            if (frame.timeMs < 3000) shown = Story(frame);
        const std::string expected = std::string(c.screen) == "lamp"     ? "status"
                                     : std::string(c.screen) == "banner" ? outcomeTable[SingleBig].bannerTitle
                                                                         : c.screen;
        EXPECT_EQ(shown, expected);
        if (c.bigFirst) {
            EXPECT_EQ(hall.session.bigCount, 1);  // the game of the bonus is whole
        }
        int resumedAt = 0;
        ASSERT_NO_FATAL_FAILURE(ContinueToTheClosing(resumedAt));
        ExpectSameEnd(figures, row);
    }
}

// When the page goes out of sight the machine is kept at the next frame,
// not a second later: a hidden tab may be frozen or discarded at any time.
std::vector<int> keptAt;

TEST_F(KeepTest, APageOutOfSightKeepsTheMachineAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(1));
    // No bonus and no money put in: nothing else keeps it in this time.
    EveryGameMisses();
    hall.session.coins = 100000;
    const FileSteps realSteps = fileSteps;
    keptAt.clear();
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to).find("kept_machine.txt") != std::string::npos) keptAt.push_back(headless::Now());
        return ::rename(from, to);
    };
    headless::HidePageAt(300);
    headless::CloseWindowAt(700);
    EXPECT_EQ(PlayLoop().end, MachineEnd::WindowGone);
    fileSteps = realSteps;
    ASSERT_EQ(hall.session.historyCount, 0);
    ASSERT_EQ(keptAt.size(), 2u);
    EXPECT_GE(keptAt[0], 300);
    EXPECT_LT(keptAt[0], 300 + 20);  // the next frame
    EXPECT_GE(keptAt[1], 700);        // and as the window goes
}

// Until it is continued or settled, the kept machine is the only one: 1 to 4
// and the rates are refused with one line; R settles it as R in play does,
// once, and it is never offered again.
TEST_F(KeepTest, TheEntranceOffersTheKeptMachineUntilItIsSettled) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(0));
    hall.session.coins = 789;
    hall.session.investment = 10;
    hall.session.gamesPlayed = 943;
    KeepMachine();

    Restart();
    headless::QueueTap(KEY_INPUT_1);
    headless::QueueTap(KEY_INPUT_K);
    headless::QueueTap(KEY_INPUT_R);
    for (int i = 0; i < 2; ++i) headless::QueueTap(KEY_INPUT_RETURN);  // reveal and settlement
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(headless::QueuedTapsLeft(), 0);

    std::vector<std::string> keptLines, refusals;
    bool settled = false;
    for (const headless::Frame& frame : headless::Frames()) {
        keptLines.push_back(TextAt(frame, 20, 280));
        refusals.push_back(TextAt(frame, 100, 380));
        settled = settled || Story(frame) == "settle";
    }
    ASSERT_GE(keptLines.size(), 3u);
    EXPECT_EQ(keptLines[0], "打ちかけの台 中央 943ゲーム 789枚 投資10千円 Cで続き Rで精算");
    EXPECT_EQ(refusals[0], "");
    EXPECT_EQ(refusals[1], "打ちかけの台があります：Cで続きを遊ぶかRで精算してください");  // after 1
    EXPECT_EQ(refusals[2], "打ちかけの台があります：Cで続きを遊ぶかRで精算してください");  // after K
    EXPECT_TRUE(settled);
    EXPECT_EQ(keptLines.back(), "");  // the entrance after the settlement
    const std::vector<BookRow> rows = Book();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].games, 943);
    EXPECT_EQ(rows[0].moneyIn, 10);
    EXPECT_EQ(rows[0].coinsAtEnd, 789);
    EXPECT_EQ(rows[0].end, "abandon");
    EXPECT_EQ(hall.wallet.funds, 30 + 789 / 60 - 10);
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));

    // Never again.
    Restart();
    headless::QueueTap(KEY_INPUT_R);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_EQ(Book().size(), 1u);
}

// A kill at any file step of a kept machine's settlement leaves one truth:
// the machine still offered with nothing booked, or settled and booked once.
TEST_F(KeepTest, AKillAtAnyStepOfASettlementLeavesTheMachineOfferedOrBookedOnce) {
    const FileSteps realSteps = fileSteps;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        ASSERT_NO_FATAL_FAILURE(StartMachine(0));
        hall.session.coins = 250;
        hall.session.investment = 2;
        KeepMachine();
        headless::QueueTap(KEY_INPUT_RETURN);
        headless::QueueTap(KEY_INPUT_RETURN);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillAtStep(step);
            AbandonMachine();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const bool killed = WEXITSTATUS(status) == 9;

        // The next start.
        Restart();
        testing::internal::CaptureStderr();
        ASSERT_FALSE(ReadWallet());
        ReadKeptMachine();
        testing::internal::GetCapturedStderr();
        const std::vector<BookRow> rows = Book();
        if (hall.kept.waiting) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(hall.wallet.funds, 30);
            EXPECT_EQ(hall.kept.coins, 250);
        } else {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].fundsAfter, hall.wallet.funds);
            EXPECT_EQ(hall.wallet.funds, 30 + 250 / 60 - 2);
        }
        EXPECT_FALSE(std::filesystem::exists("data/money.txt.pending"));
        if (!killed) {
            EXPECT_FALSE(hall.kept.waiting);
            EXPECT_GT(step, 8);
            break;
        }
    }
    fileSteps = realSteps;
}

// A kept file that is no save of ours costs a line on the terminal and one
// on the entrance, goes aside as .bak, and the hall plays on.
TEST_F(KeepTest, ABrokenKeptFileIsSetAsideAndTold) {
    WriteBytes("data/kept_machine.txt", "Zelvane kept machine 1\r\nlength 99999 crc32 00000000\r\ntype 1\r\n");
    // C finds nothing to go on with: the key is not even read.
    headless::Tap(KEY_INPUT_C, 100);
    headless::Tap(KEY_INPUT_ESCAPE, 1000);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("zelvane: data/kept_machine.txt is cut short: it is moved aside as "
                        "data/kept_machine.txt.bak and play goes on"),
              std::string::npos)
        << told;
    EXPECT_TRUE(std::filesystem::exists("data/kept_machine.txt.bak"));
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    ASSERT_FALSE(headless::Frames().empty());
    EXPECT_NE(headless::FindText(headless::Frames().front(), "読めない打ちかけの台を.bakに移しました：詳細はzelvane.log"),
              nullptr);
    EXPECT_EQ(TextAt(headless::Frames().front(), 20, 280), "");
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(Book().size(), 0u);
}

}  // namespace
