// The real platform half of the kit: an SDL window with a scaled, sharp
// 640 x 480 picture, the audio device, keyboard/pad/mouse state and the
// SIGINT/SIGTERM/SIGHUP handlers. (One copy per data folder is the hall's
// rule, kept by the files layer.)
//
// Index:
//   [SECTION] key table      SDL scancode -> kit scan code
//   [SECTION] state          the one record of this half
//   [SECTION] signals
//   [SECTION] input          press/release tracking with a minimum hold
//   [SECTION] events         the pump, the inactive-window block, the first size
//   [SECTION] waits          sleeping until input or time, never polling
//   [SECTION] picture        sending only pictures that changed
//   [SECTION] start-up       display, font, log, sound device
//   [SECTION] platform.h
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/platform.h"

namespace kit {
namespace {

// [SECTION] key table
//
// The kit numbers keys by the PC keyboard's set-1 scan codes (extended keys
// with 0x80 added). Several SDL scancodes may share one kit code.
struct KeyPair {
    SDL_Scancode sdl;
    int code;
};

constexpr KeyPair KeyTable[] = {
    {SDL_SCANCODE_ESCAPE, KEY_INPUT_ESCAPE},
    {SDL_SCANCODE_1, KEY_INPUT_1}, {SDL_SCANCODE_2, KEY_INPUT_2}, {SDL_SCANCODE_3, KEY_INPUT_3},
    {SDL_SCANCODE_4, KEY_INPUT_4}, {SDL_SCANCODE_5, KEY_INPUT_5}, {SDL_SCANCODE_6, KEY_INPUT_6},
    {SDL_SCANCODE_7, KEY_INPUT_7}, {SDL_SCANCODE_8, KEY_INPUT_8}, {SDL_SCANCODE_9, KEY_INPUT_9},
    {SDL_SCANCODE_0, KEY_INPUT_0},
    {SDL_SCANCODE_MINUS, 12}, {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, KEY_INPUT_BACK}, {SDL_SCANCODE_TAB, KEY_INPUT_TAB},
    {SDL_SCANCODE_Q, KEY_INPUT_Q}, {SDL_SCANCODE_W, 17}, {SDL_SCANCODE_E, KEY_INPUT_E}, {SDL_SCANCODE_R, KEY_INPUT_R},
    {SDL_SCANCODE_T, 20}, {SDL_SCANCODE_Y, 21}, {SDL_SCANCODE_U, 22}, {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24}, {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, KEY_INPUT_RETURN}, {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30}, {SDL_SCANCODE_S, KEY_INPUT_S}, {SDL_SCANCODE_D, 32}, {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34}, {SDL_SCANCODE_H, 35}, {SDL_SCANCODE_J, 36}, {SDL_SCANCODE_K, KEY_INPUT_K},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39}, {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44}, {SDL_SCANCODE_X, 45}, {SDL_SCANCODE_C, 46}, {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48}, {SDL_SCANCODE_N, 49}, {SDL_SCANCODE_M, KEY_INPUT_M},
    {SDL_SCANCODE_COMMA, 51}, {SDL_SCANCODE_PERIOD, 52}, {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, KEY_INPUT_SPACE}, {SDL_SCANCODE_CAPSLOCK, KEY_INPUT_CAPSLOCK},
    {SDL_SCANCODE_F1, 59}, {SDL_SCANCODE_F2, 60}, {SDL_SCANCODE_F3, 61}, {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63}, {SDL_SCANCODE_F6, 64}, {SDL_SCANCODE_F7, 65}, {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67}, {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, KEY_INPUT_NUMPAD7}, {SDL_SCANCODE_KP_8, KEY_INPUT_NUMPAD8},
    {SDL_SCANCODE_KP_9, KEY_INPUT_NUMPAD9}, {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, KEY_INPUT_NUMPAD4}, {SDL_SCANCODE_KP_5, KEY_INPUT_NUMPAD5},
    {SDL_SCANCODE_KP_6, KEY_INPUT_NUMPAD6}, {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, KEY_INPUT_NUMPAD1}, {SDL_SCANCODE_KP_2, KEY_INPUT_NUMPAD2},
    {SDL_SCANCODE_KP_3, KEY_INPUT_NUMPAD3}, {SDL_SCANCODE_KP_0, KEY_INPUT_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, 83}, {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87}, {SDL_SCANCODE_F12, 88},
    // Japanese and Korean keyboards: the kana and hangul keys count as Kana,
    // zenkaku/hankaku and hanja as Kanji.
    {SDL_SCANCODE_INTERNATIONAL2, KEY_INPUT_KANA}, {SDL_SCANCODE_LANG3, KEY_INPUT_KANA},
    {SDL_SCANCODE_LANG4, KEY_INPUT_KANA}, {SDL_SCANCODE_LANG1, KEY_INPUT_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, 115}, {SDL_SCANCODE_INTERNATIONAL4, 121},
    {SDL_SCANCODE_INTERNATIONAL5, 123}, {SDL_SCANCODE_INTERNATIONAL3, 125},
    {SDL_SCANCODE_LANG5, KEY_INPUT_KANJI}, {SDL_SCANCODE_LANG2, KEY_INPUT_KANJI},
    {SDL_SCANCODE_KP_ENTER, KEY_INPUT_NUMPADENTER}, {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181}, {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197}, {SDL_SCANCODE_HOME, 199}, {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201}, {SDL_SCANCODE_LEFT, KEY_INPUT_LEFT}, {SDL_SCANCODE_RIGHT, KEY_INPUT_RIGHT},
    {SDL_SCANCODE_END, 207}, {SDL_SCANCODE_DOWN, 208}, {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210}, {SDL_SCANCODE_DELETE, KEY_INPUT_DELETE},
    {SDL_SCANCODE_LGUI, 219}, {SDL_SCANCODE_RGUI, 220}, {SDL_SCANCODE_APPLICATION, 221},
};

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildKeyLookup() {
    std::array<uint8_t, SDL_NUM_SCANCODES> lookup{};
    for (const KeyPair& pair : KeyTable) lookup[pair.sdl] = static_cast<uint8_t>(pair.code);
    return lookup;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> KeyLookup = BuildKeyLookup();

// [SECTION] state

// A press and release that arrive within one pump (a quick tap, a synthetic
// key event) would otherwise never be seen down by a polling caller.
constexpr Uint64 MinHoldMs = 40;
// Without a working vertical sync a flip still lasts about one 60 Hz refresh.
constexpr double RefreshMs = 1000.0 / 60.0;
constexpr double FastFlipMs = 15.0;
// Keys, buttons and window events wake a wait in the event queue at once; a
// signal does not, so no single wait lasts longer than this: the longest a
// termination request waits to be seen.
constexpr int SignalLatencyMs = 250;
// An idle poll waits for input up to a frame at first, then, once nothing
// has happened for a second, as long as a signal allows.
constexpr int IdleStretchMs = 16;
constexpr Uint64 LongIdleAfterMs = 1000;
constexpr int LongIdleStretchMs = SignalLatencyMs;
// In the background only a signal can arrive unannounced.
constexpr int InactiveWaitMs = SignalLatencyMs;
constexpr int MouseButtons = 8;
// Key presses kept for PlatformNextKeyPress while nobody takes them.
constexpr size_t KeptPresses = 64;

struct Button {
    bool held = false;
    bool releasePending = false;  // released before MinHoldMs had passed
    Uint64 pressedAt = 0;
};

struct WindowState {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> shown;  // the picture in the texture
    bool framePresented = false;  // the texture holds a picture to repaint
    bool repaintWanted = false;   // exposed or resized since the last repaint
    SDL_AudioDeviceID audio = 0;
    std::vector<SDL_Joystick*> pads;
    Uint64 startTicks = 0;
    Uint64 lastFlipCounter = 0;
    bool minimised = false;
    int windowedScale = 1;        // the window's size as a multiple, as last seen windowed
    bool focusLost = false;
    bool closeEnabled = true;
    bool closed = false;          // a close request while closing was allowed
    bool closeRequested = false;  // a close request while closing was turned off
    bool inputChanged = false;    // a key or button went down or up since the last idle pause
    bool flippedSinceIdle = false;
    Uint64 idleSince = 0;         // the first of the idle pauses in a row, 0 after a change
    std::array<Button, SDL_NUM_SCANCODES> keys{};
    std::array<Button, MouseButtons> mouse{};
    std::array<int, 256> keyHeldCount{};  // by kit code: held SDL keys that map to it
    std::deque<int> presses;              // kit codes of key presses not yet taken, oldest first
    // The libraries' own printing, silenced while the kit's log is off.
    bool logSilenced = false;
    SDL_LogOutputFunction savedLogOutput = nullptr;
    void* savedLogData = nullptr;
    void* asound = nullptr;  // our reference to ALSA's library, holding its silent error handler
    int pressX = -1, pressY = -1;  // the picture's point of the last mouse button down
};

WindowState win;

// Set from the signal handler; read by the pump.
volatile sig_atomic_t signalArrived = 0;

// [SECTION] signals

void OnSignal(int) { signalArrived = 1; }

// An interrupt, a termination request and a closed terminal all end the run
// the same way as a destroyed window: every wait returns, the run unwinds
// and what the program saves on the way (settlement, game over) is saved.
// SA_RESETHAND: a second signal ends a program that failed to unwind. The
// handlers stay after shut-down, so a signal during the last steps of the
// exit does not turn a normal end into a killed one.
void TakeSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// [SECTION] input

void Press(Button& button, Uint64 now) {
    if (!button.held) win.inputChanged = true;
    button.releasePending = false;
    button.pressedAt = now;
    button.held = true;
}

// True when the button really lets go now (not deferred).
bool Release(Button& button, Uint64 now, bool force) {
    if (!button.held) return false;
    if (!force && now - button.pressedAt < MinHoldMs) {
        button.releasePending = true;
        return false;
    }
    button.held = false;
    button.releasePending = false;
    win.inputChanged = true;
    return true;
}

void KeyPress(SDL_Scancode sc, Uint64 now) {
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    Button& key = win.keys[sc];
    bool wasHeld = key.held;
    Press(key, now);
    if (!wasHeld && KeyLookup[sc]) ++win.keyHeldCount[KeyLookup[sc]];
    if (KeyLookup[sc]) {
        if (win.presses.size() >= KeptPresses) win.presses.pop_front();
        win.presses.push_back(KeyLookup[sc]);
    }
}

void KeyRelease(SDL_Scancode sc, Uint64 now, bool force) {
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    if (Release(win.keys[sc], now, force) && KeyLookup[sc]) --win.keyHeldCount[KeyLookup[sc]];
}

void ApplyPendingReleases(Uint64 now) {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (win.keys[sc].releasePending) KeyRelease(static_cast<SDL_Scancode>(sc), now, false);
    }
    for (Button& button : win.mouse) {
        if (button.releasePending) Release(button, now, false);
    }
}

// When the earliest deferred release falls due; 0 when none waits.
Uint64 NextPendingRelease() {
    Uint64 next = 0;
    auto consider = [&next](const Button& button) {
        if (button.releasePending && (next == 0 || button.pressedAt + MinHoldMs < next))
            next = button.pressedAt + MinHoldMs;
    };
    for (const Button& key : win.keys) consider(key);
    for (const Button& button : win.mouse) consider(button);
    return next;
}

// Leaving the window: nothing stays held while we cannot see its release.
void ReleaseAll() {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) KeyRelease(static_cast<SDL_Scancode>(sc), 0, true);
    for (Button& button : win.mouse) Release(button, 0, true);
}

