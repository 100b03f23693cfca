// The balance screen: what the book says of every machine played, summed for
// all of them, per machine type and per setting, and the funds after each
// machine as a graph in the look of the slump graph.
//
// [SECTION] the table of totals
// [SECTION] the funds graph
// [SECTION] ShowBalanceScreen
// [SECTION] luck against expectation
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "analysis/balance.h"
#include "core/hall_state.h"
#include "display/display.h"
#include "kit/kit.h"
#include "text/text.h"

namespace {

// The screen's own texts, in one place.
struct BalanceTexts {
    const char* noBook = TrLater("収支表はまだありません");
    const char* noBookNote = TrLater("台を打ち終えるたびに一行ずつ記録されます");
    const char* unreadable = TrLater("収支表を読めません");
    const char* unreadableNote = TrLater("理由は端末に出しました。表は消していません");
    const char* anyKey = TrLater("何かキーを押すと戻ります");
    const char* tap = TrLaterIn("touch", "タップすると戻ります");  // in its place where the player plays by touch
    const char* all = TrLater("全体");
    const char* setting = TrLaterIn("narrow", "設定%d");
    const char* graphCaption = TrLater("台ごとの資金の推移(千円、最近%d台)");
    const char* fundsAxis = TrLater("資金");
    const char* machineNumber = TrLater("%d台目");
    const char* notYet = "-";  // a count that has not happened
};
constexpr BalanceTexts texts;

// [SECTION] the table of totals

struct Column {
    int x;
    const char* heading;
};

constexpr Column columns[] = {
    {10, TrLater("区分")}, {90, TrLater("台数")}, {140, TrLater("ゲーム数")}, {220, "BIG"}, {290, "REG"},
    {360, TrLater("投資")}, {410, TrLater("回収")}, {460, TrLater("収支(円)")}, {570, TrLater("機械割")},
};

constexpr const char* typeLabels[] = {TrLater("中央"), TrLater("女性"), TrLater("幸せ"), TrLater("古典")};
constexpr int TableTop = 40;
constexpr int RowHeight = 18;

// Thousands separated by commas, with the sign in front. Built up digit by
// digit: GCC 12 warns falsely of overlapping copies in std::string's insert
// and operator+ in a Release build.
std::string Grouped(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
    std::string text = value < 0 ? "-" : value > 0 ? "+" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string Rate(int64_t games, int64_t count) {
    return count < 1 ? texts.notYet : "1/" + std::to_string(GamesPer(games, count));
}

void PutTotalsRow(int y, const char* label, const BalanceTotals& t) {
    const int64_t hundredths = PayoutPercentHundredths(t);
    char payout[32];
    std::snprintf(payout, sizeof payout, "%" PRId64 ".%02" PRId64 "%%", hundredths / 100, hundredths % 100);
    const std::string cells[] = {Tr(label),
                                 std::to_string(t.machines),
                                 std::to_string(t.games),
                                 Rate(t.games, t.big),
                                 Rate(t.games, t.reg),
                                 std::to_string(t.moneyIn),
                                 std::to_string(t.moneyOut),
                                 Grouped(ResultYen(t)),
                                 t.coinsIn > 0 ? payout : texts.notYet};
    for (size_t i = 0; i < std::size(columns); ++i) DrawString(columns[i].x, y, cells[i].c_str(), White(), 0);
}

void DrawTotalsTable(const BalanceSummary& summary) {
    int y = TableTop;
    for (const Column& column : columns) DrawString(column.x, y, Tr(column.heading), White(), 0);
    y += RowHeight + 4;
    PutTotalsRow(y, Tr(texts.all), summary.all);
    for (int type = 0; type < 4; ++type) PutTotalsRow(y += RowHeight, typeLabels[type], summary.byType[type]);
    for (int setting = 0; setting < 6; ++setting) {
        char label[32];
        std::snprintf(label, sizeof label, TrIn("narrow", texts.setting), setting + 1);
        PutTotalsRow(y += RowHeight, label, summary.bySetting[setting]);
    }
}

// [SECTION] the funds graph

constexpr int PlotLeft = 120;
constexpr int PlotTop = 290;
constexpr int PlotHeight = 150;
constexpr int PlotWidth = 2 * BalanceGraphMachines;
constexpr int ScaleStep = 50;  // thousands of yen

struct Scale {
    int64_t top = ScaleStep;
    int64_t bottom = 0;
};

int64_t RoundUp(int64_t value) { return value > 0 ? (value + ScaleStep - 1) / ScaleStep * ScaleStep : value / ScaleStep * ScaleStep; }
int64_t RoundDown(int64_t value) { return value < 0 ? (value - ScaleStep + 1) / ScaleStep * ScaleStep : value / ScaleStep * ScaleStep; }

// The funds a machine started from: those after it, less what it paid out, plus what went in.
int64_t FundsBefore(const BookRow& row) { return int64_t{row.fundsAfter} + row.moneyIn - row.moneyOut; }

// The zero line is always on the graph, and so is the first machine's start.
Scale ScaleOf(std::span<const BookRow> rows) {
    int64_t high = ScaleStep, low = 0;
    if (!rows.empty()) {
        high = std::max(high, FundsBefore(rows[0]));
        low = std::min(low, FundsBefore(rows[0]));
    }
    for (const BookRow& row : rows) {
        high = std::max<int64_t>(high, row.fundsAfter);
        low = std::min<int64_t>(low, row.fundsAfter);
    }
    Scale scale;
    scale.top = RoundUp(high);
    scale.bottom = RoundDown(low);
    return scale;
}

// The scale fills the plot's height, so its labels stand at its top and bottom.
int Y(const Scale& scale, int64_t funds) {
    return PlotTop + static_cast<int>((scale.top - funds) * PlotHeight / (scale.top - scale.bottom));
}

// The right end of machine i's step when `shown` machines fill the width.
int X(size_t i, size_t shown) { return PlotLeft + static_cast<int>((i + 1) * PlotWidth / shown); }

void DrawFundsGraph(std::span<const BookRow> rows, size_t total) {
    const size_t shown = std::min<size_t>(rows.size(), BalanceGraphMachines);
    rows = rows.last(shown);
    const Scale scale = ScaleOf(rows);
    const unsigned white = White();
    DrawFormatString(PlotLeft, PlotTop - 26, white, Tr(texts.graphCaption), static_cast<int>(shown));
    // Each machine a step from the funds before it to the funds after it,
    // the steps spread over the whole width; twice, one pixel apart, for a
    // curve two pixels wide. The first starts from the funds it began with.
    const unsigned green = GetColor(0, 200, 0);
    for (size_t i = 0; i < shown; ++i) {
        const int x0 = i == 0 ? PlotLeft : X(i - 1, shown);
        const int y0 = Y(scale, i == 0 ? FundsBefore(rows[0]) : rows[i - 1].fundsAfter);
        const int y1 = Y(scale, rows[i].fundsAfter);
        DrawLine(x0, y0, X(i, shown), y1, green);
        DrawLine(x0, y0 + 1, X(i, shown), y1 + 1, green);
    }
    // The frame, then the zero line over it: at the frame's edge it still shows.
    DrawBox(PlotLeft - 1, PlotTop - 1, PlotLeft + PlotWidth + 1, PlotTop + PlotHeight + 1, white, 0);
    const int yZero = Y(scale, 0);
    DrawLine(PlotLeft, yZero, PlotLeft + PlotWidth, yZero, GetColor(255, 0, 0));
    // The funds axis: its top, zero and bottom; the machines axis: the
    // numbers in the book of the first and the last machine shown.
    DrawStringToHandle(PlotLeft - 44, PlotTop - 20, Tr(texts.fundsAxis), white, hall.smallFont, 0);
    DrawFormatStringToHandle(PlotLeft - 44, PlotTop - 6, white, hall.smallFont, "%6" PRId64, scale.top);
    // Zero too, where it has room between them.
    if (yZero - PlotTop >= 12 && PlotTop + PlotHeight - yZero >= 12) {
        DrawFormatStringToHandle(PlotLeft - 44, yZero - 6, white, hall.smallFont, "%6d", 0);
    }
    DrawFormatStringToHandle(PlotLeft - 44, PlotTop + PlotHeight - 6, white, hall.smallFont, "%6" PRId64,
                             scale.bottom);
    const int first = static_cast<int>(total - shown + 1);
    DrawFormatStringToHandle(PlotLeft, PlotTop + PlotHeight + 4, white, hall.smallFont, Tr(texts.machineNumber), first);
    DrawFormatStringToHandle(PlotLeft + PlotWidth - 40, PlotTop + PlotHeight + 4, white, hall.smallFont,
                             Tr(texts.machineNumber), static_cast<int>(total));
}

}  // namespace

// [SECTION] ShowBalanceScreen

void ShowBalanceScreen(std::span<const BookRow> rows, bool bookFound, bool bookUnreadable, int skipped) {
    ClearDrawScreen();
    const unsigned white = White();
    if (skipped > 0)
        DrawFormatStringToHandle(470, 0, white, hall.smallFont, TrCount("読めない%d行：ログ参照", skipped), skipped);
    // A book that is there but cannot be read is no empty book.
    if (bookUnreadable) {
        DrawStringToHandle(140, 180, Tr(texts.unreadable), white, hall.bigFont, 0);
        DrawString(150, 260, Tr(texts.unreadableNote), white, 0);
        DrawString(150, 460, (GetTouchInput() == 1 ? TrIn("touch", texts.tap) : Tr(texts.anyKey)), white, 0);
        return;
    }
    if (!bookFound || rows.empty()) {
        DrawStringToHandle(140, 180, Tr(texts.noBook), white, hall.bigFont, 0);
        DrawString(150, 260, Tr(texts.noBookNote), white, 0);
        DrawString(150, 460, (GetTouchInput() == 1 ? TrIn("touch", texts.tap) : Tr(texts.anyKey)), white, 0);
        return;
    }
    DrawFormatString(10, 10, white, TrCount("収支表  全%d台  (投資と回収は千円単位)", static_cast<long long>(rows.size())),
                     static_cast<int>(rows.size()));
    const BalanceSummary summary = SummarizeBook(rows);
    DrawTotalsTable(summary);
    DrawFundsGraph(rows, rows.size());
    // Edited rows of no known type or setting, which no row counts.
    if (summary.leftOut > 0)
        DrawFormatStringToHandle(350, 462, white, hall.smallFont, TrCount("機種か設定が不明の%d台は除外", summary.leftOut),
                                 static_cast<int>(std::min<int64_t>(summary.leftOut, INT32_MAX)));
    DrawString(150, 460, (GetTouchInput() == 1 ? TrIn("touch", texts.tap) : Tr(texts.anyKey)), white, 0);
}

void ShowBalanceByDayKind(std::span<const BookRow> rows) {
    ClearDrawScreen();
    const unsigned white = White();
    const BalanceSummary summary = SummarizeBook(rows);
    DrawFormatString(10, 10, white, TrCount("ホールの台 %d台の日の種類ごとの収支", summary.floorMachines),
                     static_cast<int>(std::min<int64_t>(summary.floorMachines, INT32_MAX)));
    constexpr const char* kindLabels[DayKindCount] = {TrLaterIn("narrow", "通常日"), TrLaterIn("narrow", "イベント日"),
                                                      TrLaterIn("narrow", "回収日")};
    int y = TableTop;
    for (const Column& column : columns) DrawString(column.x, y, Tr(column.heading), white, 0);
    y += RowHeight + 4;
    for (int kind = 0; kind < DayKindCount; ++kind) {
        PutTotalsRow(y, TrIn("narrow", kindLabels[kind]), summary.byDayKind[kind]);
        y += RowHeight;
    }
    // How the machines were chosen, apart from luck: net coins of the games
    // played, expected from the counters when the player sat down.
    const BalanceSummary::Choices& c = summary.choices;
    if (c.machines > 0) {
        y += RowHeight;
        DrawFormatString(10, y, white, Tr("選んだ台の期待%+.0f枚 その時の最善%+.0f枚 実際%+d枚"), c.chosen, c.best,
                         static_cast<int>(std::clamp<int64_t>(c.actual, INT32_MIN, INT32_MAX)));
    }
    DrawString(150, 460, Tr(texts.anyKey), white, 0);
}

// [SECTION] luck against expectation

namespace {

constexpr int LuckLeft = 532;
constexpr int LuckTop = 268;
constexpr int LuckStep = 13;

struct LuckTexts {
    const char* heading = TrLater("運と期待(千円)");
    const char* legend = TrLater("実際/期待/運");
    // The share of players of the same machines who would have come out worse.
    const char* luckIs = TrLater("運:下回る人の割合");
};
constexpr LuckTexts luckTexts;

// "+15/-1/77%": the actual money, the expected money, luckier than.
std::string LuckLine(const LuckTotals& t) {
    char text[64];
    if (t.luckierThan < 0) {
        std::snprintf(text, sizeof text, "%+" PRId64 "/%+" PRId64 "/-", t.actualMoney, t.expectedMoney);
    } else {
        std::snprintf(text, sizeof text, "%+" PRId64 "/%+" PRId64 "/%.0f%%", t.actualMoney, t.expectedMoney,
                      t.luckierThan);
    }
    return text;
}

}  // namespace

void DrawBalanceLuck(const LuckSummary& luck) {
    const unsigned white = White();
    DrawStringToHandle(LuckLeft, LuckTop, Tr(luckTexts.heading), white, hall.smallFont, 0);
    DrawStringToHandle(LuckLeft, LuckTop + LuckStep, Tr(luckTexts.legend), white, hall.smallFont, 0);
    DrawStringToHandle(LuckLeft, LuckTop + 2 * LuckStep, Tr(luckTexts.luckIs), white, hall.smallFont, 0);
    int y = LuckTop + 3 * LuckStep + 4;
    auto group = [&](const char* label, const LuckTotals& t) {
        DrawStringToHandle(LuckLeft, y, Tr(label), white, hall.smallFont, 0);
        DrawStringToHandle(LuckLeft, y + LuckStep, LuckLine(t).c_str(), white, hall.smallFont, 0);
        y += 2 * LuckStep + 2;
    };
    group(texts.all, luck.all);
    for (int type = 0; type < 4; ++type) {
        if (luck.byType[type].machines > 0) group(typeLabels[type], luck.byType[type]);
    }
}
