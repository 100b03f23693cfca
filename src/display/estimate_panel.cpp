// The setting estimate from the pause menu: the chance of each of the six
// settings, from the counts of the machine being played, as a figure and a
// bar over the lower part of the status screen; beside it, what playing on
// would give under that estimate.
//
// [SECTION] the estimate
// [SECTION] play on or leave
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "display/display.h"
#include "files/files.h"
#include "kit/kit.h"
#include "text/text.h"

namespace {

constexpr int Top = 290;
constexpr int RowStep = 25;
constexpr int BarLeft = 200;
constexpr int BarWidth = 160;

// The panel's own texts, in one place.
struct EstimateTexts {
    const char* impossible = TrLater("どの設定の確率でもありえない出方です");
    const char* percent = "%5.1f%%";
};
constexpr EstimateTexts texts;

// [SECTION] play on or leave

constexpr int MoreLeft = 376;
constexpr int MoreTop = 290;
constexpr int MoreStep = 14;
constexpr int MoreColumns[] = {470, 525, 580};  // right after the labels, one per number of games
// The median games until sure, under the bars beside the high settings.
constexpr int SureLeft = 250;
constexpr int SureTop = 465;
// Days simulated per setting for the money: a second's work at most.
constexpr int64_t MoreDays = 200;
// Futures sampled for how sure the estimate can get.
constexpr int64_t SureFutures = 1000;
constexpr uint64_t MoreSeed = 1;

struct MoreTexts {
    const char* heading = TrLater("打ち続けたら(閉店まで%dG)");
    const char* closed = TrLater("閉店まで残りがありません");
    const char* games = "%dG";
    // The coins still to come from now on, apart from the machine's net
    // coins so far (差枚 on the play screen).
    const char* netExpected = TrLater("今後増減の期待");
    const char* net5 = TrLater("今後 下位5％");
    const char* net95 = TrLater("今後 上位5％");
    const char* netAhead = TrLater("今後プラスの率");
    const char* moneyExpected = TrLater("収支期待(千)");
    const char* moneyAhead = TrLater("収支プラス");
    const char* assumes = TrLater("設定とレートは今のままクイックで打つ場合");
    // Said where the coins to come and the money differ in sign.
    const char* spread = TrLater("貸出%d枚と交換%d枚(千円)の差で収支は逆");
    const char* simulated = TrLater("収支は%d日の模擬(乱数%d) 誤差±%.1f千");
    const char* withStop = TrLater("やめ時込み%+.0f枚(%dG後に再判断)");
    const char* withStopNow = TrLater("やめ時込み%+.0f枚(今決める)");
    const char* bounds = TrLater("閉店まで%+.0f 設定が分かれば%+.0f");
    const char* high = TrLater("4以上%.0f%% 5以上%.0f%% 6 %.0f%% 機械割%.1f%%");
    const char* sure = TrLater("90%%超/10%%未満");
    const char* sureIn = TrLater("見極め中央%dG");
    const char* sureNever = TrLater("見極めは閉店まで無理");
};
constexpr MoreTexts more;

// A machine of the hall floor reads its whole day's counter (the patrons'
// games too: the setting is the day's) from the mix of the day's kind, and
// the day's clock says what is left to the closing.
constexpr const char* floorHeading = TrLater("ホールの台 今日%dG・%sの配分から");
constexpr const char* kindLabels[DayKindCount] = {TrLater("通常日"), TrLater("イベント日"), TrLater("回収日")};

// The games that count toward the closing: the machine's own, or the floor's clock.
int64_t GamesTowardClosing() {
    return hall.floor.playing ? hall.floor.state.clock : hall.session.gamesPlayed;
}

std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// What 1000, 2000 and the games to the closing would give, in small type
// on the right of the bars.
void DrawPlayOn(const SettingEstimate& estimate, const MachineCounts& counts) {
    const unsigned white = GetColor(255, 255, 255);
    const MachineSession& m = hall.session;
    const int64_t played = GamesTowardClosing();
    const int left = static_cast<int>(GamesToClosing(played));
    DrawFormatStringToHandle(MoreLeft, MoreTop, white, hall.smallFont, Tr(more.heading), left);
    const std::vector<int64_t> horizons = DefaultHorizons(played);
    if (horizons.empty()) {
        DrawStringToHandle(MoreLeft, MoreTop + MoreStep, Tr(more.closed), white, hall.smallFont, 0);
        return;
    }
    MachineNow now;
    now.type = m.machineType;
    now.gamesPlayed = played;
    now.coins = m.coins;
    now.records = m.historyCount;
    now.lendRate = hall.wallet.lendRate;
    now.exchangeRate = hall.wallet.exchangeRate;
    std::vector<PlayOnFigures> figures;
    double error = 0;
    for (int64_t games : horizons) {
        figures.push_back(PlayOn(hall.table, estimate, now, games, {MoreDays, QuestionSeed(MoreSeed, counts, now), 1}));
        error = std::max(error, figures.back().moneyError);
    }
    int y = MoreTop + MoreStep;
    for (size_t i = 0; i < figures.size(); ++i) {
        DrawFormatStringToHandle(MoreColumns[i], y, white, hall.smallFont, more.games, static_cast<int>(figures[i].games));
    }
    // One row per figure: its label, then its value for each number of games.
    struct Row {
        const char* label;
        std::string (*cell)(const PlayOnFigures&);
    };
    const Row rows[] = {
        {more.netExpected, [](const PlayOnFigures& f) { return Format("%+.0f", f.expectedNet); }},
        {more.net5, [](const PlayOnFigures& f) { return Format("%+.0f", static_cast<double>(f.net5)); }},
        {more.net95, [](const PlayOnFigures& f) { return Format("%+.0f", static_cast<double>(f.net95)); }},
        {more.netAhead, [](const PlayOnFigures& f) { return Format("%.0f%%", 100 * f.chanceNetAhead); }},
        {more.moneyExpected, [](const PlayOnFigures& f) { return Format("%+.1f", f.expectedMoney); }},
        {more.moneyAhead, [](const PlayOnFigures& f) { return Format("%.0f%%", 100 * f.chanceMoneyAhead); }},
    };
    for (const Row& row : rows) {
        y += MoreStep;
        DrawStringToHandle(MoreLeft, y, Tr(row.label), white, hall.smallFont, 0);
        for (size_t i = 0; i < figures.size(); ++i)
            DrawStringToHandle(MoreColumns[i], y, row.cell(figures[i]).c_str(), white, hall.smallFont, 0);
    }
    // How sure the estimate of 4 or better can get: above 90 % / below 10 %.
    const SurenessFigures sure = Sureness(hall.table, estimate, played, horizons,
                                          {SureFutures, QuestionSeed(MoreSeed, counts, now), 100});
    y += MoreStep;
    DrawFormatStringToHandle(MoreLeft, y, white, hall.smallFont, Tr(more.sure));
    for (size_t i = 0; i < figures.size() && i < sure.at.size(); ++i) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%.0f/%.0f%%", 100 * sure.at[i].above90, 100 * sure.at[i].below10);
        DrawStringToHandle(MoreColumns[i], y, cell, white, hall.smallFont, 0);
    }
    if (sure.medianGames >= 0) {
        DrawFormatStringToHandle(SureLeft, SureTop, white, hall.smallFont, Tr(more.sureIn), static_cast<int>(sure.medianGames));
    } else {
        DrawStringToHandle(SureLeft, SureTop, Tr(more.sureNever), white, hall.smallFont, 0);
    }
    y += MoreStep + 4;
    // Where coins and money differ in sign, the rates' spread is said in
    // place of what the figures assume (the same rates).
    const bool signsDiffer = std::any_of(figures.begin(), figures.end(), [](const PlayOnFigures& f) {
        return (f.expectedNet > 0.5 && f.expectedMoney < -0.05) || (f.expectedNet < -0.5 && f.expectedMoney > 0.05);
    });
    if (signsDiffer) {
        DrawFormatStringToHandle(MoreLeft, y, white, hall.smallFont, Tr(more.spread), now.lendRate, now.exchangeRate);
    } else {
        DrawStringToHandle(MoreLeft, y, Tr(more.assumes), white, hall.smallFont, 0);
    }
    DrawFormatStringToHandle(MoreLeft, y + MoreStep, white, hall.smallFont, Tr(more.simulated),
                             static_cast<int>(MoreDays), static_cast<int>(MoreSeed), error);
    // With the option to stop: the best look-again rule, beside its bounds.
    const StopFigures stop = StopWorth(hall.table, m.machineType, estimate, played);
    y += 2 * MoreStep;
    if (stop.lookAfter > 0 && stop.lookAfter < stop.gamesLeft) {
        DrawFormatStringToHandle(MoreLeft, y, white, hall.smallFont, Tr(more.withStop), stop.worth,
                                 static_cast<int>(stop.lookAfter));
    } else {
        DrawFormatStringToHandle(MoreLeft, y, white, hall.smallFont, Tr(more.withStopNow), stop.worth);
    }
    DrawFormatStringToHandle(MoreLeft, y + MoreStep, white, hall.smallFont, Tr(more.bounds), stop.toClosing,
                             stop.knownWorth);
}

}  // namespace

