// The hall floor in the game, driven through the headless kit with scripted
// keys: H opens it, ENTER sits at a free machine and refuses a taken one, R
// leaves without the reveal and comes back to the floor, the closing shows
// every setting and ENTER begins the next day; a machine of the floor plays
// the floor's own draws, and a kill in the middle goes on with the same day.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../play/play_fixture.h"
#include "analysis/floor.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "hall/hall.h"
#include "record/record.h"

namespace {

struct FloorGameTest : HallFixture {
    FloorGameTest() { dataFolder = true; }

    // Frames that show the floor (its table's heading).
    static int FloorFrames() {
        int count = 0;
        for (const headless::Frame& frame : headless::Frames()) count += TextAt(frame, 278, 24) == "ハマリ";
        return count;
    }
    static bool AnyFrameShows(const std::string& text) {
        for (const headless::Frame& frame : headless::Frames())
            if (headless::FindText(frame, text) != nullptr) return true;
        return false;
    }
    static std::vector<BookRow> Book() {
        bool found = false;
        return ReadBook("data/book.csv", found);
    }
    // The player's games of a floor machine as the floor's draws give them,
    // from the day's first game: bonuses and net coins.
    struct Replay {
        int big = 0, reg = 0, net = 0;
    };
    static Replay ReplayOf(int machine, int games) {
        const FloorState& floor = hall.floor.state;
        const DayTable& table = hall.floor.model->TableOf(floor.counters[machine].type, floor.settings[machine]);
        Replay replay;
        for (int g = 0; g < games; ++g) {
            const DayEntry entry = table.entry[FloorDraw(floor, machine, g)];
            replay.big += BigsOfEntry(entry);
            replay.reg += RegsOfEntry(entry);
            replay.net += NetOfEntry(entry);
        }
        return replay;
    }
    // Sits at machine 1 at the opening (nobody sits before the first game).
    void SitAtTheFirstMachine() {
        hall.quickMode = 1;
        headless::QueueTap(KEY_INPUT_H);
        headless::QueueTap(KEY_INPUT_RETURN);
        RunEntrance();
        ASSERT_TRUE(hall.floor.playing);
        ASSERT_EQ(hall.floor.state.seat, 0);
    }
    // R after `ms` of play, the headline and the settlement, then the floor
    // and the entrance left with ESC.
    static void LeaveAfter(int ms) {
        const int at = headless::Now() + ms;
        headless::Tap(KEY_INPUT_R, at);
        headless::Tap(KEY_INPUT_RETURN, at + 500);
        headless::Tap(KEY_INPUT_RETURN, at + 1000);
        headless::Tap(KEY_INPUT_ESCAPE, at + 1500);
        headless::Tap(KEY_INPUT_ESCAPE, at + 2000);
    }
    // The book's one row against the floor's counter and draws.
    static void ExpectTheFloorsDraws(const BookRow& row) {
        EXPECT_EQ(row.floorMachine, "1");
        EXPECT_EQ(row.hallDay, std::to_string(hall.floor.state.day));
        EXPECT_EQ(row.dayKind, DayKindName(hall.floor.state.kind));
        EXPECT_EQ(row.setting, hall.floor.state.settings[0] + 1);
        const MachineCounter& c = hall.floor.state.counters[0];
        EXPECT_EQ(row.games, c.games);
        EXPECT_EQ(row.big, c.big);
        EXPECT_EQ(row.reg, c.reg);
        const Replay replay = ReplayOf(0, row.games);
        EXPECT_EQ(row.big, replay.big);
        EXPECT_EQ(row.reg, replay.reg);
        EXPECT_EQ(row.coinsAtEnd, row.moneyIn * row.lendRate + replay.net);
    }
};

TEST_F(FloorGameTest, HOpensTheFloorEscGoesBackAndTheFloorIsKept) {
    headless::QueueTap(KEY_INPUT_H);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(FloorFrames(), 1);
    EXPECT_TRUE(AnyFrameShows("Hキーでホールの台を選ぶ"));
    ASSERT_TRUE(hall.floor.ready);
    EXPECT_EQ(hall.floor.state.machineCount, 20);
    const FloorStateRead read = ReadFloorStateFile("data", *hall.floor.model);
    ASSERT_EQ(read.state, FloorStateState::Read);
    EXPECT_EQ(FloorStateBytes(*read.floor), FloorStateBytes(hall.floor.state));
    EXPECT_TRUE(std::filesystem::exists("data/floor.txt"));
}

// TAB adds the chance of 5 or 6 to every row and the six settings of the
// machine at the cursor, which add up to 100 %; F1 lists the floor's keys.
TEST_F(FloorGameTest, TabShowsTheChancesAndF1TheKeys) {
    for (int key : {KEY_INPUT_H, KEY_INPUT_A, KEY_INPUT_TAB, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE,
                    KEY_INPUT_ESCAPE})
        headless::QueueTap(key);
    RunEntrance();
    const std::vector<headless::Frame>& frames = headless::Frames();
    int withChances = 0;
    for (const headless::Frame& frame : frames) {
        if (TextAt(frame, 438, 24) != "5-6") continue;
        withChances += 1;
        int sum = 0;
        for (int s = 0; s < SettingCount; ++s) {
            const std::string text = TextAt(frame, 478 + (s % 3) * 54, 416 + (s / 3) * 20);
            ASSERT_EQ(text.substr(0, 2), std::to_string(s + 1) + ":") << text;
            sum += std::stoi(text.substr(2));
        }
        EXPECT_NEAR(sum, 100, 3);
    }
    EXPECT_EQ(withChances, 2) << "after TAB, and again after the key help";
    EXPECT_TRUE(AnyFrameShows("台番号を入れてENTERでその台へ"));
    EXPECT_TRUE(hall.floor.chances);
}

// E shows each machine's worth with the option to stop from its counter (as
// StopWorth gives it under the day's mix and clock) in place of the
// chances; TAB brings the chances back in its place.
TEST_F(FloorGameTest, EShowsEachMachinesWorthWithTheOptionToStop) {
    for (int key : {KEY_INPUT_H, KEY_INPUT_A, KEY_INPUT_E, KEY_INPUT_TAB, KEY_INPUT_ESCAPE, KEY_INPUT_ESCAPE})
        headless::QueueTap(key);
    RunEntrance();
    ASSERT_TRUE(hall.floor.stops);
    int withWorth = 0, withChances = 0;
    const FloorState& floor = hall.floor.state;
    for (const headless::Frame& frame : headless::Frames()) {
        withChances += TextAt(frame, 438, 24) == "5-6";
        if (TextAt(frame, 438, 24) != "価値") continue;
        withWorth += 1;
        for (int row = 0; row < 5; ++row) {
            const MachineCounter& c = floor.counters[row];
            SettingEstimate estimate;
            estimate.chance = CounterSettingChances(*hall.floor.model, c.type, floor.kind, c.games, c.big, c.reg);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%+4.0f", StopWorth((*hall.floor.stops)[c.type - 1], estimate, floor.clock).worth);
            EXPECT_EQ(TextAt(frame, 438, 44 + 20 * row), expected) << row;
        }
    }
    EXPECT_EQ(withWorth, 1);
    EXPECT_EQ(withChances, 1);
    EXPECT_EQ(hall.floor.chances, 1);
}

// A click or a tap on a row takes the cursor there; one beside the table
// (the panel of the machine at the cursor) is no row.
TEST_F(FloorGameTest, APressOnARowTakesTheCursorThere) {
    headless::Tap(KEY_INPUT_H, 100);
    headless::PressAt(100, 44 + 3 * 20 + 5);  // the fourth row
    headless::MouseButton(600);
    headless::Tap(KEY_INPUT_ESCAPE, 1100);
    headless::Tap(KEY_INPUT_ESCAPE, 1600);
    RunEntrance();
    std::vector<std::string> panels;
    for (const headless::Frame& frame : headless::Frames()) {
        const std::string panel = TextAt(frame, 478, 24);
        if (!panel.empty() && (panels.empty() || panels.back() != panel)) panels.push_back(panel);
    }
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].rfind("1番台", 0), 0u) << panels[0];
    EXPECT_EQ(panels[1].rfind("4番台", 0), 0u) << panels[1];
    FloorView view;
    view.floor = &hall.floor.state;
    view.cursor = 25;  // the second page: machines 21 to 40 of a larger floor
    EXPECT_EQ(FloorRowAt(view, 500, 100), -1) << "the panel";
    EXPECT_EQ(FloorRowAt(view, 100, 20), -1) << "the heading";
    EXPECT_EQ(FloorRowAt(view, 100, 44 + 3 * 20 + 5), -1) << "no machine 24 on a floor of 20";
    view.cursor = 3;
    EXPECT_EQ(FloorRowAt(view, 0, 42), 0);
    EXPECT_EQ(FloorRowAt(view, 100, 44 + 19 * 20 + 5), 19);
}

