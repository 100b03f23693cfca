// The play loop: one game per frame, the keys that leave or pause a machine,
// the pause menu and the investment prompt. Each screen's keys are a table;
// each way of leaving a machine is written once.
//
// [SECTION] leaving a machine
// [SECTION] pause menu and investment prompt: keys as tables
// [SECTION] the frame: its steps in order
#include <span>
#include <vector>

#include "core/hall_state.h"
#include "core/saturate.h"
#include "display/display.h"
#include "files/files.h"
#include "record/record.h"
#include "kit/kit.h"
#include "text/text.h"
#include "play/play.h"
#include "play/play_local.h"

namespace {

constexpr MachineEnd KeepPlaying = MachineEnd::StillPlaying;

void Heading(int x, const char* text) { DrawStringToHandle(x, 180, Tr(text), White(), hall.bigFont, 0); }

// [SECTION] leaving a machine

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

// The player leaves the machine for another: its setting is shown, then it
// is settled.
MachineEnd Abandon() {
    Reveal(TrLater("今の台を捨てます"));
    SettleMachine(MachineEnd::Abandoned);
    return MachineEnd::Abandoned;
}

// The player leaves the hall.
MachineEnd Quit() {
    Reveal(TrLater("終了します"));
    SettleMachine(MachineEnd::Quit);
    return MachineEnd::Quit;
}

MachineEnd CloseTheHall() {
    Headline(TrLater("本日は閉店"));
    Reveal(TrLater("お疲れ様でした"));
    SettleMachine(MachineEnd::Closed);
    return MachineEnd::Closed;
}

MachineEnd EndWithFullHistory() {
    Headline(TrLater("不具合(記録数が200越え)"));
    SettleMachine(MachineEnd::HistoryFull);
    return MachineEnd::HistoryFull;
}

MachineEnd EndTheWallet() {
    GameOver();
    return MachineEnd::GameOver;
}

void Invest() {
    MachineSession& m = hall.session;
    m.investment = SaturatingAdd(m.investment, 1);
    m.coins = SaturatingAdd(m.coins, hall.wallet.lendRate);
    AppendHistory(3);
    KeepMachine();
}

// [SECTION] pause menu and investment prompt: keys as tables

// A screen's key and what it does. `done` tells the screen's loop to stop and
// hand `end` (KeepPlaying: go on with the frame) back to the frame.
struct KeyOutcome {
    bool done;
    MachineEnd end;
};

struct ScreenKey {
    int code;
    KeyOutcome (*act)();
};

// A screen shown over the status screen and its wait, then back to its menu.
KeyOutcome BackToMenu() {
    ScreenFlip();
    WaitKey();
    WaitTimer(200);
    return {false, KeepPlaying};
}

KeyOutcome ShowOdds() {
    ShowOddsTable();
    return BackToMenu();
}

// The odds file is read again: the installation keeps no odds after its draw.
KeyOutcome ShowEstimate() {
    SettingOdds odds;
    if (ReadSettingOdds(odds)) return {true, MachineEnd::WindowGone};
    ShowSettingEstimate(odds);
    return BackToMenu();
}

KeyOutcome SwitchQuickMode() {
    hall.quickMode = hall.quickMode == 1 ? 0 : 1;
    DrawStatusScreen();
    Heading(100, hall.quickMode == 1 ? TrLater("クイックモードONに変更") : TrLater("クイックモードOFFに変更"));
    return BackToMenu();
}

// Back to the menu at once, which shows the new state.
KeyOutcome SwitchSound() {
    ChooseMute(hall.mute == 1 ? 0 : 1);
    return {false, KeepPlaying};
}

KeyOutcome Resume() {
    WaitTimer(200);
    return {true, KeepPlaying};
}

KeyOutcome InvestAndPlayOn() {
    Invest();
    WaitTimer(200);
    return {true, KeepPlaying};
}

KeyOutcome AbandonFromMenu() { return {true, Abandon()}; }
KeyOutcome QuitFromMenu() { return {true, Quit()}; }

// Tested in this order; the first key down wins.
constexpr ScreenKey pauseKeys[] = {
    {KEY_INPUT_S, ShowOdds},
    {KEY_INPUT_Q, SwitchQuickMode},
    {KEY_INPUT_E, ShowEstimate},
    {KEY_INPUT_V, SwitchSound},
    {KEY_INPUT_R, AbandonFromMenu},
    {KEY_INPUT_ESCAPE, QuitFromMenu},
    {KEY_INPUT_SPACE, Resume},
};

constexpr ScreenKey promptKeys[] = {
    {KEY_INPUT_ESCAPE, QuitFromMenu},
    {KEY_INPUT_R, AbandonFromMenu},
    {KEY_INPUT_RETURN, InvestAndPlayOn},
    {KEY_INPUT_SPACE, InvestAndPlayOn},
    {KEY_INPUT_NUMPADENTER, InvestAndPlayOn},
};

const ScreenKey* FirstKeyDown(std::span<const ScreenKey> keys) {
    for (const ScreenKey& key : keys) {
        if (CheckHitKey(key.code) == 1) return &key;
    }
    return nullptr;
}

// Waits for a new key, then polls until one of `keys` is down and does it.
KeyOutcome RunKeys(std::span<const ScreenKey> keys) {
    std::vector<int> codes;
    for (const ScreenKey& key : keys) codes.push_back(key.code);
    SetScreenKeys(codes.data(), static_cast<int>(codes.size()));
    WaitKey();
    for (;;) {
        if (const ScreenKey* key = FirstKeyDown(keys)) return key->act();
        Sleep(1);
        if (ProcessMessage() == -1) return {true, MachineEnd::WindowGone};
    }
}

MachineEnd PauseMenu() {
    KeepMachine();
    for (;;) {
        DrawStatusScreen();
        Heading(200, TrLater("一時停止中"));
        DrawString(150, 220, Tr("Sキーでこの機種の設定ごとの確率を表示"), White(), 0);
        DrawString(150, 240, Tr("QキーでクイックモードONOFF"), White(), 0);
        DrawString(150, 260, Tr("Eキーで設定推測"), White(), 0);
        DrawString(150, 280, Tr(hall.mute == 1 ? TrLater("Vキーで音を出す(いまは消音中)") : TrLater("Vキーで消音(いまは音あり)")),
                   White(), 0);
        ScreenFlip();
        const KeyOutcome outcome = RunKeys(pauseKeys);
        if (outcome.done) return outcome.end;
    }
}

MachineEnd InvestmentPrompt() {
    DrawStatusScreen();
    DrawString(200, 220, Tr("追加投資しますか？"), White(), 0);
    DrawString(180, 260, Tr("ENTERかSPACEで追加投資"), White(), 0);
    DrawString(180, 280, Tr("Rキーで捨て、ESCキーで終了"), White(), 0);
    ScreenFlip();
    return RunKeys(promptKeys).end;
}

bool NoFundsForAFreshMachine() { return hall.session.gamesPlayed == 0 && hall.wallet.funds < 1; }

// [SECTION] the frame: its steps in order

MachineEnd ShowTheMachine() {
    Sleep(1);
    if (ProcessMessage() == -1) return MachineEnd::WindowGone;
    // A page out of sight may be frozen or discarded without a word.
    if (GetPageHidden() == 1) KeepMachine();
    DrawStatusScreen();
    ScreenFlip();
    return KeepPlaying;
}

MachineEnd CheckTheHistory() {
    return hall.session.historyCount > HistorySize - 1 ? EndWithFullHistory() : KeepPlaying;
}

// Tested only after the status screen, so the last game's screen has been shown.
MachineEnd CheckTheClosing() { return hall.session.gamesPlayed >= DayGames ? CloseTheHall() : KeepPlaying; }

MachineEnd KeyAbandon() { return CheckHitKey(KEY_INPUT_R) == 1 ? Abandon() : KeepPlaying; }
MachineEnd KeyQuit() { return CheckHitKey(KEY_INPUT_ESCAPE) == 1 ? Quit() : KeepPlaying; }
MachineEnd KeyPause() { return CheckHitKey(KEY_INPUT_SPACE) == 1 ? PauseMenu() : KeepPlaying; }

// Game over when nothing is left to bet or put in; otherwise another 1000 yen
// when fewer than 3 coins remain, asked for unless in quick mode.
MachineEnd CheckTheFunds() {
    if (NoFundsForAFreshMachine()) return EndTheWallet();
    if (hall.session.coins >= GameBet) return KeepPlaying;
    // No thousand left to put in: the coins in hand are not settled.
    if (SaturatingSub(hall.wallet.funds, hall.session.investment) < 1) return EndTheWallet();
    if (hall.quickMode == 1) {
        Invest();
        return KeepPlaying;
    }
    return InvestmentPrompt();
}

// A new machine after a change in the middle of a frame is checked again here.
MachineEnd CheckTheNewMachine() { return NoFundsForAFreshMachine() ? EndTheWallet() : KeepPlaying; }

MachineEnd PlayTheGame() {
    PlayOneGame();
    KeepMachineWhenDue();
    return KeepPlaying;
}

constexpr MachineEnd (*frameSteps[])() = {
    ShowTheMachine, CheckTheHistory, CheckTheClosing,    KeyAbandon, KeyQuit,
    KeyPause,       CheckTheFunds,   CheckTheNewMachine, PlayTheGame,
};
constexpr int FrameStepCount = sizeof frameSteps / sizeof frameSteps[0];

}  // namespace

MachineEnd AbandonMachine() { return Abandon(); }

PlayResult PlayLoop(int firstStep) {
    int step = firstStep >= 0 && firstStep < FrameStepCount ? firstStep : 0;
    for (;; step = (step + 1) % FrameStepCount) {
        const MachineEnd end = frameSteps[step]();
        // A machine whose run is cut short (a signal, a closed page) is kept
        // as it stands, to be offered at the next start.
        if (end == MachineEnd::WindowGone) KeepMachine();
        if (end != KeepPlaying) return {end, (step + 1) % FrameStepCount};
    }
}
