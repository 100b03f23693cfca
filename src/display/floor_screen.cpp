// The hall floor: a row for every machine with what its data counter shows,
// the day and the time of day, and the counter of the machine at the cursor
// in full beside them. At the closing, every machine's setting of the day.
//
// [SECTION] the places
// [SECTION] the rows
// [SECTION] the machine at the cursor
// [SECTION] the screen
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "analysis/floor.h"
#include "core/machine_types.h"
#include "display/display.h"
#include "kit/kit.h"
#include "text/text.h"

namespace {

// [SECTION] the places

constexpr int TopY = 4;
constexpr int HeaderY = 24;
constexpr int FirstRowY = 44;
constexpr int RowStep = 20;
constexpr int BottomY = 456;
// The panel's left edge also bounds the table: the cursor's box in DrawFloorScreen and the hit
// test in FloorRowAt both end at PanelX - 6, so moving it moves all three.
constexpr int PanelX = 478;

// The table's columns, left to right.
// The number carries a mark: * a patron plays the machine, @ the player.
constexpr int NumberX = 2, TypeX = 44, GamesX = 110, BigX = 152, RegX = 186, RateX = 220, SinceX = 278, PastX = 328,
              PastBigX = 370, PastRegX = 404, ChanceX = 438;

constexpr const char* kindNames[DayKindCount] = {TrLater("通常日"), TrLater("イベント日"), TrLater("回収日")};
constexpr const char* arrivalNames[FloorArrivalCount] = {TrLater("開店"), TrLater("昼"), TrLater("夕方")};

unsigned Grey() { return GetColor(150, 150, 150); }
unsigned Yellow() { return GetColor(255, 220, 0); }

// The hall opens at 10:00 and closes at 23:00: the day's games spread over it.
constexpr int OpeningMinutes = 10 * 60;
constexpr int DayMinutes = 13 * 60;
// The clamp keeps the shown time between 10:00 and 23:00 whatever the clock holds. Halfway through
// DayGames gives 600 + 390 = 990 minutes, shown as 16:30.
int ClockMinutes(int clock) { return OpeningMinutes + std::clamp(clock, 0, DayGames) * DayMinutes / DayGames; }

// [SECTION] the rows

void DrawHeader(const FloorView& view) {
    const unsigned white = White();
    DrawString(NumberX, HeaderY, Tr("台"), white, 0);
    DrawString(TypeX, HeaderY, Tr("機種"), white, 0);
    DrawString(GamesX, HeaderY, Tr("G数"), white, 0);
    DrawString(BigX, HeaderY, "BIG", white, 0);
    DrawString(RegX, HeaderY, "REG", white, 0);
    DrawString(RateX, HeaderY, Tr("合成"), white, 0);
    DrawString(SinceX, HeaderY, Tr("ハマリ"), white, 0);
    DrawString(PastX, HeaderY, Tr("前日 G/B/R"), white, 0);
    // The last column has one heading for each of its meanings. The conditions and their order
    // must match those in DrawRow, or the heading would name something other than the figures
    // below it. The closing wins over both estimates.
    if (FloorClosed(*view.floor)) DrawString(ChanceX, HeaderY, Tr("設定"), Yellow(), 0);
    else if (view.chances) DrawString(ChanceX, HeaderY, "5-6", white, 0);
    else if (view.worth && view.stops) DrawString(ChanceX, HeaderY, Tr("価値"), white, 0);
}

// What going on from now is worth with the option to stop, in net coins.
double WorthOf(const FloorView& view, const MachineCounter& c) {
    // Callers check view.stops first, as it is indexed here without a test. Machine types count
    // from 1, hence type - 1.
    SettingEstimate estimate;
    estimate.chance = CounterSettingChances(*view.model, c.type, view.floor->kind, c.games, c.big, c.reg);
    return StopWorth(view.stops[c.type - 1], estimate, view.floor->clock).worth;
}

void DrawRow(const FloorView& view, int m, int y) {
    const FloorState& floor = *view.floor;
    const MachineCounter& c = floor.counters[m];
    // Only an occupant of 0 or more greys the row. The mark after the number is picked separately,
    // by comparing with FreeSeat and PlayerSeat.
    const unsigned color = c.occupant >= 0 ? Grey() : White();
    DrawFormatString(NumberX, y, color, "%3d%s", c.number,
                     c.occupant == FreeSeat ? "" : c.occupant == PlayerSeat ? "@" : "*");
    DrawString(TypeX, y, Tr(MachineTypeOf(c.type).screenName), color, 0);
    DrawFormatString(GamesX, y, color, "%4d", c.games);
    DrawFormatString(BigX, y, color, "%3d", c.big);
    DrawFormatString(RegX, y, color, "%3d", c.reg);
    // Without a bonus there is nothing to divide by, so a dash stands in. The rate is truncated:
    // 1000 games with 3 bonuses show 1/333.
    if (c.big + c.reg > 0) DrawFormatString(RateX, y, color, "1/%d", c.games / (c.big + c.reg));
    else DrawString(RateX, y, "-", color, 0);
    DrawFormatString(SinceX, y, color, "%4d", c.gamesSinceBonus);
    // past[0] is yesterday. On a machine with no past day the three columns stay blank rather than
    // showing zeros.
    if (c.pastDays > 0) {
        DrawFormatString(PastX, y, color, "%4d", c.past[0].games);
        DrawFormatString(PastBigX, y, color, "%3d", c.past[0].big);
        DrawFormatString(PastRegX, y, color, "%3d", c.past[0].reg);
    }
    if (FloorClosed(floor)) {
        // Settings are stored from 0 and shown from 1. They share the index m with the counters,
        // so both arrays must stay in the same order.
        DrawFormatString(ChanceX + 8, y, Yellow(), "%d", floor.settings[m] + 1);
    } else if (view.chances) {
        const auto chance = CounterSettingChances(*view.model, c.type, floor.kind, c.games, c.big, c.reg);
        // Adding 0.5 before the cast rounds to the nearest percent: 0.347 becomes 35.2 and shows
        // as 35%.
        DrawFormatString(ChanceX, y, color, "%3d%%", static_cast<int>(ChanceOfFiveOrSix(chance) * 100 + 0.5));
    } else if (view.worth && view.stops) {
        // The sign is always printed and the value rounded to whole coins, so 12.6 shows as +13.
        // Anything above 9999 shows as +9999 to hold the column's width.
        DrawFormatString(ChanceX, y, color, "%+4.0f", std::min(WorthOf(view, c), 9999.0));
    }
}

// [SECTION] the machine at the cursor

constexpr int GraphTop = 186, GraphHeight = 60, GraphWidth = 160;

void DrawCounterGraph(const MachineCounter& c) {
    const unsigned white = White();
    DrawBox(PanelX, GraphTop, PanelX + GraphWidth, GraphTop + GraphHeight, white, 0);
    // Sample i belongs to game i * SlumpSampleEvery, with sample 0 as the start. Only samples
    // already reached are drawn, and the cap keeps the index at or below SlumpSampleCount - 1 on a
    // long day.
    const int samples = std::min(c.games / SlumpSampleEvery, SlumpSampleCount - 1);
    // Starting at 500 keeps small swings from filling the whole height, and keeps the divisor in y
    // from being zero.
    int most = 500;
    for (int i = 0; i <= samples; ++i) most = std::max(most, std::abs(c.slump[i]));
    const int zero = GraphTop + GraphHeight / 2;
    DrawLine(PanelX, zero, PanelX + GraphWidth, zero, Red());
    // The largest swing reaches 29 pixels from the zero line at 216, one short of the frame. With
    // most at 500, +250 coins give 216 - 14 = 202 and -500 give 245.
    auto y = [&](int coins) { return zero - coins * (GraphHeight / 2 - 1) / most; };
    for (int i = 1; i <= samples; ++i) {
        // The 158 pixels inside the frame are shared among all the samples of a full day, so the
        // curve grows rightwards as the day goes on. Each stretch starts at the x where the one
        // before ended.
        const int x = PanelX + 1 + (i - 1) * (GraphWidth - 2) / (SlumpSampleCount - 1);
        const int x1 = PanelX + 1 + i * (GraphWidth - 2) / (SlumpSampleCount - 1);
        DrawLine(x, y(c.slump[i - 1]), x1, y(c.slump[i]), Green());
    }
}

// The cursor indexes the counters unchecked, so this may be called only when the floor has
// machines and the cursor is one of them.
void DrawCursorMachine(const FloorView& view) {
    const FloorState& floor = *view.floor;
    const MachineCounter& c = floor.counters[view.cursor];
    const unsigned white = White();
    DrawFormatString(PanelX, HeaderY, white, Tr("%d番台 %s"), c.number, Tr(MachineTypeOf(c.type).screenName));
    DrawFormatString(PanelX, 44, white, Tr("本日%dG"), c.games);
    DrawFormatString(PanelX, 64, white, "BIG%d REG%d", c.big, c.reg);
    DrawFormatString(PanelX, 84, white, Tr("ハマリ%dG"), c.gamesSinceBonus);
    // The latest bonuses, newest first, three to a line.
    for (int i = 0; i < 12 && i < c.historyCount; ++i) {
        const FloorBonus& bonus = c.history[c.historyCount - 1 - i];
        DrawFormatString(PanelX + (i % 3) * 54, 104 + (i / 3) * 20, white, bonus.kind == 1 ? "B%4d" : "R%4d",
                         bonus.games);
    }
    DrawCounterGraph(c);
    DrawString(PanelX, 252, Tr("過去7日 G/B/R"), white, 0);
    for (int d = 0; d < c.pastDays && d < FloorPastDays; ++d) {
        DrawFormatString(PanelX, 272 + d * 20, white, Tr("%d日前 %4d %3d %3d"), d + 1, c.past[d].games,
                         c.past[d].big, c.past[d].reg);
    }
    // After the closing the row shows the true setting, so the estimate is dropped here.
    if (view.chances && !FloorClosed(floor)) {
        const auto chance = CounterSettingChances(*view.model, c.type, floor.kind, c.games, c.big, c.reg);
        for (int s = 0; s < SettingCount; ++s) {
            // Settings 1 to 3 fill the first line and the next ones the line below. Each is
            // rounded on its own, so the figures need not add up to 100.
            DrawFormatString(PanelX + (s % 3) * 54, 416 + (s / 3) * 20, white, "%d:%2d%%", s + 1,
                             static_cast<int>(chance[s] * 100 + 0.5));
        }
    }
}

}  // namespace

