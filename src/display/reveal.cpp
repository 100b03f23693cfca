// The screens that show a machine's odds: the reveal of its setting when the
// machine is left, and the odds of all six settings from the pause menu.
// Both draw over the status screen and leave the flip to the caller.
#include "core/hall_state.h"
#include "display/display.h"
#include "kit/kit.h"

void ShowRevealPanel(const char* headline) {
    const unsigned white = White();
    DrawStatusScreen();
    DrawStringToHandle(200, 180, headline, white, hall.bigFont);
    DrawFormatStringToHandle(200, 230, white, hall.bigFont, "設定は%dでした", hall.session.setting + 1);
    // With the setting display on, these cover the same lines of the screen.
    DrawOddsLines(hall.session.setting, 480, 240, DX_DEFAULT_FONT_HANDLE);
}

void DrawLowerPanel() { DrawBox(0, 282, 639, 479, Black(), 1); }

void ShowOddsTable() {
    DrawStatusScreen();
    DrawLowerPanel();
    for (int i = 0; i < 6; ++i) DrawOddsLines(i, 20 + 100 * i, 285, hall.smallFont);
}
