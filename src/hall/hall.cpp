// Start-up and the top of the program: the hall is the entrance, then one
// machine after another until the player leaves or the window is gone.
#include "hall/hall.h"

#include <cstdio>

#include "core/book.h"
#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "kit/kit.h"
#include "play/play.h"

namespace {

// What the book needs from the start of a machine: a game over resets both.
struct MachineStart {
    int day;
    int gameOverCount;
};

const char* EndName(MachineEnd end, bool gameOver) {
    if (gameOver) return "gameover";
    switch (end) {
    case MachineEnd::Abandoned: return "abandon";
    case MachineEnd::Closed: return "closed";
    case MachineEnd::HistoryFull: return "history";
    default: return "quit";
    }
}

// One row of the balance book for the machine that just ended.
void RecordInBook(MachineEnd end, const MachineStart& start) {
    const MachineSession& m = hall.session;
    const Wallet& w = hall.wallet;
    DATEDATA date{};
    GetDateTime(&date);
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Mon, date.Day, date.Hour,
                  date.Min, date.Sec);
    BookRow row;
    row.time = time;
    row.day = start.day;
    row.machineType = m.machineType;
    row.typeName = MachineTypeName(m.machineType);
    row.setting = m.setting + 1;
    row.games = m.gamesPlayed;
    row.big = m.bigCount;
    row.reg = m.regCount;
    row.grapes = m.grapeCount;
    row.moneyIn = m.investment;
    row.coinsAtEnd = m.coins;
    row.moneyOut = m.exchanged;
    row.fundsAfter = w.funds;
    row.lendRate = w.lendRate;
    row.exchangeRate = w.exchangeRate;
    row.end = EndName(end, w.gameOverCount != start.gameOverCount);
    row.quickMode = hall.quickMode;
    row.settingDisplay = hall.settingDisplay;
    AppendBookRow(row);
}

// The window's size and mode as the player left them, remembered when they
// differ from what the window opened with.
void RememberTheWindow(int openedScale, int openedWindowed) {
    const int scale = GetWindowScale(), windowed = GetWindowModeFlag();
    if (scale == openedScale && windowed == openedWindowed) return;
    hall.settings.scale = scale;
    hall.settings.fullScreen = windowed == 1 ? 0 : 1;
    SaveSettings(hall.settings);
}

}  // namespace

int WinMain() {
    SetMainWindowText("Zelvane");
    // Windowed, unless the player last left the game over the whole screen.
    ChangeWindowMode(hall.settings.fullScreen == 1 ? 0 : 1);
    SetWindowUserCloseEnableFlag(0);
    SetOutApplicationLogValidFlag(0);
    if (DxLib_Init() == -1) return -1;
    SetDrawScreen(DX_SCREEN_BACK);
    SetMouseDispFlag(1);
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    const int openedScale = GetWindowScale(), openedWindowed = GetWindowModeFlag();
    RunHall();
    RememberTheWindow(openedScale, openedWindowed);
    DxLib_End();
    return 0;
}

void RunHall() {
    RunEntrance();
    PlayMachines();
}

void PlayMachines() {
    int firstStep = 0;
    while (hall.quitRequested == 0) {
        const MachineStart start = {hall.wallet.days, hall.wallet.gameOverCount};
        const PlayResult result = PlayLoop(firstStep);
        // A window that went away ended nothing the player chose.
        if (result.end != MachineEnd::WindowGone) RecordInBook(result.end, start);
        if (!LeadsToNextMachine(result.end)) return;
        RunEntrance();
        if (hall.quitRequested == 1) return;
        // An entrance that met a closed window installed nothing: the old
        // history may be full and the coins are the settled ones, so stop here.
        if (ProcessMessage() == -1) return;
        WaitTimer(200);
        firstStep = result.nextStep;
    }
}
