// The play screen and the screens that reveal a machine's odds. Each
// operation draws into the back buffer from the hall state and never flips.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/book.h"
#include "text/text.h"

// The screens' colours: white for the texts, green for the slump curve and
// the bonus-kind word of the banners, red for the graph's zero line and the
// investment records, black under the odds table.
unsigned White();
unsigned Green();
unsigned Red();
unsigned Black();

// Said where the sound's state is shown, when there is no audio device.
constexpr const char* NoSoundDevice = TrLater("音を出す機器がありません");

// The whole status screen.
void DrawStatusScreen();
// The nine odds lines of setting index s, 20 pixels apart.
void DrawOddsLines(int s, int x, int y, int font);
// Parts of the status screen: the net coins every SlumpSampleEvery games, and the newest
// bonus and investment records.
void DrawSlumpGraph();
void DrawHistoryColumn();

// The status screen with a headline, the setting sentence and its odds.
void ShowRevealPanel(const char* headline);
// The status screen with the odds of all six settings over its lower part.
void ShowOddsTable();
// Blacks out the lower part of the screen, from 3 pixels above the odds
// table's first row: the ground of the odds table and the setting estimate.
void DrawLowerPanel();

// The balance screen over the rows of the book: totals for all machines, per
// type and per setting, and the funds after each of the last machines; a
// notice when there is no book yet, and another when the book is there but
// cannot be read (a folder, a FIFO, a failed read: the reason is on stderr).
constexpr int BalanceGraphMachines = 200;
// `skipped`: the book's lines that were not rows (told on stderr and in the log), said at the top.
void ShowBalanceScreen(std::span<const BookRow> rows, bool bookFound, bool bookUnreadable = false, int skipped = 0);
// The machines of the hall floor that the book holds, by the kind of their
// day: the totals table's columns, a row for each kind.
void ShowBalanceByDayKind(std::span<const BookRow> rows);
struct LuckSummary;
// On the balance screen, right of the funds graph: for all machines and each
// type played, the money won against the money expected and how lucky that
// was (the share of players with the same machines who did worse).
void DrawBalanceLuck(const LuckSummary& luck);

struct SettingOdds;
// The status screen with the chance of each setting over its lower part,
// estimated from the machine's counts with `odds` (the installation's
// percentages) as the start.
void ShowSettingEstimate(const SettingOdds& odds);

// The hall floor: a row for each machine's data counter (a page of
// FloorRowsOnScreen rows holding the cursor), the day, its kind and the time
// of day, and the counter of the machine at the cursor in full beside them;
// each machine's chance of setting 5 or 6 when `chances` is on, and at the
// closing every machine's setting. `message` (Japanese) or the number being
// typed take the bottom line.
struct FloorState;
struct FloorModel;
struct StopTable;
constexpr int FloorRowsOnScreen = 20;
struct FloorView {
    const FloorState* floor = nullptr;
    const FloorModel* model = nullptr;
    int cursor = 0;          // a machine index
    bool chances = false;
    // The worth to the closing with the option to stop, in net coins, of
    // each machine from its counter (with each type's stop table).
    bool worth = false;
    const StopTable* stops = nullptr;  // by type - 1
    bool canArrive = false;  // the arrival can still be chosen: it is shown
    int arrival = 0;
    std::string typed;
    const char* message = nullptr;
};
void DrawFloorScreen(const FloorView& view);
// The machine index of the row drawn at the picture's point (x, y), or -1.
int FloorRowAt(const FloorView& view, int x, int y);
// Over the floor at the closing: each choice of the day (the worth per game
// of the machine chosen and of the best free one then, and what came), and
// their sums over the games played.
struct FloorChoice;
void DrawFloorScore(std::span<const FloorChoice> choices, const FloorState& floor);

// One line of a screen's key help: the keys' names as printed on them
// ("ESC", "ENTER, SPACE") and what they do (Japanese, translated where
// drawn; a format where `name` is given, which it then takes, translated).
struct KeyHelpLine {
    std::string keys;
    const char* what;
    const char* name = nullptr;
};
// The key help over the screen as it stands in the back buffer: a panel
// with a line for each key the screen reads. Draws only.
void DrawKeyHelp(std::span<const KeyHelpLine> lines);
// A screen that any key leaves: `draw` draws it, then it is shown until a
// key; F1 shows the key help over it first (F1, and any key back), then the
// screen again.
void ShowUntilKey(const std::function<void()>& draw);
