// Start-up and the top of the program: the hall is the entrance, then one
// machine after another until the player leaves or the window is gone.
#include "hall/hall.h"

#include <cstdio>

#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "kit/kit.h"
#include "play/play.h"

namespace {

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

int ExitStatus() {
    if (hall.kept.notSettled) {
        std::fprintf(stderr, "zelvane: the program ends with its last machine not settled; it is offered at the next start\n");
        return 1;
    }
    if (!hall.files.walletSaveFailed) return 0;
    std::fprintf(stderr, "zelvane: the program ends with the wallet not saved\n");
    return 1;
}

void RunHall() {
    CheckMediaFiles();
    RunEntrance();
    PlayMachines();
}

void PlayMachines() {
    int firstStep = 0;
    while (hall.quitRequested == 0) {
        // The machine's row in the book is saved with its settlement.
        const PlayResult result = PlayLoop(firstStep);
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