void ShowSettingEstimate(const SettingOdds& odds) {
    const unsigned white = GetColor(255, 255, 255);
    DrawStatusScreen();
    DrawLowerPanel();
    MachineCounts counts = CountsOf(hall.session);
    SettingEstimate estimate;
    if (hall.floor.playing && hall.floor.model && hall.floor.state.seat >= 0) {
        const FloorState& floor = hall.floor.state;
        const MachineCounter& c = floor.counters[floor.seat];
        DrawFormatString(20, Top, white, Tr(floorHeading), c.games, Tr(kindLabels[floor.kind]));
        // BIG and REG as the counter shows them: totals, the kinds apart unknown.
        counts = MachineCounts{};
        counts.games = c.games;
        counts.unknown.fill(true);
        counts.totals = {c.big, c.reg};
        std::array<double, SettingCount> prior{};
        const SettingMix& mix = hall.floor.model->mix[floor.kind][c.type - 1];
        for (int s = 0; s < SettingCount; ++s) prior[s] = mix[s];
        estimate = EstimateSettingFrom(hall.table, prior, counts);
    } else {
        DrawFormatString(20, Top, white, TrCount("設定推測(%dゲーム)", hall.session.gamesPlayed), hall.session.gamesPlayed);
        estimate = EstimateSetting(hall.table, odds, counts);
    }
    if (estimate.result != EstimateResult::Done) {
        DrawString(20, Top + RowStep, Tr(texts.impossible), white);
        return;
    }
    for (int s = 0; s < SettingCount; ++s) {
        const int y = Top + RowStep * (s + 1);
        const double percent = 100 * estimate.chance[s];
        // Less room here than the setting has elsewhere in English.
        DrawFormatString(40, y, white, TrIn("narrow", "設定%d"), s + 1);
        DrawFormatString(110, y, white, texts.percent, percent);
        // An outline for the whole, the slump graph's green for the share.
        DrawBox(BarLeft, y + 2, BarLeft + BarWidth + 1, y + 15, GetColor(90, 90, 90), 0);
        const int filled = static_cast<int>(estimate.chance[s] * BarWidth + 0.5);
        if (filled > 0) DrawBox(BarLeft + 1, y + 3, BarLeft + 1 + filled, y + 14, GetColor(0, 200, 0), 1);
    }
    // The figures a player reads first, under the bars.
    const HighSettingChances high = HighChances(estimate);
    DrawFormatStringToHandle(20, Top + RowStep * 7, white, hall.smallFont, Tr(more.high), 100 * high.atLeast4,
                             100 * high.atLeast5, 100 * high.setting6,
                             100 * ExpectedPayoutRate(hall.table, hall.session.machineType, estimate));
    DrawPlayOn(estimate, counts);
}