TEST_F(FloorGameTest, ADamagedFloorIsToldOnTheFloorAndANewDayBegins) {
    WriteBytes("data/floor_state.txt", "Zelvane floor 1\r\nlength 3 crc32 00000000\r\nbad");
    for (int key : {KEY_INPUT_H, KEY_INPUT_ESCAPE, KEY_INPUT_ESCAPE}) headless::QueueTap(key);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("floor_state.txt.bak"), std::string::npos) << told;
    EXPECT_TRUE(AnyFrameShows("壊れたホールのファイルを.bakに移し、新しい日にしました"));
    EXPECT_EQ(hall.floor.state.day, 1);
    EXPECT_TRUE(std::filesystem::exists("data/floor_state.txt.bak"));
}

TEST_F(FloorGameTest, RLeavesWithoutTheRevealBooksTheFloorsDrawsAndReturnsToTheFloor) {
    ASSERT_NO_FATAL_FAILURE(SitAtTheFirstMachine());
    EXPECT_EQ(hall.session.setting, hall.floor.state.settings[0]);
    LeaveAfter(3000);
    PlayMachines();
    EXPECT_EQ(hall.quitRequested, 1);
    const std::vector<std::string> stories = Stories();
    EXPECT_NE(std::find(stories.begin(), stories.end(), "今の台を捨てます"), stories.end());
    EXPECT_FALSE(AnyFrameShows("設定は" + std::to_string(hall.floor.state.settings[0] + 1) + "でした"));
    EXPECT_EQ(FloorFrames(), 2) << "the floor before and after the machine";
    EXPECT_FALSE(hall.floor.playing);
    EXPECT_EQ(hall.floor.state.seat, FreeSeat);
    EXPECT_FALSE(std::filesystem::exists("data/kept_machine.txt"));
    const std::vector<BookRow> rows = Book();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0].games, 100);
    ExpectTheFloorsDraws(rows[0]);
    // The choice as it was weighed when the player sat down, beside the best then.
    ASSERT_GE(hall.floor.choiceCount, 1);
    char worth[32], best[32];
    std::snprintf(worth, sizeof worth, "%.4f", hall.floor.choices[0].worth);
    std::snprintf(best, sizeof best, "%.4f", hall.floor.choices[0].bestWorth);
    EXPECT_EQ(rows[0].choiceWorth, worth);
    EXPECT_EQ(rows[0].bestWorth, best);
    EXPECT_GE(std::stod(rows[0].bestWorth), std::stod(rows[0].choiceWorth));
    EXPECT_EQ(hall.floor.state.clock, rows[0].games);
}

