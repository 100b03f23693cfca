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

}  // namespace

void ShowSettingEstimate(const SettingOdds& odds) {
    const unsigned white = GetColor(255, 255, 255);
    DrawStatusScreen();
    // The same ground as the odds table.
    DrawBox(0, 282, 639, 479, GetColor(0, 0, 0), 1);
    DrawFormatString(20, Top, white, Tr("設定推測(%dゲーム)"), hall.session.gamesPlayed);
    const SettingEstimate estimate = EstimateSetting(hall.table, odds, CountsOf(hall.session));
    if (estimate.result != EstimateResult::Done) {
        DrawString(20, Top + RowStep, Tr("どの設定の確率でもありえない出方です"), white);
        return;
    }
    for (int s = 0; s < SettingCount; ++s) {
        const int y = Top + RowStep * (s + 1);
        const double percent = 100 * estimate.chance[s];
        DrawFormatString(40, y, white, TrIn("estimate", "設定%d"), s + 1);
        DrawFormatString(110, y, white, "%5.1f%%", percent);
        // An outline for the whole, the slump graph's green for the share.
        DrawBox(BarLeft, y + 2, BarLeft + BarWidth + 1, y + 15, GetColor(90, 90, 90), 0);
        const int filled = static_cast<int>(estimate.chance[s] * BarWidth + 0.5);
        if (filled > 0) DrawBox(BarLeft + 1, y + 3, BarLeft + 1 + filled, y + 14, GetColor(0, 200, 0), 1);
    }
}
