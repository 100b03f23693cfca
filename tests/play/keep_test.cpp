// The machine in play is kept as it is played: a run killed or stopped by a
// signal anywhere goes on, from the entrance's C, with the very draws and
// figures an unbroken run has; R there settles it once; a settled machine is
// never offered again, whatever step of its settlement a kill cut short.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "entrance/entrance.h"
#include "files/file_io.h"
#include "files/files.h"
#include "hall/hall.h"
#include "play_fixture.h"
#include "record/record.h"
#include "text/text.h"

namespace {

constexpr uint32_t Seed = 20261216;
constexpr int GamesBefore = 7500;  // the hall closes after exactly 500 more games

// The wallet file as it stands on disk.
Wallet SavedWallet() { return ReadWalletFile("data", nullptr).wallet; }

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
    // The next start, at whose entrance R settles the kept machine (its
    // reveal and settlement) and ESC leaves; what it said on stderr.
    std::string SettleAtTheNextStart() {
        Restart();
        headless::QueueTap(KEY_INPUT_R);
        for (int i = 0; i < 2; ++i) headless::QueueTap(KEY_INPUT_RETURN);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        testing::internal::CaptureStderr();
        RunEntrance();
        return testing::internal::GetCapturedStderr();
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

// Keeps come at each new record of the history at once (a bonus's) and
// otherwise once a second of play: not every game, not every ten seconds.
struct Keep {
    int atMs;
    size_t records;  // the history's numbers in the kept bytes
};
std::vector<Keep> keeps;

TEST_F(KeepTest, AMachineIsKeptAtEachRecordAndOnceASecond) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(1));
    hall.session.coins = 100000;
    headless::QueueRand({RandFor(SingleBig)});  // the first game draws a BIG
    KeysForEveryWait();
    const FileSteps realSteps = fileSteps;
    keeps.clear();
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to).find("kept_machine.txt") != std::string::npos) {
            const std::string bytes = ReadBytes(from);
            const size_t at = bytes.find("\r\nhistory");
            const std::string line = bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
            keeps.push_back({headless::Now(), static_cast<size_t>(std::count(line.begin(), line.end(), ' '))});
        }
        return ::rename(from, to);
    };
    headless::CloseWindowAt(4500);
    EXPECT_EQ(PlayLoop().end, MachineEnd::WindowGone);
    fileSteps = realSteps;
    ASSERT_GE(hall.session.historyCount, 1);
    ASSERT_FALSE(keeps.empty());
    // The BIG's record, kept in the frame that drew it.
    EXPECT_GE(keeps.front().records, 2u);
    EXPECT_LT(keeps.front().atMs, 100);
    // Then once a second: about four keeps for the rest, far fewer than games.
    EXPECT_GE(keeps.size(), 4u);
    EXPECT_LE(keeps.size(), 8u);
    EXPECT_GT(hall.session.gamesPlayed - GamesBefore, 20);
    for (size_t i = 1; i < keeps.size(); ++i) EXPECT_LE(keeps[i].atMs - keeps[i - 1].atMs, 1000 + 40) << i;
}

// Once a machine is settled nothing keeps it again: a signal or a closed
// window at the entrance, or any later keep, leaves no kept file.
TEST_F(KeepTest, NothingKeepsASettledMachine) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(0));
    headless::QueueTap(KEY_INPUT_RETURN);
    headless::QueueTap(KEY_INPUT_RETURN);
    testing::internal::CaptureStderr();
    AbandonMachine();
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    KeepMachine();
    KeepMachineWhenDue();
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    // The entrance after it, ended by a closed window.
    Restart();
    headless::CloseWindowAt(300);
    RunEntrance();
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    EXPECT_EQ(Book().size(), 1u);
}