void OpenPad(int index) {
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    if (pad) win.pads.push_back(pad);
}

void ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < win.pads.size(); ++i) {
        if (SDL_JoystickInstanceID(win.pads[i]) == id) {
            SDL_JoystickClose(win.pads[i]);
            win.pads.erase(win.pads.begin() + static_cast<long>(i));
            return;
        }
    }
}

// [SECTION] events

void Repaint() {
    win.repaintWanted = false;
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    if (win.framePresented) SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
    SDL_RenderPresent(win.renderer);
}

// Whole multiples while the window holds the full picture; a window forced
// smaller than that shrinks the picture instead of cutting it off.
void UpdateScaling() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(win.renderer, &w, &h) != 0) return;
    SDL_RenderSetIntegerScale(win.renderer, (w >= ScreenWidth && h >= ScreenHeight) ? SDL_TRUE : SDL_FALSE);
}

// With closing turned off the kit hears of the request and answers it as
// ESC; a wait for input wakes for it, and so does the pause of a window in
// the background (a close from the task bar, or of a window without focus).
void RequestClose() {
    if (win.closeEnabled) {
        win.closed = true;
    } else {
        win.closeRequested = true;
        win.inputChanged = true;
    }
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            win.focusLost = true;
            ReleaseAll();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            win.focusLost = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            win.minimised = true;
            ReleaseAll();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            win.minimised = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateScaling();
            win.repaintWanted = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            win.repaintWanted = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            RequestClose();
            break;
        default:
            break;
    }
}

