// The play screen: key hints, machine type, counters, rates, coins, money,
// the wallet's records, the setting's odds on request, the slump graph, the
// history column and the dark lamp. Rebuilt from the hall state on every
// call; nothing is kept between calls.
//
// [SECTION] colours
// [SECTION] screen rows
// [SECTION] odds lines
// [SECTION] DrawStatusScreen
#include <cstdint>
#include <cstdio>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "core/saturate.h"
#include "display/display.h"
#include "record/record.h"
#include "kit/kit.h"
#include "text/text.h"

// [SECTION] colours

unsigned White() { return GetColor(255, 255, 255); }
unsigned Green() { return GetColor(0, 200, 0); }
unsigned Red() { return GetColor(255, 0, 0); }
unsigned Black() { return GetColor(0, 0, 0); }

namespace {

// Up to three numbers into a format, in white; texts in the default font go
// through the kit's plain text operation, the others through their handle.
void PutText(int x, int y, int font, const char* format, int a = 0, int b = 0, int c = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    const unsigned white = White();
    if (font == DX_DEFAULT_FONT_HANDLE) {
        DrawString(x, y, text, white);
    } else {
        DrawStringToHandle(x, y, text, white, font);
    }
}

// [SECTION] screen rows

// Fills the numbers of a row's format; false leaves the row to its fixed
// text (a rate over a count below 1).
using RowValues = bool (*)(int v[3]);

struct ScreenRow {
    int x, y;
    bool big;              // bigFont instead of the default font
    const char* format;    // up to three numbers
    const char* zeroText;  // rates only: drawn when the count is below 1
    RowValues values;
};

bool Put(int v[3], int a, int b = 0, int c = 0) {
    v[0] = a, v[1] = b, v[2] = c;
    return true;
}

bool Rate(int count, int v[3]) {
    if (count < 1) return false;
    v[0] = hall.session.gamesPlayed / count;
    return true;
}

// One in N games with two truncated decimals, each decimal its own digit.
void TwoDecimals(int hundredths, int v[3]) {
    v[0] = hundredths / 100;
    v[1] = hundredths % 100 / 10;
    v[2] = hundredths % 10;
}

// Rows 5 to 25 of the screen, in drawing order.
constexpr ScreenRow screenRows[] = {
    {175, 2, true, "%4d", nullptr, [](int v[3]) { return Put(v, hall.session.gamesSinceBonus); }},
    {275, 2, true, "%3d", nullptr, [](int v[3]) { return Put(v, hall.session.bigCount); }},
    {375, 2, true, "%3d", nullptr, [](int v[3]) { return Put(v, hall.session.regCount); }},
    {190, 50, false, "%5d", nullptr, [](int v[3]) { return Put(v, hall.session.gamesPlayed); }},
    {320, 50, false, "1/%d", "1/0", [](int v[3]) { return Rate(hall.session.bigCount, v); }},
    {400, 50, false, "1/%d", "1/0", [](int v[3]) { return Rate(hall.session.regCount, v); }},
    {500, 50, false, "1/%d", "1/0",
     [](int v[3]) { return Rate(SaturatingAdd(hall.session.bigCount, hall.session.regCount), v); }},
    {150, 160, false, TrLater("ぶどう 1/%d.%d%d"), TrLater("ぶどう 1/0"),
     [](int v[3]) {
         if (hall.session.grapeCount < 1) return false;
         TwoDecimals(ClampToInt(int64_t{hall.session.gamesPlayed} * 100 / hall.session.grapeCount), v);
         return true;
     }},
    {150, 140, false, TrLater("単独REG 1/%d"), TrLater("単独REG 1/0"), [](int v[3]) { return Rate(hall.session.singleRegCount, v); }},
    {300, 140, false, TrLater("重複REG 1/%d"), TrLater("重複REG 1/0"), [](int v[3]) { return Rate(hall.session.cherryRegCount, v); }},
    {150, 120, false, TrLater("単独BIG 1/%d"), TrLater("単独BIG 1/0"), [](int v[3]) { return Rate(hall.session.singleBigCount, v); }},
    {300, 120, false, TrLater("重複BIG 1/%d"), TrLater("重複BIG 1/0"), [](int v[3]) { return Rate(hall.session.cherryBigCount, v); }},
    {100, 80, false, TrLater("手持ち%5d枚   差枚%5d枚     投資%3d"), nullptr,
     [](int v[3]) { return Put(v, hall.session.coins, hall.session.difference, hall.session.investment); }},
    {100, 100, false, TrLater("手持max%d枚 差枚max%d枚 差枚min%d枚"), nullptr,
     [](int v[3]) {
         const MachineSession& m = hall.session;
         return Put(v, m.maxCoinsInHand, m.maxDifference, m.minDifference);
     }},
    // Funds are charged only at settlement, so the money put into this
    // machine comes off here.
    {480, 80, false, TrLater("現資金%d"), nullptr,
     [](int v[3]) { return Put(v, SaturatingSub(hall.wallet.funds, hall.session.investment)); }},
    {480, 100, false, TrLater("%d日目"), nullptr, [](int v[3]) { return Put(v, hall.wallet.days); }},
    {480, 120, false, TrLater("GAMEOVER回数%d"), nullptr, [](int v[3]) { return Put(v, hall.wallet.gameOverCount); }},
    {480, 140, false, TrLater("過去最高日数%d"), nullptr, [](int v[3]) { return Put(v, hall.wallet.bestDays); }},
    {480, 160, false, TrLater("過去最高資金%d"), nullptr, [](int v[3]) { return Put(v, hall.wallet.bestFunds); }},
    {480, 180, false, TrLater("最高手持%d枚"), nullptr, [](int v[3]) { return Put(v, hall.wallet.bestCoinsInHand); }},
    {480, 200, false, TrLater("最高差枚%d枚"), nullptr, [](int v[3]) { return Put(v, hall.wallet.bestDifference); }},
};

// [SECTION] odds lines

// The bonuses with a line of their own come first, then the sums of the
// BIGs, of the REGs and of all bonuses, then the small wins with a line of
// their own (one in N with two decimals).
struct OddsSum {
    const char* label;
    bool (*counts)(const OutcomeRow& row);
};

constexpr OddsSum oddsSums[] = {
    {TrLater("B確率"), [](const OutcomeRow& row) { return row.historyKind == 1; }},
    {TrLater("R確率"), [](const OutcomeRow& row) { return row.historyKind == 2; }},
    {TrLater("合成確率"), [](const OutcomeRow& row) { return IsBonus(row); }},
};

// The odds table's columns are narrow: there a language may need shorter
// names for the bonuses than on the play screen.
[[maybe_unused]] constexpr const char* narrowOddsLabels[] = {
    TrLaterIn("narrow", "B単独"), TrLaterIn("narrow", "R単独"), TrLaterIn("narrow", "B重複"),
    TrLaterIn("narrow", "R重複"), TrLaterIn("narrow", "B確率"), TrLaterIn("narrow", "R確率"),
    TrLaterIn("narrow", "合成確率"), TrLaterIn("narrow", "ぶどう "),
};

// One odds line, "label1/N" or with two decimals; "label1/0" when the weight
// is below 1, as such an outcome never comes (the lottery's running sum does
// not grow past it). Taken wide, so that an edited table with huge weights
// cannot overflow.
int PutOddsLine(int x, int y, int font, const char* label, int64_t weight, bool decimals) {
    label = font != DX_DEFAULT_FONT_HANDLE ? TrIn("narrow", label) : Tr(label);
    char format[64];
    if (weight < 1) {
        std::snprintf(format, sizeof format, "%s1/0", label);
        PutText(x, y, font, format);
        return y + 20;
    }
    int v[3] = {};
    if (decimals) {
        std::snprintf(format, sizeof format, "%s1/%%d.%%d%%d", label);
        TwoDecimals(static_cast<int>(6553600 / weight), v);
    } else {
        std::snprintf(format, sizeof format, "%s1/%%d", label);
        v[0] = static_cast<int>(65536 / weight);
    }
    PutText(x, y, font, format, v[0], v[1], v[2]);
    return y + 20;
}

int64_t WeightOf(const OutcomeRow& row, int s) { return (hall.table.*row.weights)[s]; }

}  // namespace