// A machine is kept as it is installed, before its first game: a kill then
// cannot draw its setting again.
TEST_F(KeepTest, AMachineIsKeptAsItIsInstalled) {
    hall.wallet = DefaultWallet();
    hall.session.machineType = Couple;
    testing::internal::CaptureStderr();
    InstallMachine();
    testing::internal::GetCapturedStderr();
    const KeptRead read = ReadKeptMachineFile("data");
    ASSERT_EQ(read.state, KeptState::Read) << read.problem;
    EXPECT_EQ(read.kept.session.machineType, Couple);
    EXPECT_EQ(read.kept.session.setting, hall.session.setting);
    EXPECT_EQ(read.kept.session.gamesPlayed, 0);
    EXPECT_EQ(read.kept.wallet.days, hall.wallet.days);
    EXPECT_NE(MachineIdentityText(read.kept.identity), "");
    EXPECT_EQ(MachineIdentityText(read.kept.identity), MachineIdentityText(hall.kept.identity));
}

// C brings back the kept machine with its own type's lamp and sound, as
// its installation had them.
TEST_F(KeepTest, AKeptMachineGoesOnWithItsTypesLampAndSound) {
    ClearDrawScreen();
    DrawBox(0, 0, 20, 20, GetColor(255, 200, 0), 1);
    ASSERT_TRUE(headless::SavePng("data/lamp3.png"));
    ASSERT_TRUE(headless::SavePng("data/nasi3.png"));
    WriteSilentWav("data/oto.wav", 100);
    ASSERT_NO_FATAL_FAILURE(StartMachine(0));
    hall.session.machineType = Couple;
    KeepMachine();
    Restart();
    hall.lampOnImage = hall.lampOffImage = hall.noticeSound = -1;  // none loaded yet in this run
    headless::QueueTap(KEY_INPUT_C);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(hall.kept.playing);
    EXPECT_EQ(hall.session.machineType, Couple);
    EXPECT_EQ(told.find("cannot load"), std::string::npos) << told;
    EXPECT_NE(hall.lampOnImage, -1);
    EXPECT_NE(hall.lampOffImage, -1);
    EXPECT_NE(hall.noticeSound, -1);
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

// What the disk does to the settlement's file work, under the kills: nothing,
// a full disk (no new file, no append), a full disk with room left in the
// book's last page (no new file), or a read-only folder with a writable book.
enum class Disk { Whole, Full, RoomInTheBook, ReadOnly };
inline Disk disk = Disk::Whole;
inline FileSteps killSteps;

void PlantDisk(Disk kind) {
    disk = kind;
    killSteps = fileSteps;
    if (kind == Disk::Whole) return;
    fileSteps.createNew = [](const char* path, mode_t mode) {
        DieAt(-1, nullptr, 0);
        (void)path;
        (void)mode;
        errno = disk == Disk::ReadOnly ? EACCES : ENOSPC;
        return -1;
    };
    fileSteps.write = [](int fd, const void* data, size_t size) -> ssize_t {
        if (disk != Disk::Full) return killSteps.write(fd, data, size);
        DieAt(-1, nullptr, 0);
        errno = ENOSPC;
        return -1;
    };
    fileSteps.rename = [](const char* from, const char* to) {
        if (disk != Disk::ReadOnly) return killSteps.rename(from, to);
        DieAt(-1, nullptr, 0);
        errno = EACCES;
        return -1;
    };
}

// A kill at any file step of a kept machine's settlement leaves one truth:
// the machine still offered with nothing booked, or settled and booked once
// with its wallet; on a full disk or a read-only folder nothing is booked,
// the machine stays offered, and once the disk is whole again R books it once.
TEST_F(KeepTest, AKillAtAnyStepOfASettlementLeavesTheMachineOfferedOrBookedOnce) {
    const FileSteps realSteps = fileSteps;
    for (Disk kind : {Disk::Whole, Disk::Full, Disk::RoomInTheBook, Disk::ReadOnly}) {
        for (int step = 1;; ++step) {
            SCOPED_TRACE("disk " + std::to_string(static_cast<int>(kind)) + ", killed at step " + std::to_string(step));
            Restart();
            std::filesystem::remove_all("data");
            std::filesystem::create_directory("data");
            ASSERT_NO_FATAL_FAILURE(StartMachine(0));
            hall.session.coins = 250;
            hall.session.investment = 2;
            KeepMachine();
            // A book with a row already, so that a row has a page to go to.
            BookRow earlier;
            earlier.time = "2026-12-16T09:00:00";
            earlier.machineType = 1;
            earlier.typeName = "Center";
            earlier.fundsAfter = 30;
            earlier.end = "abandon";
            ASSERT_TRUE(WriteBookRow("data/book.csv", earlier).written);
            headless::QueueTap(KEY_INPUT_RETURN);
            headless::QueueTap(KEY_INPUT_RETURN);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillAtStep(step);
                PlantDisk(kind);
                testing::internal::CaptureStderr();
                AbandonMachine();
                _exit(hall.kept.notSettled ? 3 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const bool killed = WEXITSTATUS(status) == 9;
            if (!killed) {
                EXPECT_EQ(WEXITSTATUS(status), kind == Disk::Whole ? 0 : 3);
            }

            // The next start.
            Restart();
            testing::internal::CaptureStderr();
            ASSERT_FALSE(ReadWallet());
            ReadKeptMachine();
            testing::internal::GetCapturedStderr();
            const std::vector<BookRow> rows = Book();
            if (hall.kept.waiting) {
                EXPECT_EQ(rows.size(), 1u);
                EXPECT_EQ(hall.wallet.funds, 30);
                EXPECT_EQ(hall.kept.coins, 250);
            } else {
                ASSERT_EQ(rows.size(), 2u);
                EXPECT_EQ(rows[1].fundsAfter, hall.wallet.funds);
                EXPECT_EQ(hall.wallet.funds, 30 + 250 / 60 - 2);
            }
            EXPECT_FALSE(std::filesystem::exists("data/money.txt.pending"));
            if (killed) continue;
            if (kind == Disk::Whole) {
                EXPECT_FALSE(hall.kept.waiting);
                EXPECT_GT(step, 8);
                break;
            }
            // Nothing of it was saved: offered, and R books it once now.
            ASSERT_TRUE(hall.kept.waiting);
            SettleAtTheNextStart();
            ASSERT_EQ(Book().size(), 2u);
            EXPECT_EQ(Book()[1].fundsAfter, 30 + 250 / 60 - 2);
            EXPECT_EQ(SavedWallet().funds, 30 + 250 / 60 - 2);
            EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
            break;
        }
    }
    fileSteps = realSteps;
}

// The wallet edited (or imported) between a kill and the next start is the
// one a kept machine is taken up with: C plays on over its funds, R settles
// against them, and the book's chain holds. The machine keeps its own coins,
// money put in and rates.
TEST_F(KeepTest, AKeptMachineIsTakenUpWithTheWalletAsItStandsToday) {
    for (const int key : {KEY_INPUT_C, KEY_INPUT_R}) {
        SCOPED_TRACE(key == KEY_INPUT_C ? "C" : "R");
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        ASSERT_NO_FATAL_FAILURE(StartMachine(0));
        hall.session.coins = 250;
        hall.session.investment = 2;
        KeepMachine();
        // Killed; the player sets the funds to 500 and books a row for it,
        // and changes the rates the machine was played at.
        Wallet edited = hall.wallet;
        edited.funds = 500;
        edited.lendRate = 25;
        edited.exchangeRate = 50;
        ASSERT_FALSE(WriteWalletFile("data", edited, nullptr).notSaved);
        BookRow row;
        row.time = "2026-12-16T09:00:00";
        row.machineType = 1;
        row.typeName = "Center";
        row.fundsAfter = 500;
        row.end = "abandon";
        ASSERT_TRUE(WriteBookRow("data/book.csv", row).written);

        Restart();
        headless::QueueTap(key);
        if (key == KEY_INPUT_R) {
            for (int i = 0; i < 2; ++i) headless::QueueTap(KEY_INPUT_RETURN);
            headless::QueueTap(KEY_INPUT_ESCAPE);
        }
        testing::internal::CaptureStderr();
        RunEntrance();
        testing::internal::GetCapturedStderr();
        if (key == KEY_INPUT_C) {
            ASSERT_TRUE(hall.kept.playing);
            EXPECT_EQ(hall.wallet.funds, 500);
            EXPECT_EQ(hall.wallet.lendRate, 47);
            EXPECT_EQ(hall.wallet.exchangeRate, 60);
            EXPECT_EQ(hall.session.coins, 250);
            EXPECT_EQ(hall.session.investment, 2);
            continue;
        }
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].fundsAfter, 500 + 250 / 60 - 2);
        EXPECT_EQ(rows[1].exchangeRate, 60);
        EXPECT_EQ(SavedWallet().funds, 500 + 250 / 60 - 2);
    }
}

