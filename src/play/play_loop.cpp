// The play loop: one game per frame, the keys that leave or pause a machine,
// the pause menu and the investment prompt. Each screen's keys are a table;
// each way of leaving a machine is written once.
//
// [SECTION] leaving a machine
// [SECTION] pause menu and investment prompt: keys as tables
// [SECTION] the frame: its steps in order
#include <span>
#include <string>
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
// is settled. A machine of the floor is left without its setting, which the
// floor shows at the closing with every other machine's.
MachineEnd Abandon() {
    if (hall.floor.playing) Headline(TrLater("今の台を捨てます"));
    else Reveal(TrLater("今の台を捨てます"));
    SettleMachine(MachineEnd::Abandoned);
    return MachineEnd::Abandoned;
}

// The player leaves the hall.
MachineEnd Quit() {
    if (hall.floor.playing) Headline(TrLater("終了します"));
    else Reveal(TrLater("終了します"));
    SettleMachine(MachineEnd::Quit);
    return MachineEnd::Quit;
}

MachineEnd CloseTheHall() {
    Headline(TrLater("本日は閉店"));
    if (!hall.floor.playing) Reveal(TrLater("お疲れ様でした"));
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
    const char* keyName;  // as the key help prints it
    const char* help;     // what it does, for the key help
};

// What the keys of the screens do, each told once.
constexpr const char* LeaveHelp = TrLater("台を捨てる");
constexpr const char* QuitHelp = TrLater("設定を見て精算し、ゲーム終了");
constexpr const char* KeysHelp = TrLater("この説明");

// A screen's key table as the key help's lines: keys that do the same
// share a line.
std::vector<KeyHelpLine> HelpLines(std::span<const ScreenKey> keys) {
    std::vector<KeyHelpLine> lines;
    for (const ScreenKey& key : keys) {
        if (!lines.empty() && lines.back().what == key.help) {
            if (lines.back().keys.find(key.keyName) == std::string::npos)
                lines.back().keys += std::string(", ") + key.keyName;
            continue;
        }
        lines.push_back({key.keyName, key.help});
    }
    return lines;
}

// The key help over the screen as it stands until a key is pressed.
void ShowKeys(std::span<const ScreenKey> keys) {
    DrawKeyHelp(HelpLines(keys));
    ScreenFlip();
    WaitKey();
}

// A screen shown over the status screen and its wait, then back to its menu.
KeyOutcome BackToMenu() {
    ScreenFlip();
    WaitKey();
    WaitTimer(200);
    return {false, KeepPlaying};
}

KeyOutcome ShowOdds() {
    ShowUntilKey(ShowOddsTable);
    WaitTimer(200);
    return {false, KeepPlaying};
}

// The odds file is read again: the installation keeps no odds after its draw.
KeyOutcome ShowEstimate() {
    SettingOdds odds;
    if (ReadSettingOdds(odds)) return {true, MachineEnd::WindowGone};
    ShowUntilKey([&odds] { ShowSettingEstimate(odds); });
    WaitTimer(200);
    return {false, KeepPlaying};
}