// At the closing, once: the choice's worth when made, the best the floor
// offered then, and what came of it (the booked machine's own net coins).
TEST_F(FloorGameTest, TheClosingScoresTheDaysChoiceApartFromItsLuck) {
    ASSERT_NO_FATAL_FAILURE(SitAtTheFirstMachine());
    const FloorChoice chosen = hall.floor.choices[0];
    EXPECT_EQ(hall.floor.choiceCount, 1);
    EXPECT_GE(chosen.bestWorth, chosen.worth);
    const int at = headless::Now() + 2000;
    headless::Tap(KEY_INPUT_R, at);
    headless::Tap(KEY_INPUT_RETURN, at + 500);
    headless::Tap(KEY_INPUT_RETURN, at + 1000);
    headless::Tap(KEY_INPUT_D, at + 1500);       // the day runs to the closing
    headless::Tap(KEY_INPUT_RETURN, at + 2000);  // the score
    headless::Tap(KEY_INPUT_ESCAPE, at + 2500);
    headless::Tap(KEY_INPUT_ESCAPE, at + 3000);
    PlayMachines();
    const std::vector<BookRow> rows = Book();
    ASSERT_EQ(rows.size(), 1u);
    const int net = rows[0].coinsAtEnd - rows[0].moneyIn * rows[0].lendRate;
    char came[32], worth[32];
    std::snprintf(came, sizeof came, "%+.2f", double(net) / rows[0].games);
    std::snprintf(worth, sizeof worth, "%+.2f", chosen.worth);
    int scores = 0;
    for (const headless::Frame& frame : headless::Frames()) {
        if (headless::FindText(frame, "本日の台選び：1ゲームあたりの期待差枚(座った時の台データから)") == nullptr) continue;
        scores += 1;
        EXPECT_EQ(TextAt(frame, 40, 106), "  1");
        EXPECT_EQ(TextAt(frame, 100, 106), worth);
        EXPECT_EQ(TextAt(frame, 380, 106), came);
        EXPECT_EQ(TextAt(frame, 500, 106), std::to_string(rows[0].games));
    }
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(hall.quitRequested, 1);
}

