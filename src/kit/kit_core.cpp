// Start-up and shut-down, the message pump, timed waits and random numbers.
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>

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

// The title names the window.
int SetMainWindowText(const char* title) {
    state.title = title ? title : "";
    return 0;
}

// 0 opens the window over the whole screen.
int ChangeWindowMode(int windowed) {
    state.windowed = windowed;
    return 0;
}

// With 0 the window's close button, Alt+F4 and the system menu do nothing.
int SetWindowUserCloseEnableFlag(int enable) {
    state.userCloseEnabled = enable;
    if (state.initialised) kit::PlatformSetCloseEnabled(enable != 0);
    return 0;
}

// With 0 the libraries under the kit (video, sound) print nothing of their
// own; the kit's few lines about failures that stop the program stay.
// Read when the window opens.
int SetOutApplicationLogValidFlag(int valid) {
    state.logEnabled = valid;
    return 0;
}

// Without a face for the texts the window half does not start: the player
// would see screens without a word on them.
int DxLib_Init() {
    if (state.initialised) return 0;
    state.ttfStarted = TTF_Init() == 0;
    const bool fontFound = kit::OpenDefaultFont();
    kit::StartSettings settings;
    settings.title = state.title;
    settings.windowed = state.windowed != 0;
    settings.userCloseEnabled = state.userCloseEnabled != 0;
    settings.logEnabled = state.logEnabled != 0;
    settings.cursorVisible = state.mouseVisible != 0;
    settings.fontFound = fontFound;
    settings.scale = state.windowScale;
    if (!kit::PlatformInit(settings)) {
        kit::ReleaseFonts();
        if (state.ttfStarted) TTF_Quit();
        state.ttfStarted = false;
        return -1;
    }
    state.initialised = true;
    state.windowGone = false;
    state.rng.seed(state.seedFixed ? state.fixedSeed : kit::PlatformSeed());
    std::fill(state.backBuffer.begin(), state.backBuffer.end(), 0u);
    kit::TouchedAll();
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

int SetSoundMute(int mute) {
    state.soundMute = mute != 0;
    return 0;
}

int GetWindowScale() { return state.initialised ? kit::PlatformWindowScale() : state.windowScale; }

int GetWindowModeFlag() {
    if (!state.initialised) return state.windowed != 0;
    return kit::PlatformFullScreen() ? 0 : 1;
}

// The back screen (shown by ScreenFlip) or the front screen (each drawing
// shows at the next message pump); any other screen is refused.
int SetDrawScreen(int screen) {
    if (screen != DX_SCREEN_BACK && screen != DX_SCREEN_FRONT) return -1;
    state.drawScreen = screen;
    return 0;
}

// Shows or hides the mouse cursor over the window.
int SetMouseDispFlag(int visible) {
    state.mouseVisible = visible;
    if (state.initialised) kit::PlatformSetCursorVisible(visible != 0);
    return 0;
}

// [SECTION] message pump and waits

int ProcessMessage() {
    if (state.windowGone) return -1;
    if (state.drawScreen == DX_SCREEN_FRONT && kit::AnythingTouched()) {
        kit::PlatformShow(state.backBuffer.data(), state.dirtyTop, state.dirtyBottom);
        kit::Shown();
    }
    if (!kit::PlatformPump()) {
        state.windowGone = true;
        return -1;
    }
    kit::InputPumped();
    return 0;
}

// The pause of the program's polling loops: it ends early when an input
// changes and stretches while nothing happens (PlatformIdle).
void Sleep(int ms) { kit::PlatformIdle(ms); }

int GetNowCount() { return kit::PlatformNow(); }

int WaitTimer(int ms) {
    const int start = kit::PlatformNow();
    for (int left = ms; left > 0; left = ms - (kit::PlatformNow() - start)) {
        ProcessMessage();
        kit::PlatformWait(left);
    }
    return 0;
}

// The keys down when the press ends the wait are noted: the screen shown
// next does not read them until they are released (NextScreenShown).
int WaitKey() {
    kit::PlatformKeyWait(true);
    int key = 0;
    for (;;) {
        if (ProcessMessage() != 0) break;
        if (CheckHitKeyAll(DX_CHECKINPUT_ALL) == 0) break;
        kit::PlatformIdle(1);
    }
    while (!state.windowGone) {
        if (ProcessMessage() != 0) break;
        key = CheckHitKeyAll(DX_CHECKINPUT_ALL);
        if (key != 0) {
            for (int code = 1; code < 256; ++code)
                if (kit::KeyHeld(code)) state.endedWait[code] = true;
            break;
        }
        kit::PlatformIdle(1);
    }
    kit::PlatformKeyWait(false);
    return key;
}

int GetPageHidden() { return kit::PlatformPageHidden() ? 1 : 0; }

int SetKeyNames(const int* codes, const char* const* names, int count) {
    if (count < 0 || (count > 0 && (!codes || !names))) return -1;
    kit::PlatformKeyNames(codes, names, count);
    return 0;
}

int SayLine(const char* line) {
    if (!line) return -1;
    kit::PlatformSay(line);
    return 0;
}

int SetScreenFigures(const char* line) {
    if (!line) return -1;
    kit::PlatformFigures(line);
    return 0;
}

int GetTouchInput() { return kit::PlatformTouch() ? 1 : 0; }

int GetPressPoint(int* x, int* y) {
    int px = -1, py = -1;
    const bool pressed = kit::PlatformPressPoint(&px, &py);
    if (x) *x = pressed ? px : -1;
    if (y) *y = pressed ? py : -1;
    return pressed ? 0 : -1;
}

// [SECTION] the date

int GetDateTime(DATEDATA* date) {
    std::tm local{};
    if (!kit::PlatformLocalTime(local)) return -1;
    *date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    return 0;
}

// [SECTION] random numbers

int GetRand(int max) {
    int scripted = 0;
    if (kit::PlatformScriptedRand(max, scripted)) return scripted;
    if (max <= 0) return 0;
    // A distribution over the exact range: no modulo bias.
    std::uniform_int_distribution<int> range(0, max);
    return range(state.rng);
}

int GetRandState(uint32_t words[RandStateWords], int* next) {
    std::copy(std::begin(state.rng.words), std::end(state.rng.words), words);
    *next = state.rng.next;
    return 0;
}

int SetRandState(const uint32_t words[RandStateWords], int next) {
    if (next < 0 || next > RandStateWords) return -1;
    // All zero is no generator: it would give 0 for ever.
    if (std::all_of(words, words + RandStateWords, [](uint32_t word) { return word == 0; })) return -1;
    std::copy(words, words + RandStateWords, state.rng.words);
    state.rng.next = next;
    return 0;
}