KeyOutcome SwitchQuickSpeed() {
    ChooseQuickSpeed((hall.quickSpeed + 1) % QuickSpeedCount);
    return {false, KeepPlaying};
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
KeyOutcome ShowPauseKeys();
KeyOutcome ShowPromptKeys();

// Tested in this order; the first key down wins.
constexpr ScreenKey pauseKeys[] = {
    {KEY_INPUT_S, ShowOdds, "S", TrLater("設定ごとの確率")},
    {KEY_INPUT_Q, SwitchQuickMode, "Q", TrLater("クイックモードの切替")},
    {KEY_INPUT_W, SwitchQuickSpeed, "W", TrLater("クイックの速さの切替")},
    {KEY_INPUT_E, ShowEstimate, "E", TrLater("設定推測")},
    {KEY_INPUT_V, SwitchSound, "V", TrLater("音の切替")},
    {KEY_INPUT_R, AbandonFromMenu, "R", LeaveHelp},
    {KEY_INPUT_ESCAPE, QuitFromMenu, "ESC", QuitHelp},
    {KEY_INPUT_SPACE, Resume, "SPACE", TrLater("再開")},
    {KEY_INPUT_F1, ShowPauseKeys, "F1", KeysHelp},
};

constexpr ScreenKey promptKeys[] = {
    {KEY_INPUT_ESCAPE, QuitFromMenu, "ESC", QuitHelp},
    {KEY_INPUT_R, AbandonFromMenu, "R", LeaveHelp},
    {KEY_INPUT_RETURN, InvestAndPlayOn, "ENTER", TrLater("千円を追加投資")},
    {KEY_INPUT_SPACE, InvestAndPlayOn, "SPACE", TrLater("千円を追加投資")},
    {KEY_INPUT_NUMPADENTER, InvestAndPlayOn, "ENTER", TrLater("千円を追加投資")},
    {KEY_INPUT_F1, ShowPromptKeys, "F1", KeysHelp},
};

// Back to the screen, drawn afresh, which waits for a new key.
KeyOutcome ShowPauseKeys() {
    ShowKeys(pauseKeys);
    return {false, KeepPlaying};
}
KeyOutcome ShowPromptKeys() {
    ShowKeys(promptKeys);
    return {false, KeepPlaying};
}

// What the keys do, for the page's touch keys.
void NameKeys(std::span<const ScreenKey> keys) {
    std::vector<int> codes;
    std::vector<const char*> names;
    for (const ScreenKey& key : keys) {
        codes.push_back(key.code);
        names.push_back(Tr(key.help));
    }
    SetKeyNames(codes.data(), names.data(), static_cast<int>(codes.size()));
}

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
    NameKeys(keys);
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
        const char* sound = CheckSoundDevice() != 1 ? NoSoundDevice
                            : hall.mute == 1   ? TrLater("Vキーで音を出す(いまは消音中)")
                                               : TrLater("Vキーで消音(いまは音あり)");
        DrawString(150, 280, Tr(sound), White(), 0);
        DrawFormatString(150, 300, White(), Tr("Wキーでクイックの速さ切替(いまは%s)"), Tr(QuickSpeedName(hall.quickSpeed)));
        ScreenFlip();
        const KeyOutcome outcome = RunKeys(pauseKeys);
        if (outcome.done) return outcome.end;
    }
}

MachineEnd InvestmentPrompt() {
    for (;;) {
        DrawStatusScreen();
        DrawString(200, 220, Tr("追加投資しますか？"), White(), 0);
        DrawString(180, 260, Tr("ENTERかSPACEで追加投資"), White(), 0);
        DrawString(180, 280, Tr("Rキーで捨て、ESCキーで終了"), White(), 0);
        ScreenFlip();
        const KeyOutcome outcome = RunKeys(promptKeys);
        if (outcome.done) return outcome.end;
    }
}

bool NoFundsForAFreshMachine() { return hall.session.gamesPlayed == 0 && hall.wallet.funds < 1; }

// [SECTION] the frame: its steps in order

// Quick mode plays its speed's games between two frames: the games since the
// last frame, and when it began on the kit's clock.
int frameGames = 0;
int frameStartMs = 0;
constexpr int FrameMs = 16;               // as many as fit in a frame's time at the top speed
constexpr int TopSpeedFrameGames = 100000;  // and never more (a clock that stands still)

bool MoreGamesThisFrame() {
    if (hall.quickMode != 1 || frameGames == 0) return false;
    const int speed = QuickSpeeds[hall.quickSpeed];
    if (speed > 0) return frameGames < speed;
    return frameGames < TopSpeedFrameGames && GetNowCount() - frameStartMs < FrameMs;
}