// [SECTION] the screen

void DrawFloorScreen(const FloorView& view) {
    ClearDrawScreen();
    const FloorState& floor = *view.floor;
    const unsigned white = White();
    const int minutes = ClockMinutes(floor.clock);
    // The day is a 64-bit count and is capped to fit %d. The kind is clamped because it indexes
    // kindNames.
    DrawFormatString(NumberX, TopY, white, Tr("%d日目 %s %02d:%02d (%d/%dG)"),
                     static_cast<int>(std::min<int64_t>(floor.day, INT32_MAX)),
                     Tr(kindNames[std::clamp(floor.kind, 0, DayKindCount - 1)]), minutes / 60, minutes % 60,
                     floor.clock, DayGames);
    if (view.canArrive)
        DrawFormatString(PanelX, TopY, white, Tr("到着 %s (Aキー)"),
                         Tr(arrivalNames[std::clamp(view.arrival, 0, FloorArrivalCount - 1)]));
    DrawHeader(view);
    // Integer division finds the first machine of the cursor's page: with 20 rows to a page,
    // cursor 25 gives 20. FloorRowAt repeats this formula and must change with it.
    const int pageStart = view.cursor / FloorRowsOnScreen * FloorRowsOnScreen;
    for (int i = 0; i < FloorRowsOnScreen && pageStart + i < floor.machineCount; ++i) {
        const int y = FirstRowY + i * RowStep;
        DrawRow(view, pageStart + i, y);
        if (pageStart + i == view.cursor) DrawBox(0, y - 2, PanelX - 6, y + RowStep - 2, Yellow(), 0);
    }
    if (floor.machineCount > 0) DrawCursorMachine(view);
    // Rounded up, so that a last page only partly filled still counts.
    const int pages = (floor.machineCount + FloorRowsOnScreen - 1) / FloorRowsOnScreen;
    if (pages > 1) DrawFormatString(584, BottomY, white, "%d/%d", pageStart / FloorRowsOnScreen + 1, pages);
    // One line serves four uses, in order of precedence: a number being typed, a message, the
    // closing notice, then the key hint.
    if (!view.typed.empty()) DrawFormatString(NumberX, BottomY, white, Tr("台番号 %s_"), view.typed.c_str());
    else if (view.message != nullptr) DrawString(NumberX, BottomY, Tr(view.message), white, 0);
    else if (FloorClosed(floor)) DrawString(NumberX, BottomY, Tr("閉店です。ENTERキーで次の日へ"), Yellow(), 0);
    else DrawString(NumberX, BottomY, Tr("↑↓で選ぶ ENTERで座る F1でキーの説明"), white, 0);
}