bool FullScreen() { return win.window && (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN) != 0; }

int ScaleOfWindow() {
    int w = 0, h = 0;
    SDL_GetWindowSize(win.window, &w, &h);
    return std::max(1, std::min(w / ScreenWidth, h / ScreenHeight));
}

// Between the window and the whole screen; the picture stays in whole
// multiples, with black bars, as in a resized window.
void SwitchFullScreen() {
    const bool full = FullScreen();
    if (!full) win.windowedScale = ScaleOfWindow();
    SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back in the window at the size it had (a desktop without a window
    // manager would otherwise leave SDL's idea of the size at the screen's).
    if (full) SDL_SetWindowSize(win.window, ScreenWidth * win.windowedScale, ScreenHeight * win.windowedScale);
    UpdateScaling();
    win.repaintWanted = true;
}

// F11 and Alt+ENTER belong to the window: the program never sees them.
bool WindowKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    return sc == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

void HandleEvent(const SDL_Event& event) {
    Uint64 now = SDL_GetTicks64();
    switch (event.type) {
        case SDL_KEYDOWN:
            if (WindowKey(event.key)) {
                if (!event.key.repeat) SwitchFullScreen();
            } else if (!event.key.repeat) {
                KeyPress(event.key.keysym.scancode, now);
            }
            break;
        case SDL_KEYUP:
            KeyRelease(event.key.keysym.scancode, now, false);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button < MouseButtons) Press(win.mouse[event.button.button], now);
            // In the picture's own pixels: the renderer's logical size scales the event.
            win.pressX = event.button.x;
            win.pressY = event.button.y;
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button < MouseButtons) Release(win.mouse[event.button.button], now, false);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYHATMOTION:
            // Pads are read when asked; a change still ends an idle pause.
            win.inputChanged = true;
            break;
        case SDL_JOYDEVICEADDED:
            OpenPad(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            ClosePad(event.jdevice.which);
            win.inputChanged = true;
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_QUIT:
            // SDL adds it to a close request of the last window (signals are
            // ours): the same request, taken again in case its window event
            // was not seen.
            RequestClose();
            break;
        default:
            break;
    }
}