// The first line names the setting, the others read one in N games.
void DrawOddsLines(int s, int x, int y, int font) {
    PutText(x, y, font, Tr("設定%d"), s + 1);
    y += 20;
    for (const OutcomeRow& row : outcomeTable) {
        if (IsBonus(row) && row.oddsLabel) y = PutOddsLine(x, y, font, row.oddsLabel, WeightOf(row, s), false);
    }
    for (const OddsSum& sum : oddsSums) {
        int64_t weight = 0;
        for (const OutcomeRow& row : outcomeTable) {
            if (sum.counts(row)) weight += WeightOf(row, s);
        }
        y = PutOddsLine(x, y, font, sum.label, weight, false);
    }
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsBonus(row) && row.oddsLabel) y = PutOddsLine(x, y, font, row.oddsLabel, WeightOf(row, s), true);
    }
}

// [SECTION] DrawStatusScreen

void DrawStatusScreen() {
    const unsigned white = White();
    ClearDrawScreen();
    DrawString(10, 0, Tr("Ｒキーで台を捨てる"), white);
    DrawString(10, 20, Tr("SPACEで停止(再開)"), white);
    DrawString(500, 0, Tr("終了はESCキー"), white);
    const int type = hall.session.machineType;
    if (IsMachineType(type)) DrawFormatString(500, 20, white, Tr("機種:%s"), Tr(MachineTypeOf(type).screenName));
    // The figures in one line, for a screen reader on the page.
    char figures[256];
    std::snprintf(figures, sizeof figures, TrIn("speech", "資金%d千円、%dゲーム、BIG %d回、REG %d回、持ちコイン%d枚"),
                  SaturatingSub(hall.wallet.funds, hall.session.investment), hall.session.gamesPlayed,
                  hall.session.bigCount, hall.session.regCount, hall.session.coins);
    SetScreenFigures(figures);
    DrawString(150, 462, Tr("F1キーでキーの説明"), white);
    // A machine that a kill would lose now is said while it lasts.
    if (hall.kept.saveFailed) {
        DrawFormatString(300, 462, GetColor(255, 80, 80), Tr("台を保存できません(%s)"), Tr(ReasonOf(hall.kept.saveError)));
    } else if (hall.floor.playing && hall.floor.saveFailed) {
        // The floor's day since its last keep is what a kill would lose now.
        DrawFormatString(300, 462, GetColor(255, 80, 80), Tr("ホールを保存できません(%s)"), Tr(ReasonOf(hall.floor.saveFailed)));
    }

    for (const ScreenRow& row : screenRows) {
        int v[3] = {};
        const char* text = Tr(row.values(v) ? row.format : row.zeroText);
        PutText(row.x, row.y, row.big ? hall.bigFont : DX_DEFAULT_FONT_HANDLE, text, v[0], v[1], v[2]);
    }

    if (hall.settingDisplay == 1) DrawOddsLines(hall.session.setting, 480, 240, DX_DEFAULT_FONT_HANDLE);
    DrawSlumpGraph();
    DrawHistoryColumn();
    // Last, so the dark lamp lies over everything else.
    DrawGraph(hall.table.lampX, hall.table.lampY, hall.lampOffImage, 1);
}
