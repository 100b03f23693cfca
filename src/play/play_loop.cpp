// The play loop: one game per frame, the keys that leave or pause a machine,
// the investment prompt, and the change to the next machine.
//
// [SECTION] recurring steps
// [SECTION] pause menu and investment prompt
// [SECTION] the frame
#include "core/hall_state.h"
#include "display/display.h"
#include "entrance/entrance.h"
#include "kit/kit.h"
#include "play/play.h"
#include "play/play_local.h"

namespace {

constexpr int LastGame = 8000;

unsigned White() { return GetColor(255, 255, 255); }

// [SECTION] recurring steps

void Heading(int x, const char* text) { DrawStringToHandle(x, 180, text, White(), hall.bigFont, 0); }

void Headline(const char* text) {
    DrawStatusScreen();
    Heading(275, text);
    ScreenFlip();
    WaitKey();
}

void Reveal(const char* headline) {
    ShowRevealPanel(headline);
    ScreenFlip();
    WaitKey();
}

// Settles the machine and lets the player pick the next one. True when the
// play loop is to return.
bool ChangeMachine() {
    SettleMachine();
    RunEntrance();
    if (hall.quitRequested == 1) return true;
    // An entrance that met a closed window installed nothing: the old history
    // may be full and the coins are the settled ones, so stop here.
    if (ProcessMessage() == -1) return true;
    WaitTimer(200);
    return false;
}

// Waits until nothing is held, then until something is pressed.
void WaitForNewKey() {
    for (;;) {
        if (ProcessMessage() != 0) return;
        if (CheckHitKeyAll(DX_CHECKINPUT_ALL) == 0) break;
        Sleep(1);
    }
    for (;;) {
        if (ProcessMessage() != 0) return;
        if (CheckHitKeyAll(DX_CHECKINPUT_ALL) != 0) break;
        Sleep(1);
    }
}

void Invest() {
    MachineSession& m = hall.session;
    m.investment += 1;
    m.coins += hall.wallet.lendRate;
    AppendHistory(3);
}

// [SECTION] pause menu and investment prompt

// True when the play loop is to return.
bool PauseMenu() {
    for (;;) {
        DrawStatusScreen();
        Heading(200, "一時停止中");
        DrawString(150, 220, "Sキーでこの機種の設定ごとの確率を表示", White(), 0);
        DrawString(150, 240, "QキーでクイックモードONOFF", White(), 0);
        ScreenFlip();
        WaitForNewKey();

        for (;;) {
            if (CheckHitKey(KEY_INPUT_S) == 1) {
                ShowOddsTable();
                ScreenFlip();
                WaitKey();
                WaitTimer(200);
                break;
            }
            if (CheckHitKey(KEY_INPUT_Q) == 1) {
                hall.quickMode = hall.quickMode == 1 ? 0 : 1;
                DrawStatusScreen();
                Heading(100, hall.quickMode == 1 ? "クイックモードONに変更" : "クイックモードOFFに変更");
                ScreenFlip();
                WaitKey();
                WaitTimer(200);
                break;
            }
            if (CheckHitKey(KEY_INPUT_R) == 1) {
                Reveal("今の台を捨てます");
                return ChangeMachine();
            }
            if (CheckHitKey(KEY_INPUT_ESCAPE) == 1) {
                Reveal("終了します");
                SettleMachine();
                return true;
            }
            if (CheckHitKey(KEY_INPUT_SPACE) == 1) {
                WaitTimer(200);
                return false;
            }
            Sleep(1);
            if (ProcessMessage() == -1) return true;
        }
    }
}

// True when the play loop is to return.
bool InvestmentPrompt() {
    DrawStatusScreen();
    DrawString(200, 220, "追加投資しますか？", White(), 0);
    DrawString(180, 260, "ENTERかSPACEで追加投資", White(), 0);
    DrawString(180, 280, "Rキーで捨て、ESCキーで終了", White(), 0);
    ScreenFlip();
    WaitForNewKey();

    for (;;) {
        char keys[256] = {};
        GetHitKeyStateAll(keys);
        if (keys[KEY_INPUT_ESCAPE] == 1) {
            Reveal("終了します");
            SettleMachine();
            return true;
        }
        if (keys[KEY_INPUT_R] == 1) {
            Reveal("今の台を捨てます");
            return ChangeMachine();
        }
        if (keys[KEY_INPUT_RETURN] == 1 || keys[KEY_INPUT_SPACE] == 1 || keys[KEY_INPUT_NUMPADENTER] == 1) {
            Invest();
            WaitTimer(200);
            return false;
        }
        Sleep(1);
        if (ProcessMessage() == -1) return true;
    }
}

bool NoFundsForAFreshMachine() { return hall.session.gamesPlayed == 0 && hall.wallet.funds < 1; }

}  // namespace

// [SECTION] the frame

// After a change of machine the frame goes on with the next step, so the new
// machine's first game can be played before its first status screen.
void PlayLoop() {
    MachineSession& m = hall.session;
    for (;;) {
        Sleep(1);
        if (ProcessMessage() == -1) return;

        DrawStatusScreen();
        ScreenFlip();

        if (m.historyCount > HistorySize - 1) {
            Headline("不具合(記録数が200越え)");
            if (ChangeMachine()) return;
        }
        // Tested only here, so the last game's status screen has been shown.
        if (m.gamesPlayed >= LastGame) {
            Headline("本日は閉店");
            Reveal("お疲れ様でした");
            if (ChangeMachine()) return;
        }
        if (CheckHitKey(KEY_INPUT_R) == 1) {
            Reveal("今の台を捨てます");
            if (ChangeMachine()) return;
        }
        if (CheckHitKey(KEY_INPUT_ESCAPE) == 1) {
            Reveal("終了します");
            SettleMachine();
            return;
        }
        if (CheckHitKey(KEY_INPUT_SPACE) == 1 && PauseMenu()) return;

        if (NoFundsForAFreshMachine()) {
            GameOver();
            return;
        }
        if (m.coins < 3) {
            // No thousand left to put in: the coins in hand are not settled.
            if (hall.wallet.funds - m.investment < 1) {
                GameOver();
                return;
            }
            if (hall.quickMode == 1) {
                Invest();
            } else if (InvestmentPrompt()) {
                return;
            }
        }
        if (NoFundsForAFreshMachine()) {
            GameOver();
            return;
        }

        PlayOneGame();
    }
}