MachineEnd ShowTheMachine() {
    if (MoreGamesThisFrame()) return KeepPlaying;
    frameGames = 0;
    Sleep(1);
    if (ProcessMessage() == -1) return MachineEnd::WindowGone;
    // A page out of sight may be frozen or discarded without a word.
    if (GetPageHidden() == 1) KeepMachine();
    DrawStatusScreen();
    ScreenFlip();
    frameStartMs = GetNowCount();
    return KeepPlaying;
}

MachineEnd CheckTheHistory() {
    return hall.session.historyCount > HistorySize - 1 ? EndWithFullHistory() : KeepPlaying;
}

// Tested only after the status screen, so the last game's screen has been
// shown. A machine of the floor closes with the floor's day.
MachineEnd CheckTheClosing() {
    const bool closed = hall.floor.playing ? FloorClosed(hall.floor.state) : hall.session.gamesPlayed >= DayGames;
    return closed ? CloseTheHall() : KeepPlaying;
}

// The keys a frame reads, in the order of its steps; for the key help.
constexpr ScreenKey playKeys[] = {
    {KEY_INPUT_R, nullptr, "R", LeaveHelp},
    {KEY_INPUT_ESCAPE, nullptr, "ESC", QuitHelp},
    {KEY_INPUT_SPACE, nullptr, "SPACE", TrLater("一時停止")},
    {KEY_INPUT_F1, nullptr, "F1", KeysHelp},
};

MachineEnd KeyAbandon() {
    NameKeys(playKeys);  // the first of the frame's keys: what they do, for the page
    return CheckHitKey(playKeys[0].code) == 1 ? Abandon() : KeepPlaying;
}
MachineEnd KeyQuit() { return CheckHitKey(playKeys[1].code) == 1 ? Quit() : KeepPlaying; }
MachineEnd KeyPause() { return CheckHitKey(playKeys[2].code) == 1 ? PauseMenu() : KeepPlaying; }

// The key help stops the frame where it stands: no game is played, and the
// next frame starts again with the status screen.
bool frameStopped = false;
MachineEnd KeyHelp() {
    if (CheckHitKey(playKeys[3].code) != 1) return KeepPlaying;
    ShowKeys(playKeys);
    frameStopped = true;
    return KeepPlaying;
}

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
    ++frameGames;
    // Faster than a game a frame, the keeps come once a second.
    KeepMachineWhenDue(hall.quickMode != 1 || QuickSpeeds[hall.quickSpeed] == 1);
    return KeepPlaying;
}

constexpr MachineEnd (*frameSteps[])() = {
    ShowTheMachine, CheckTheHistory, CheckTheClosing,    KeyAbandon,  KeyQuit,
    KeyPause,       KeyHelp,         CheckTheFunds,      CheckTheNewMachine, PlayTheGame,
};
constexpr int FrameStepCount = sizeof frameSteps / sizeof frameSteps[0];

}  // namespace

MachineEnd AbandonMachine() { return Abandon(); }

std::vector<KeyHelpLine> PlayKeyHelp(PlayScreen screen) {
    switch (screen) {
    case PlayScreen::PauseMenu: return HelpLines(pauseKeys);
    case PlayScreen::InvestmentPrompt: return HelpLines(promptKeys);
    case PlayScreen::Playing: break;
    }
    return HelpLines(playKeys);
}

PlayResult PlayLoop(int firstStep) {
    frameGames = 0;
    int step = firstStep >= 0 && firstStep < FrameStepCount ? firstStep : 0;
    for (;; step = (step + 1) % FrameStepCount) {
        const MachineEnd end = frameSteps[step]();
        // A machine whose run is cut short (a signal, a closed page) is kept
        // as it stands, to be offered at the next start.
        if (end == MachineEnd::WindowGone) KeepMachine();
        if (end != KeepPlaying) return {end, (step + 1) % FrameStepCount};
        if (frameStopped) {
            frameStopped = false;
            step = -1;  // the next frame
        }
    }
}
