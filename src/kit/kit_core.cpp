// Start-up and shut-down, the message pump, timed waits and random numbers.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <ctime>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace kit {

KitState state;

void ResetKit() {
    ReleaseFonts();
    ReleaseImages();
    ReleaseSounds();
    if (state.ttfStarted) TTF_Quit();
    state = KitState();
}

}  // namespace kit

using kit::state;

// [SECTION] start-up and shut-down

int SetMainWindowText(const char* title) {
    state.title = title ? title : "";
    return 0;
}

int ChangeWindowMode(int windowed) {
    state.windowed = windowed;
    return 0;
}

int SetWindowUserCloseEnableFlag(int enable) {
    state.userCloseEnabled = enable;
    return 0;
}

// The kit writes no log either way.
int SetOutApplicationLogValidFlag(int valid) {
    state.logEnabled = valid;
    return 0;
}

int DxLib_Init() {
    if (state.initialised) return 0;
    if (!kit::PlatformInit(state.title.c_str())) return -1;
    state.initialised = true;
    state.windowGone = false;
    state.ttfStarted = TTF_Init() == 0;
    state.rng.seed(state.seedFixed ? state.fixedSeed : kit::PlatformSeed());
    std::fill(state.backBuffer.begin(), state.backBuffer.end(), 0u);
    kit::OpenDefaultFont();
    return 0;
}

int DxLib_End() {
    if (!state.initialised) return -1;
    kit::ReleaseFonts();
    kit::ReleaseImages();
    kit::ReleaseSounds();
    if (state.ttfStarted) TTF_Quit();
    state.ttfStarted = false;
    IMG_Quit();
    kit::PlatformShutdown();
    state.initialised = false;
    return 0;
}

int SetRandomSeed(uint32_t seed) {
    state.seedFixed = true;
    state.fixedSeed = seed;
    return 0;
}

int SetWindowScale(int scale) {
    if (scale < 1) return -1;
    state.windowScale = scale;
    return 0;
}

int SetDrawScreen(int screen) {
    state.drawScreen = screen;
    return 0;
}

int SetMouseDispFlag(int visible) {
    state.mouseVisible = visible;
    return 0;
}

// [SECTION] message pump and waits

int ProcessMessage() {
    if (state.windowGone) return -1;
    if (!kit::PlatformPump()) {
        state.windowGone = true;
        return -1;
    }
    return 0;
}

void Sleep(int ms) { kit::PlatformSleep(ms); }

int GetNowCount() { return kit::PlatformNow(); }

int WaitTimer(int ms) {
    int start = kit::PlatformNow();
    while (kit::PlatformNow() - start < ms) {
        ProcessMessage();
        kit::PlatformSleep(1);
    }
    return 0;
}

int WaitKey() {
    for (;;) {
        if (ProcessMessage() != 0) return 0;
        if (CheckHitKeyAll(DX_CHECKINPUT_ALL) == 0) break;
        kit::PlatformSleep(1);
    }
    for (;;) {
        if (ProcessMessage() != 0) return 0;
        int key = CheckHitKeyAll(DX_CHECKINPUT_ALL);
        if (key != 0) return key;
        kit::PlatformSleep(1);
    }
}

// [SECTION] the date

int GetDateTime(DATEDATA* date) {
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) return -1;
    *date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return 0;
}

// [SECTION] random numbers

int GetRand(int max) {
    if (state.logRand) state.randLog.push_back(max);
    if (state.randQueueNext < state.randQueue.size()) return state.randQueue[state.randQueueNext++];
    if (max <= 0) return 0;
    // A distribution over the exact range: no modulo bias.
    std::uniform_int_distribution<int> range(0, max);
    return range(state.rng);
}
