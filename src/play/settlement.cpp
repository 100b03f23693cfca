// The ends of a machine: settlement of the coins in hand, and game over.
#include "core/hall_state.h"
#include "core/saturate.h"
#include "files/files.h"
#include "kit/kit.h"
#include "text/text.h"
#include "play/play.h"

void SettleMachine() {
    Wallet& w = hall.wallet;
    MachineSession& m = hall.session;
    const unsigned white = GetColor(255, 255, 255);
    const int oldFunds = w.funds;

    ClearDrawScreen();
    DrawFormatString(200, 40, white, Tr("投資 %d千円"), m.investment);
    // An edited wallet can hold a rate of 0 or less: then nothing is exchanged.
    const int cash = w.exchangeRate > 0 ? m.coins / w.exchangeRate : 0;
    DrawFormatString(200, 80, white, Tr("%d枚→%d千円"), m.coins, cash);
    m.exchanged = cash;
    w.funds = ClampToInt(int64_t{w.funds} + cash - m.investment);
    if (w.funds > w.bestFunds) w.bestFunds = w.funds;
    if (w.days > w.bestDays) w.bestDays = w.days;

    if (w.funds < oldFunds) {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (▼%d千円)"), oldFunds, w.funds,
                         SaturatingSub(oldFunds, w.funds));
    } else if (w.funds > oldFunds) {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (＋%d千円)"), oldFunds, w.funds,
                         SaturatingSub(w.funds, oldFunds));
    } else {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (変わらず)"), oldFunds, w.funds);
    }
    ScreenFlip();

    if (WriteWallet()) return;
    // The settlement screen stays up until the game over draws over it.
    if (w.funds == 0) {
        GameOver();
        return;
    }
    WaitKey();
}

void GameOver() {
    Wallet& w = hall.wallet;
    const unsigned white = GetColor(255, 255, 255);

    w.gameOverCount = SaturatingAdd(w.gameOverCount, 1);
    ClearDrawScreen();
    DrawString(200, 100, Tr("資金が底を尽きました"), white, 0);
    DrawFormatString(200, 200, white, Tr("%d回目のゲームオーバー"), w.gameOverCount);
    ScreenFlip();
    WaitKey();

    ClearDrawScreen();
    DrawString(200, 100, Tr("終了します"), white, 0);
    DrawFormatStringToHandle(200, 230, white, hall.bigFont, Tr("設定は%dでした"), hall.session.setting + 1);
    ScreenFlip();
    WaitKey();

    if (w.days > w.bestDays) w.bestDays = w.days;
    w.funds = 30;
    w.days = 0;
    WriteWallet();
}