// A settled machine whose kept file cannot be removed is not offered again
// in the run, and the next start sets the file aside: the book holds it.
TEST_F(KeepTest, AKeptFileThatCannotBeRemovedIsNeverOfferedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(0));
    NameMachine();
    KeepMachine();
    const FileSteps realSteps = fileSteps;
    fileSteps.remove = [](const char* path) {
        if (std::string(path).find("kept_machine.txt") != std::string::npos) {
            errno = EACCES;
            return -1;
        }
        return ::unlink(path);
    };
    headless::QueueTap(KEY_INPUT_RETURN);
    headless::QueueTap(KEY_INPUT_RETURN);
    testing::internal::CaptureStderr();
    AbandonMachine();
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("data/kept_machine.txt cannot be removed"), std::string::npos) << told;
    EXPECT_TRUE(hall.kept.notRemoved);
    ASSERT_TRUE(std::filesystem::exists("data/kept_machine.txt"));
    ASSERT_EQ(Book().size(), 1u);
    // The same run's entrance offers nothing.
    ReadKeptMachine();
    EXPECT_FALSE(hall.kept.waiting);
    fileSteps = realSteps;

    // The next start: set aside with one line, never offered.
    Restart();
    testing::internal::CaptureStderr();
    ASSERT_FALSE(ReadWallet());
    ReadKeptMachine();
    told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(hall.kept.waiting);
    EXPECT_NE(told.find("is a machine the book already holds as settled"), std::string::npos) << told;
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    EXPECT_EQ(Book().size(), 1u);
}