bool Inactive() { return win.minimised || win.focusLost; }

bool Gone() { return signalArrived || win.closed; }

// One repaint for a burst of expose and resize events.
void HandleEvents(SDL_Event& event) {
    HandleEvent(event);
    while (!Gone() && SDL_PollEvent(&event)) HandleEvent(event);
    if (win.repaintWanted) Repaint();
}

// The window's first size: the multiple of 640 x 480 asked for before
// start-up, or the largest one below it that fits the desktop.
int FirstWindowScale(int asked) {
    int scale = asked < 1 ? 1 : asked;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;
    while (scale > 1 && (ScreenWidth * scale > usable.w || ScreenHeight * scale > usable.h)) --scale;
    return scale;
}

// [SECTION] waits

// Sleeps in the event queue for up to `ms`, handling events as they come:
// ends early when the window goes and, with `untilInput`, when a key or
// button changes.
void WaitForEvents(int ms, bool untilInput) {
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max(ms, 0));
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (Gone() || now >= deadline || (untilInput && win.inputChanged)) return;
        Uint64 until = std::min(deadline, now + SignalLatencyMs);
        if (Uint64 release = NextPendingRelease(); release != 0) until = std::min(until, release);
        // A timeout of 0 would only pump and come straight back.
        SDL_Event event;
        if (until > now && SDL_WaitEventTimeout(&event, static_cast<int>(until - now))) HandleEvents(event);
        ApplyPendingReleases(SDL_GetTicks64());
    }
}

