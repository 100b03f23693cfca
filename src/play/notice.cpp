// The bonus notice: the lamp with its sounds, then the banner.
#include <cstdio>
#include <string>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "display/display.h"
#include "kit/kit.h"
#include "text/text.h"
#include "play/play.h"
#include "play/play_local.h"

namespace {

// Blocks until the sound has played to its end.
void PlayNoticeSound() { PlaySoundMem(hall.noticeSound, DX_PLAYTYPE_NORMAL, 1); }

bool IsBigWithoutMiddleCherry(Outcome outcome) { return outcome == SingleBig || outcome == CherryBig; }

}  // namespace

void ShowLampNotice(Outcome outcome) {
    const int type = hall.session.machineType;
    // Set when the notice is to sound once more after the player's key.
    bool secondSound = false;

    // The pre-notice sounds over whatever was last shown, one BIG in 32 (a draw of 0 of 0..31).
    if (type == Couple && IsBigWithoutMiddleCherry(outcome) && GetRand(31) == 0) {
        PlayNoticeSound();
        WaitTimer(1000);
    }

    DrawStatusScreen();
    DrawGraph(hall.table.lampX, hall.table.lampY, hall.lampOnImage, 1);
    ScreenFlip();
    SayLine(TrIn("speech", "ランプが点灯しました"));

    if (type == Ladies) {
        // The sound comes three times in four (any draw but 0 of 0..3); after a
        // BIG it comes again after the key one time in 32 (a draw of 1 of 0..31).
        if (IsBigWithoutMiddleCherry(outcome)) {
            if (GetRand(3) != 0) PlayNoticeSound();
            if (GetRand(31) == 1) secondSound = true;
        } else if (outcome == SingleReg || outcome == CherryReg) {
            if (GetRand(3) != 0) PlayNoticeSound();
        } else if (outcome == MiddleCherryBig) {
            PlayNoticeSound();
        }
    }

    WaitKey();
    if (secondSound) PlayNoticeSound();
}

void ShowBonusBanner(Outcome outcome) {
    const OutcomeRow& row = outcomeTable[outcome];
    const unsigned white = White();
    DrawStatusScreen();
    DrawString(70, 180, Tr(row.bannerLabel), Green(), 0);
    DrawFormatStringToHandle(120, 180, white, hall.bigFont, "%s", row.bannerTitle);
    // The banner announces one coin more than the machine pays.
    DrawFormatStringToHandle(240, 220, white, hall.bigFont, Tr("%d枚GET!!"), Payout(outcome) + 1);
    ScreenFlip();
    char coins[64];
    std::snprintf(coins, sizeof coins, Tr("%d枚GET!!"), Payout(outcome) + 1);
    SayLine((std::string(Tr(row.bannerLabel)) + " " + row.bannerTitle + " " + coins).c_str());
    WaitKey();
}
