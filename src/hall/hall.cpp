// Start-up and the top of the program: the hall is the entrance, then one
// machine after another until the player leaves or the window is gone.
#include "hall/hall.h"

#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "kit/kit.h"
#include "play/play.h"


int WinMain() {
    SetMainWindowText("Zelvane");
    ChangeWindowMode(1);
    SetWindowUserCloseEnableFlag(0);
    SetOutApplicationLogValidFlag(0);
    if (DxLib_Init() == -1) return -1;
    SetDrawScreen(DX_SCREEN_BACK);
    SetMouseDispFlag(1);
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    RunHall();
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