// A settled machine is never offered again, whatever brings its kept file
// back (an old copy put in place, an import, a removal that failed): the
// book holds its identity, and the file is set aside with one line.
TEST_F(KeepTest, AKeptFileOfABookedMachineIsSetAsideNotOffered) {
    ASSERT_NO_FATAL_FAILURE(StartMachine(0));
    NameMachine();
    hall.session.coins = 250;
    hall.session.investment = 2;
    KeepMachine();
    const std::string old = ReadBytes("data/kept_machine.txt");
    ASSERT_NE(MachineIdentityText(hall.kept.identity), "");

    SettleAtTheNextStart();
    ASSERT_EQ(Book().size(), 1u);
    const int funds = SavedWallet().funds;

    WriteBytes("data/kept_machine.txt", old);
    const std::string told = SettleAtTheNextStart();
    EXPECT_EQ(Book().size(), 1u);
    EXPECT_EQ(SavedWallet().funds, funds);
    EXPECT_NE(told.find("data/kept_machine.txt is a machine the book already holds as settled: it is moved aside as "
                        "data/kept_machine.txt.bak"),
              std::string::npos)
        << told;
    EXPECT_EQ(ReadBytes("data/kept_machine.txt.bak"), old);
    ASSERT_FALSE(headless::Frames().empty());
    EXPECT_EQ(TextAt(headless::Frames().front(), 20, 280), "");
}

// The entrance's line of a kept machine counts its games in the words of
// the run: "1 game", "2 games".
TEST_F(KeepTest, TheKeptLineCountsItsGamesInTheRunsLanguage) {
    std::string problem;
    ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) << problem;
    for (const int games : {1, 2}) {
        SCOPED_TRACE(games);
        ASSERT_NO_FATAL_FAILURE(StartMachine(0));
        hall.session.gamesPlayed = games;
        KeepMachine();
        Restart();
        SetLanguage(Language::English);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();
        SetLanguage(Language::Japanese);
        ASSERT_FALSE(headless::Frames().empty());
        EXPECT_EQ(TextAt(headless::Frames().front(), 20, 280),
                  "Kept: Center, " + std::to_string(games) + (games == 1 ? " game" : " games") +
                      ", 47 coins, 1k yen in. C: go on, R: settle");
    }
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