TEST_F(FloorGameTest, ATakenMachineIsRefusedTheClosingShowsEverySettingAndEnterBeginsTheNextDay) {
    headless::QueueTap(KEY_INPUT_H);
    headless::QueueTap(KEY_INPUT_A);  // arrive at noon: patrons sit by then
    headless::QueueTap(KEY_INPUT_ESCAPE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    ASSERT_EQ(hall.floor.state.clock, 4000);
    int taken = -1;
    for (int m = 0; m < hall.floor.state.machineCount && taken < 0; ++m)
        if (hall.floor.state.counters[m].occupant >= 0) taken = m;
    ASSERT_GE(taken, 0);
    hall.quitRequested = 0;
    headless::QueueTap(KEY_INPUT_H);
    for (char digit : std::to_string(taken + 1)) headless::QueueTap(digit == '0' ? KEY_INPUT_0 : KEY_INPUT_1 + digit - '1');
    headless::QueueTap(KEY_INPUT_RETURN);  // the cursor goes to it
    headless::QueueTap(KEY_INPUT_RETURN);  // refused
    headless::QueueTap(KEY_INPUT_D);       // the day runs to the closing
    const auto settings = hall.floor.state.settings;
    headless::QueueTap(KEY_INPUT_RETURN);  // the next day
    headless::QueueTap(KEY_INPUT_ESCAPE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_FALSE(hall.floor.playing);
    EXPECT_TRUE(AnyFrameShows("その台は他のお客さんが遊んでいます"));
    // The closing: every machine's setting in the last column, said nowhere before.
    int closings = 0;
    for (const headless::Frame& frame : headless::Frames()) {
        const bool closing = TextAt(frame, 438, 24) == "設定";
        if (!closing) continue;
        closings += 1;
        for (int m = 0; m < FloorRowsOnScreen; ++m)
            EXPECT_EQ(TextAt(frame, 446, 44 + 20 * m), std::to_string(settings[m] + 1)) << m;
    }
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(hall.floor.state.day, 2);
    EXPECT_EQ(hall.floor.state.clock, 0);
    // Yesterday is the day just closed.
    int yesterday = 0;
    for (int m = 0; m < hall.floor.state.machineCount; ++m) yesterday += hall.floor.state.counters[m].past[0].games;
    EXPECT_GT(yesterday, 0);
}

// Killed at a step of a keep in the middle of play, and continued with C at
// the next start: the same day, draw for draw.
TEST_F(FloorGameTest, AFloorMachineKilledAtAKeepGoesOnWithTheSameDay) {
    int killed = 0;
    const FileSteps realSteps = fileSteps;
    for (int step : {7, 12, 20, 33}) {
        SCOPED_TRACE("killed at file step " + std::to_string(step));
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        ASSERT_NO_FATAL_FAILURE(SitAtTheFirstMachine());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillAtStep(step);
            headless::CloseWindowAt(headless::Now() + 20000);
            PlayMachines();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) != 9) continue;
        killed += 1;
        Restart();
        headless::SeedRand(99);  // other draws than the floor's, were they used
        hall.quickMode = 1;
        headless::QueueTap(KEY_INPUT_C);
        testing::internal::CaptureStderr();
        RunEntrance();
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(hall.floor.playing) << told;
        ASSERT_EQ(hall.floor.state.seat, 0);
        EXPECT_EQ(hall.floor.state.counters[0].games, hall.session.gamesPlayed);
        LeaveAfter(2000);
        PlayMachines();
        const std::vector<BookRow> rows = Book();
        ASSERT_EQ(rows.size(), 1u);
        ExpectTheFloorsDraws(rows[0]);
    }
    fileSteps = realSteps;
    EXPECT_GE(killed, 3);
}

}  // namespace