// [SECTION] picture

// Sends the picture to the window unless it is the one already on show
// (only rows top..bottom-1 can differ from it); an expose or a resize
// repaints from the texture either way.
void ShowPicture(const uint32_t* pixels, int top, int bottom) {
    if (!win.framePresented) {
        top = 0;
        bottom = ScreenHeight;
    }
    top = std::clamp(top, 0, ScreenHeight);
    bottom = std::clamp(bottom, top, ScreenHeight);
    const size_t first = static_cast<size_t>(top) * ScreenWidth, last = static_cast<size_t>(bottom) * ScreenWidth;
    if (std::equal(pixels + first, pixels + last, win.shown.begin() + static_cast<long>(first))) return;
    std::copy(pixels + first, pixels + last, win.shown.begin() + static_cast<long>(first));
    const SDL_Rect rows{0, top, ScreenWidth, bottom - top};
    SDL_UpdateTexture(win.texture, &rows, pixels + first, ScreenWidth * static_cast<int>(sizeof(uint32_t)));
    win.framePresented = true;
    Repaint();
}

// A flip lasts at least one refresh, also when the display does not wait for
// its vertical sync or the picture was not sent at all.
void PaceFlip() {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (win.lastFlipCounter != 0) {
        double elapsedMs = static_cast<double>(now - win.lastFlipCounter) * 1000.0 / static_cast<double>(frequency);
        if (elapsedMs < FastFlipMs) {
            SDL_Delay(static_cast<Uint32>(RefreshMs - elapsedMs));
            now = SDL_GetPerformanceCounter();
        }
    }
    win.lastFlipCounter = now;
}

// [SECTION] start-up

// The game's icon, built into the program from packaging/icon, so that every
// copy carries it wherever it runs from.
constexpr unsigned char WindowIconPng[] = {
#include "window_icon.inc"
};

void SetIcon() {
    SDL_RWops* bytes = SDL_RWFromConstMem(WindowIconPng, sizeof WindowIconPng);
    SDL_Surface* icon = bytes ? IMG_Load_RW(bytes, 1) : nullptr;
    if (!icon) return;
    SDL_SetWindowIcon(win.window, icon);
    SDL_FreeSurface(icon);
}

void IgnoreLog(void*, int, SDL_LogPriority, const char*) {}

// ALSA prints its own complaints (a missing card, an unknown device) through
// an error handler of its own, not through SDL: taking a reference to the
// library first lets us install a silent handler that SDL's copy then uses.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceLibraries() {
    SDL_LogGetOutputFunction(&win.savedLogOutput, &win.savedLogData);
    SDL_LogSetOutputFunction(IgnoreLog, nullptr);
    win.logSilenced = true;
    win.asound = SDL_LoadObject("libasound.so.2");
    if (!win.asound) return;
    auto setHandler =
        reinterpret_cast<AlsaSetErrorHandler>(SDL_LoadFunction(win.asound, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(IgnoreAlsaError);
}

void RestoreLibraries() {
    if (win.asound) {
        auto setHandler =
            reinterpret_cast<AlsaSetErrorHandler>(SDL_LoadFunction(win.asound, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(nullptr);
        SDL_UnloadObject(win.asound);
    }
    if (win.logSilenced) SDL_LogSetOutputFunction(win.savedLogOutput, win.savedLogData);
}

// The drivers of real displays, unless the user names one: SDL would
// otherwise open an invisible window when there is no display at all. The
// Wayland library prints a complaint of its own when it has no runtime
// folder to look in, so it is left out then.
void ChooseVideoDrivers() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    bool waylandPossible = (runtime && runtime[0] == '/') || (wayland && wayland[0] == '/');
    SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandPossible ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// Sound drivers in the order tried when the user names none. SDL on its own
// keeps the first driver that loads even when it then finds no device; here
// the next one gets its turn. sndio is left out: its library prints when it
// finds no server (SDL_AUDIODRIVER=sndio still picks it).
constexpr const char* SoundDrivers[] = {"pulseaudio", "alsa", "pipewire", "dsp"};

SDL_AudioDeviceID OpenSoundWith(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = SoundRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        // Without a device the subsystem only keeps a device-watching thread alive.
        if (!device) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return device;
}

// Sound is optional: a machine without it still plays, and says so once.
void OpenSound() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named && *named) {
        win.audio = OpenSoundWith(nullptr);
    } else {
        for (const char* driver : SoundDrivers) {
            win.audio = OpenSoundWith(driver);
            if (win.audio) break;
        }
    }
    if (!win.audio) std::fprintf(stderr, "no sound device: playing without sound\n");
}

// [SECTION] platform.h

}  // namespace