// Turns a point into a machine's index, or -1 outside the rows. Each row starts 2 pixels above its
// text, as the cursor's box does: y 42 to 61 is the first row and 62 the second. Points above must
// be refused before the division, which truncates towards zero and would put y 30 in the first
// row.
int FloorRowAt(const FloorView& view, int x, int y) {
    if (x < 0 || x >= PanelX - 6 || y < FirstRowY - 2) return -1;
    const int i = (y - (FirstRowY - 2)) / RowStep;
    const int machine = view.cursor / FloorRowsOnScreen * FloorRowsOnScreen + i;
    // The first test refuses points below the last row, the second the empty rows of a page that
    // is not full.
    if (i >= FloorRowsOnScreen || machine >= view.floor->machineCount) return -1;
    return machine;
}

void DrawFloorScore(std::span<const FloorChoice> choices, const FloorState& floor) {
    const unsigned white = White();
    // The filled black box must come first: it hides what was drawn before, and the outline and
    // texts go over it.
    DrawBox(20, 40, 620, 470, Black(), 1);
    DrawBox(20, 40, 620, 470, white, 0);
    DrawString(40, 56, Tr("本日の台選び：1ゲームあたりの期待差枚(座った時の台データから)"), white, 0);
    DrawString(40, 84, Tr("台"), white, 0);
    DrawString(100, 84, Tr("選んだ時"), white, 0);
    DrawString(220, 84, Tr("その時の最善"), white, 0);
    DrawString(380, 84, Tr("結果"), white, 0);
    DrawString(500, 84, Tr("ゲーム"), white, 0);
    double chosen = 0, best = 0;
    int64_t net = 0;
    int y = 106;
    for (const FloorChoice& choice : choices) {
        DrawFormatString(40, y, white, "%3d", floor.counters[choice.machine].number);
        DrawFormatString(100, y, white, "%+.2f", choice.worth);
        DrawFormatString(220, y, white, "%3d %+.2f", floor.counters[choice.best].number, choice.bestWorth);
        // A choice that was never played has no result per game. The cast to double keeps the
        // fraction: 100 coins over 400 games show +0.25.
        if (choice.games > 0) DrawFormatString(380, y, white, "%+.2f", double(choice.net) / choice.games);
        else DrawString(380, y, "-", white, 0);
        DrawFormatString(500, y, white, "%d", choice.games);
        // Worth is per game, so it is weighted by the games played: +0.50 over 400 games adds 200
        // coins. The best machine is weighted by the same games, which makes the totals
        // comparable.
        chosen += choice.worth * choice.games;
        best += choice.bestWorth * choice.games;
        net += choice.net;
        y += 20;
    }
    // The net is summed in 64 bits and clamped only here, where %d needs an int.
    DrawFormatString(40, 428, white, Tr("計：選んだ台%+.0f枚 最善%+.0f枚 実際%+d枚"), chosen, best,
                     static_cast<int>(std::clamp<int64_t>(net, INT32_MIN, INT32_MAX)));
    DrawString(40, 448, Tr("何かキーを押すと戻ります"), white, 0);
}
