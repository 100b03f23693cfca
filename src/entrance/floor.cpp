// The hall floor: the player reads the counters, chooses when to arrive,
// sits down at a free machine, lets the day run, and at the closing sees
// every machine's setting before the next day begins.
//
// [SECTION] the keys, as a table
// [SECTION] what the keys do
// [SECTION] sitting down
// [SECTION] the key loop
#include <span>
#include <string>
#include <vector>

#include "analysis/floor.h"
#include "core/hall_state.h"
#include "core/saturate.h"
#include "display/display.h"
#include "entrance/entrance.h"
#include "entrance/entrance_local.h"
#include "kit/kit.h"
#include "record/record.h"
#include "text/text.h"

namespace {

// [SECTION] the keys, as a table

enum class FloorAction { Up, Down, PageUp, PageDown, Digit, Erase, Enter, Arrive, RunDay, Chances, Worth, Help, Back };

// One row per physical key. Several codes may share an action, as the number row and the numpad
// do, and RunFloor switches on the action alone, so another key for an existing action needs only
// a row in Keys.
struct FloorKey {
    int code;
    FloorAction action;
    // The value 0 to 9 that RunFloor appends to the typed number; rows of other actions hold 0
    // here, and it is not read for them.
    int digit;            // Digit
    const char* keyName;  // as the key help prints it
    const char* help;     // what it does, for the key help
};

// One text shared by all twenty digit rows, so that FloorKeyHelp folds them into a single line.
constexpr const char* DigitHelp = TrLater("台番号を入れてENTERでその台へ");
constexpr const char* PageHelp = TrLater("前後のページへ");

// Tested in this order; the first key down wins.
constexpr FloorKey Keys[] = {
    {KEY_INPUT_UP, FloorAction::Up, 0, "↑", TrLater("上の台へ")},
    {KEY_INPUT_DOWN, FloorAction::Down, 0, "↓", TrLater("下の台へ")},
    {KEY_INPUT_PGUP, FloorAction::PageUp, 0, "PGUP, ←", PageHelp},
    {KEY_INPUT_LEFT, FloorAction::PageUp, 0, "PGUP, ←", PageHelp},
    {KEY_INPUT_PGDN, FloorAction::PageDown, 0, "PGDN, →", PageHelp},
    {KEY_INPUT_RIGHT, FloorAction::PageDown, 0, "PGDN, →", PageHelp},
    {KEY_INPUT_1, FloorAction::Digit, 1, "0-9", DigitHelp},
    {KEY_INPUT_2, FloorAction::Digit, 2, "0-9", DigitHelp},
    {KEY_INPUT_3, FloorAction::Digit, 3, "0-9", DigitHelp},
    {KEY_INPUT_4, FloorAction::Digit, 4, "0-9", DigitHelp},
    {KEY_INPUT_5, FloorAction::Digit, 5, "0-9", DigitHelp},
    {KEY_INPUT_6, FloorAction::Digit, 6, "0-9", DigitHelp},
    {KEY_INPUT_7, FloorAction::Digit, 7, "0-9", DigitHelp},
    {KEY_INPUT_8, FloorAction::Digit, 8, "0-9", DigitHelp},
    {KEY_INPUT_9, FloorAction::Digit, 9, "0-9", DigitHelp},
    {KEY_INPUT_0, FloorAction::Digit, 0, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD1, FloorAction::Digit, 1, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD2, FloorAction::Digit, 2, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD3, FloorAction::Digit, 3, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD4, FloorAction::Digit, 4, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD5, FloorAction::Digit, 5, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD6, FloorAction::Digit, 6, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD7, FloorAction::Digit, 7, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD8, FloorAction::Digit, 8, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD9, FloorAction::Digit, 9, "0-9", DigitHelp},
    {KEY_INPUT_NUMPAD0, FloorAction::Digit, 0, "0-9", DigitHelp},
    {KEY_INPUT_BACK, FloorAction::Erase, 0, "BS", TrLater("入れた数字を消す")},
    {KEY_INPUT_RETURN, FloorAction::Enter, 0, "ENTER", TrLater("空いた台に座る／閉店後は次の日へ")},
    {KEY_INPUT_NUMPADENTER, FloorAction::Enter, 0, "ENTER", TrLater("空いた台に座る／閉店後は次の日へ")},
    {KEY_INPUT_A, FloorAction::Arrive, 0, "A", TrLater("座る前に到着を昼・夕方へ進める")},
    {KEY_INPUT_D, FloorAction::RunDay, 0, "D", TrLater("座らずに閉店まで進める")},
    {KEY_INPUT_TAB, FloorAction::Chances, 0, "TAB", TrLater("設定5・6の見込みの表示を切替")},
    {KEY_INPUT_E, FloorAction::Worth, 0, "E", TrLater("やめ時込みの価値(枚)の表示を切替")},
    {KEY_INPUT_F1, FloorAction::Help, 0, "F1", TrLater("この説明")},
    {KEY_INPUT_ESCAPE, FloorAction::Back, 0, "ESC", TrLater("入口へ戻る")},
};

// The codes are taken from Keys itself, so the list handed to SetScreenKeys always matches what
// FirstKeyDown tests.
void TellFloorKeys() {
    std::vector<int> codes;
    for (const FloorKey& key : Keys) codes.push_back(key.code);
    SetScreenKeys(codes.data(), static_cast<int>(codes.size()));
}

// Returns a row of the static table, so the pointer stays valid, or nullptr while no listed key is
// down. With UP and DOWN both held, UP is returned because its row stands earlier.
const FloorKey* FirstKeyDown() {
    for (const FloorKey& key : Keys) {
        if (CheckHitKey(key.code) == 1) return &key;
    }
    return nullptr;
}

// [SECTION] what the keys do

struct FloorScreen {
    // Index into the counters, from 0; the number the player types is one higher.
    int cursor = 0;
    // At most three digits and never a leading zero, as RunFloor's Digit case sees to; JumpToTyped
    // relies on this.
    std::string typed;
    // Told in one drawing of the floor, then dropped; nullptr when there is nothing to tell.
    const char* message = nullptr;
};

// The next arrival later than the clock, or -1.
int NextArrival() {
    // Arrivals after the chosen one are tried in order, and those whose clock the floor has
    // already reached are passed over, so choosing an arrival never turns the day back.
    const auto& floor = hall.floor;
    for (int a = floor.arrival + 1; a < FloorArrivalCount; ++a) {
        if (ArrivalClock(a) > floor.state.clock) return a;
    }
    return -1;
}

// Sitting down or running the day sets arrived, which ends the choice until BeginNextDay clears
// it. RunFloor also passes the result to the drawing.
bool CanArrive() { return !hall.floor.arrived && !FloorClosed(hall.floor.state) && NextArrival() >= 0; }

// Resetting choiceCount is enough to forget yesterday's choices, since only that many entries are
// read. Clearing scoreShown lets the next closing show its score. KeepFloor comes last, when every
// field holds its new value.
void BeginNextDay() {
    auto& floor = hall.floor;
    BeginFloorDay(floor.state, *floor.model);
    floor.arrival = ArriveOpening;
    floor.arrived = false;
    floor.choiceCount = 0;
    floor.scoreShown = 0;
    KeepFloor();
}

// CanArrive must be asked first: NextArrival gives -1 when none is left, and that must not reach
// ArrivalClock.
void ArriveLater(FloorScreen& screen) {
    auto& floor = hall.floor;
    if (!CanArrive()) {
        screen.message = TrLater("到着はもう選べません");
        return;
    }
    floor.arrival = NextArrival();
    FloorPlayUntil(floor.state, *floor.model, ArrivalClock(floor.arrival));
    KeepFloor();
}

// Counts as having arrived, so the arrival can no longer be chosen. Back in RunFloor the next pass
// finds the floor closed, shows the score if the player sat anywhere that day, and ENTER then
// begins the next day.
void RunToTheClosing() {
    auto& floor = hall.floor;
    if (FloorClosed(floor.state)) return;
    floor.arrived = true;
    FloorPlayUntil(floor.state, *floor.model, DayGames);
    KeepFloor();
}

// Needs at least one digit, because std::stoi throws on an empty string; the Enter case checks
// that. "12" puts the cursor on 11. The digits are cleared before the range test, so a number out
// of range is gone too, and the cursor stays where it was.
void JumpToTyped(FloorScreen& screen) {
    const int number = std::stoi(screen.typed);
    screen.typed.clear();
    if (number >= 1 && number <= hall.floor.state.machineCount) screen.cursor = number - 1;
    else screen.message = TrLater("その番号の台はありません");
}

// [SECTION] sitting down

// Installs machine `m` of the floor as 1 to 4 install theirs, with the
// floor's setting of the day and the table its draws are played by.
bool InstallFloorMachine(int m) {
    // Returns true when the installation was broken off, which RunFloor reports as WindowGone, and
    // false once the player is seated. Both early returns come before the day is counted, the
    // choice scored or the seat taken.
    auto& floor = hall.floor;
    WaitTimer(200);
    ClearMachineFigures();
    const MachineCounter& c = floor.state.counters[m];
    hall.session.machineType = c.type;
    if (ReadMachineTable()) return true;
    if (ProcessMessage() == -1) return true;
    // Machine types count from 1 and the tables from 0, so type 1 plays by tables[0]. Set after
    // ReadMachineTable, so the floor's table is the one that remains.
    hall.table = floor.model->tables[c.type - 1];
    hall.session.setting = floor.state.settings[m];
    hall.session.coins = hall.wallet.lendRate;
    hall.wallet.days = SaturatingAdd(hall.wallet.days, 1);
    hall.session.historyCount = 0;
    for (HistoryEntry& entry : hall.session.history) entry = HistoryEntry{};
    LoadMachineMedia();
    // Scored before FloorSit, so the choice is judged on the floor as it stood when the player
    // chose. Beyond ChoicesMax the player still sits down, but the choice is not recorded.
    if (floor.choiceCount < floor.ChoicesMax) floor.choices[floor.choiceCount++] = ScoreChoice(floor.state, *floor.model, m);
    FloorSit(floor.state, m);
    floor.arrived = true;
    // Both playing flags are set before KeepMachine, so what it keeps already counts as a machine
    // in play.
    floor.playing = true;
    hall.kept.playing = true;
    KeepMachine();
    return false;
}

}  // namespace

