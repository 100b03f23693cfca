// Start-up and the top-level flow: prepare the kit, run the hall, shut down.
#include "core/hall.h"

#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "kit/kit.h"
#include "play/play.h"

int WinMain() {
    SetMainWindowText("Zelvane");
    ChangeWindowMode(1);
    SetWindowUserCloseEnableFlag(0);
    // This setting must come before DxLib_Init to take effect.
    SetOutApplicationLogValidFlag(0);
    if (DxLib_Init() == -1) return -1;
    SetDrawScreen(DX_SCREEN_BACK);
    SetMouseDispFlag(1);
    // Font handles need the library running, so they are made only after DxLib_Init succeeds.
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    RunHall();
    DxLib_End();
    return 0;
}

void RunHall() {
    RunEntrance();
    // Returning instead of exiting lets WinMain still reach DxLib_End.
    if (hall.quitRequested == 1) return;
    PlayLoop();
}
