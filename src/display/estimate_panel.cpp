// The setting estimate from the pause menu: the chance of each of the six
// settings, from the counts of the machine being played, as a figure and a
// bar over the lower part of the status screen.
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
constexpr int BarWidth = 400;

// The panel's own texts, in one place.
struct EstimateTexts {
    const char* impossible = TrLater("どの設定の確率でもありえない出方です");
    const char* percent = "%5.1f%%";
};
constexpr EstimateTexts texts;

}  // namespace

void ShowSettingEstimate(const SettingOdds& odds) {
    const unsigned white = GetColor(255, 255, 255);
    DrawStatusScreen();
    DrawLowerPanel();
    DrawFormatString(20, Top, white, TrCount("設定推測(%dゲーム)", hall.session.gamesPlayed), hall.session.gamesPlayed);
    const SettingEstimate estimate = EstimateSetting(hall.table, odds, CountsOf(hall.session));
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
}