bool PlatformInit(const StartSettings& settings) {
    const char* title = settings.title.c_str();
    if (!settings.fontFound) {
        std::fprintf(stderr, "%s: no font found for the texts (fontconfig lists none)\n", title);
        PlatformShutdown();
        return false;
    }

    signalArrived = 0;
    if (!settings.logEnabled) SilenceLibraries();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    ChooseVideoDrivers();
    TakeSignals();

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no display to open the window on: %s\n", title, SDL_GetError());
        PlatformShutdown();
        return false;
    }
    win.sdlStarted = true;
    win.startTicks = SDL_GetTicks64();
    win.closeEnabled = settings.userCloseEnabled;

    const int scale = FirstWindowScale(settings.scale);
    const Uint32 flags = settings.windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
    win.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                                  ScreenHeight * scale, flags);
    if (win.window) {
        win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!win.renderer) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
    }
    if (win.renderer) {
        win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        ScreenWidth, ScreenHeight);
    }
    if (!win.texture) {
        std::fprintf(stderr, "%s: cannot open the window: %s\n", title, SDL_GetError());
        PlatformShutdown();
        return false;
    }
    win.shown.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);
    win.windowedScale = scale;
    SetIcon();
    SDL_SetWindowMinimumSize(win.window, ScreenWidth, ScreenHeight);
    SDL_RenderSetLogicalSize(win.renderer, ScreenWidth, ScreenHeight);
    UpdateScaling();
    // Keys go straight to us, never through an input method.
    SDL_StopTextInput();
    SDL_ShowCursor(settings.cursorVisible ? SDL_ENABLE : SDL_DISABLE);

    OpenSound();
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);  // pads arrive as SDL_JOYDEVICEADDED events

    Repaint();
    return true;
}

void PlatformShutdown() {
    if (win.audio) SDL_CloseAudioDevice(win.audio);
    for (SDL_Joystick* pad : win.pads) SDL_JoystickClose(pad);
    if (win.texture) SDL_DestroyTexture(win.texture);
    if (win.renderer) SDL_DestroyRenderer(win.renderer);
    if (win.window) SDL_DestroyWindow(win.window);
    if (win.sdlStarted) SDL_Quit();
    RestoreLibraries();
    win = WindowState{};
}

void PlatformSetCloseEnabled(bool enabled) { win.closeEnabled = enabled; }

int PlatformWindowScale() {
    if (!win.window) return 1;
    return FullScreen() ? win.windowedScale : ScaleOfWindow();
}

bool PlatformFullScreen() { return FullScreen(); }