// [SECTION] the key loop

std::vector<KeyHelpLine> FloorKeyHelp() {
    // A row is added only if its help text is not listed yet, and the first row's keyName stands
    // for the group: the twenty digit rows become one line, "0-9".
    std::vector<KeyHelpLine> lines;
    for (const FloorKey& key : Keys) {
        bool told = false;
        for (const KeyHelpLine& line : lines) told = told || line.what == key.help;
        if (!told) lines.push_back({key.keyName, key.help});
    }
    return lines;
}

// Each pass draws the floor, waits for a key or a press and acts on it; the result shows in the
// next pass's drawing. The loop ends only through a return.
FloorExit RunFloor() {
    if (OpenFloor()) return FloorExit::WindowGone;
    auto& floor = hall.floor;
    // No machine of the floor is in play here: a seat left from a run that
    // ended is free again.
    if (floor.state.seat != FreeSeat) {
        FloorStand(floor.state);
        KeepFloor();
    }
    FloorScreen screen;
    if (floor.setAside) screen.message = TrLater("壊れたホールのファイルを.bakに移し、新しい日にしました");
    floor.setAside = false;
    for (;;) {
        // At the closing, once: how well the player chose, apart from the luck.
        if (FloorClosed(floor.state) && floor.choiceCount > 0 && !floor.scoreShown) {
            // Marked before drawing, so later passes on the same closed day skip it. A day without
            // a choice has no score to show.
            floor.scoreShown = 1;
            DrawFloorScore(std::span(floor.choices, floor.choiceCount), floor.state);
            ScreenFlip();
            WaitKey();
        }
        FloorView view;
        view.floor = &floor.state;
        view.model = floor.model.get();
        view.cursor = screen.cursor;
        // One value holds both displays: 0 neither, 1 the chances, 2 the worth. They therefore
        // exclude each other, and TAB pressed while the worth is shown switches straight to the
        // chances.
        view.chances = floor.chances == 1;
        view.worth = floor.chances == 2;
        view.stops = floor.stops ? floor.stops->data() : nullptr;
        view.canArrive = CanArrive();
        view.arrival = floor.arrival;
        view.typed = screen.typed;
        view.message = screen.message;
        DrawFloorScreen(view);
        ScreenFlip();
        // Cleared after the drawing and before the keys are read, so a message set by a key below
        // lasts for exactly the next drawing.
        screen.message = nullptr;
        TellFloorKeys();
        WaitKey();
        const FloorKey* key;
        bool pressed = false;  // a mouse button or a tap on the picture
        // A key outside the table does not end this wait. Keys are tested before the mouse, so a
        // listed key held during a click wins.
        while ((key = FirstKeyDown()) == nullptr) {
            if (CheckHitKeyAll(DX_CHECKINPUT_MOUSE) != 0) {
                pressed = true;
                break;
            }
            Sleep(1);
            if (ProcessMessage() == -1) return FloorExit::WindowGone;
        }
        // A row tapped or clicked takes the cursor.
        if (pressed) {
            int x = -1, y = -1;
            GetPressPoint(&x, &y);
            // Uses the view just drawn, so the point is matched to the rows the player sees; a
            // negative result means no row was hit.
            const int machine = FloorRowAt(view, x, y);
            if (machine >= 0) screen.cursor = machine;
            // key is still nullptr after a press, so the switch must not be reached.
            continue;
        }
        const int count = floor.state.machineCount;
        switch (key->action) {
        // Adding count - 1 instead of subtracting 1 keeps the remainder from going negative: with
        // 40 machines, 0 becomes 39.
        case FloorAction::Up: screen.cursor = (screen.cursor + count - 1) % count; break;
        case FloorAction::Down: screen.cursor = (screen.cursor + 1) % count; break;
        // Paging stops at the first and last machine, while single steps wrap around.
        case FloorAction::PageUp: screen.cursor = std::max(0, screen.cursor - FloorRowsOnScreen); break;
        case FloorAction::PageDown: screen.cursor = std::min(count - 1, screen.cursor + FloorRowsOnScreen); break;
        case FloorAction::Digit:
            // A 0 is ignored as the first digit but accepted later, so "10" can be typed and "0"
            // cannot.
            if (screen.typed.size() < 3 && !(screen.typed.empty() && key->digit == 0))
                screen.typed += static_cast<char>('0' + key->digit);
            break;
        case FloorAction::Erase:
            if (!screen.typed.empty()) screen.typed.pop_back();
            break;
        case FloorAction::Enter:
            // Typed digits come before everything else, so the first ENTER only moves the cursor
            // and a second one sits down or begins the next day.
            if (!screen.typed.empty()) {
                JumpToTyped(screen);
            } else if (FloorClosed(floor.state)) {
                BeginNextDay();
            } else if (floor.state.counters[screen.cursor].occupant != FreeSeat) {
                screen.message = TrLater("その台は他のお客さんが遊んでいます");
            } else {
                return InstallFloorMachine(screen.cursor) ? FloorExit::WindowGone : FloorExit::Seated;
            }
            break;
        case FloorAction::Arrive: ArriveLater(screen); break;
        case FloorAction::RunDay: RunToTheClosing(); break;
        case FloorAction::Chances: floor.chances = floor.chances == 1 ? 0 : 1; break;
        case FloorAction::Worth:
            // The stop tables are made at the first E, one for each machine type, and reused while
            // floor.stops holds them; until then the view gets nullptr.
            if (!floor.stops) {
                auto stops = std::make_shared<std::array<StopTable, MachineTypeCount>>();
                for (int t = 0; t < MachineTypeCount; ++t) (*stops)[t] = MakeStopTable(floor.model->tables[t], Center + t);
                floor.stops = std::move(stops);
            }
            floor.chances = floor.chances == 2 ? 0 : 2;
            break;
        case FloorAction::Help:
            DrawKeyHelp(FloorKeyHelp());
            ScreenFlip();
            WaitKey();
            break;
        // The cursor and typed digits belong to screen and are lost here; the day itself stays in
        // hall.floor.
        case FloorAction::Back: return FloorExit::Entrance;
        }
    }
}