void PlatformSetCursorVisible(bool visible) {
    if (win.sdlStarted) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool PlatformPump() {
    if (!win.sdlStarted) return !signalArrived;
    ApplyPendingReleases(SDL_GetTicks64());
    SDL_Event event;
    if (SDL_PollEvent(&event)) HandleEvents(event);
    // In the background the whole program pauses here, until the player
    // comes back or asks to close the window.
    while (!Gone() && Inactive() && !win.closeRequested) {
        if (SDL_WaitEventTimeout(&event, InactiveWaitMs)) HandleEvents(event);
    }
    return !Gone();
}

int PlatformNow() {
    if (!win.sdlStarted) return 0;
    return static_cast<int>(SDL_GetTicks64() - win.startTicks);
}

bool PlatformLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

// A pass right after a flip goes straight on: the flip has just taken its
// frame, so the loop keeps the display's pace. A pass that saw an input
// change pauses plainly for its own time: its caller's next pump handles what
// came meanwhile. A pass that saw nothing waits for input, up to a frame at
// first and longer as the quiet goes on.
void PlatformIdle(int ms) {
    const bool flipped = win.flippedSinceIdle, changed = win.inputChanged;
    win.inputChanged = false;
    win.flippedSinceIdle = false;
    if (flipped || changed) win.idleSince = 0;
    if (flipped && !changed && win.sdlStarted) return;
    if (changed || !win.sdlStarted || Gone()) {
        if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
        return;
    }
    const Uint64 now = SDL_GetTicks64();
    if (win.idleSince == 0) win.idleSince = now;
    const int stretch = now - win.idleSince < LongIdleAfterMs ? IdleStretchMs : LongIdleStretchMs;
    WaitForEvents(std::max(ms, stretch), true);
}

void PlatformWait(int ms) {
    if (ms <= 0) return;
    if (!win.sdlStarted || Gone()) {
        SDL_Delay(static_cast<Uint32>(ms));
        return;
    }
    WaitForEvents(ms, false);
}

void PlatformPresent(const uint32_t* pixels, int top, int bottom) {
    win.flippedSinceIdle = true;
    if (!win.texture) return;
    ShowPicture(pixels, top, bottom);
    PaceFlip();
}

void PlatformShow(const uint32_t* pixels, int top, int bottom) {
    if (win.texture) ShowPicture(pixels, top, bottom);
}

bool PlatformKeyDown(int code) { return code >= 0 && code < 256 && win.keyHeldCount[code] > 0; }

bool PlatformPadButtonDown() {
    for (SDL_Joystick* pad : win.pads) {
        for (int i = 0, n = SDL_JoystickNumButtons(pad); i < n; ++i) {
            if (SDL_JoystickGetButton(pad, i)) return true;
        }
        for (int i = 0, n = SDL_JoystickNumHats(pad); i < n; ++i) {
            if (SDL_JoystickGetHat(pad, i) != SDL_HAT_CENTERED) return true;
        }
    }
    return false;
}

bool PlatformMouseButtonDown() {
    for (const Button& button : win.mouse) {
        if (button.held) return true;
    }
    return false;
}

void PlatformInputScanned(bool) {}
void PlatformKeyRead(int) {}
void PlatformScreenKeys(const int*, int) {}
void PlatformKeyWait(bool) {}

int PlatformNextKeyPress() {
    if (win.presses.empty()) return 0;
    const int code = win.presses.front();
    win.presses.pop_front();
    return code;
}

bool PlatformCloseRequested() { return win.closeRequested; }
bool PlatformPageHidden() { return false; }

void PlatformStartSound(int, int, const int16_t* samples, int frames) {
    if (!win.audio || !samples || frames <= 0) return;
    SDL_ClearQueuedAudio(win.audio);
    SDL_QueueAudio(win.audio, samples, static_cast<Uint32>(frames) * 2 * sizeof(int16_t));
    SDL_PauseAudioDevice(win.audio, 0);
}

bool PlatformSoundDevice() { return win.audio != 0; }

uint32_t PlatformSeed() {
    uint64_t x = SDL_GetPerformanceCounter() ^ (static_cast<uint64_t>(std::time(nullptr)) << 32) ^
                 static_cast<uint64_t>(getpid());
    // splitmix64 finaliser: nearby clock readings give unrelated seeds.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x ^ (x >> 32));
}

bool PlatformScriptedRand(int, int&) { return false; }

void PlatformFontRequested(int, int) {}

// The window shows the back buffer; nothing keeps the operations behind it.
bool PlatformRecording() { return false; }
void PlatformRecord(DrawOp&&) {}

// No page here: nothing to name, say or tell, and no touch keys.
void PlatformKeyNames(const int*, const char* const*, int) {}
void PlatformSay(const char*) {}
void PlatformFigures(const char*) {}
bool PlatformTouch() { return false; }

bool PlatformPressPoint(int* x, int* y) {
    *x = win.pressX;
    *y = win.pressY;
    return win.pressX >= 0 && win.pressY >= 0;
}

}  // namespace kit
