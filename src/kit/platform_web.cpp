// The browser platform half of the kit, built with Emscripten: the finished
// 640 x 480 picture goes to the page's canvas as it is, so the screens are
// the headless frames pixel for pixel; keys come from the keyboard and from
// the page's touch keys; sound plays through Web Audio; the single-copy lock
// is a Web Lock. The blocking waits hand the tab back to the browser through
// Asyncify, so the game stays one program that never spins.
//
// The page's side of all of it is web/kit.js (ZelvaneKit); this file only
// calls it.
//
// [SECTION] the page's side
// [SECTION] state
// [SECTION] platform.h
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/platform.h"

namespace {

// [SECTION] the page's side

// The picture's rows top..bottom-1 to the canvas, as the canvas keeps them
// (red, green, blue, alpha), starting at `rows`.
EM_JS(void, WebShow, (const uint8_t* rows, int top, int bottom), { ZelvaneKit.show(rows, top, bottom); });

// Copies the held counts (256 key codes, the pad, the mouse) into `held`;
// answers 1 when an input changed since the last call, plus 2 when the
// player's files changed since they were last written to storage.
EM_JS(int, WebPump, (uint8_t* held), { return ZelvaneKit.pump(held); });

// Waits `ms`, handing the tab back to the browser; with `untilInput` it ends
// at the first input change.
EM_ASYNC_JS(void, WebWait, (int ms, int untilInput), { await ZelvaneKit.wait(ms, untilInput); });

// Waits for the display's next frame.
EM_ASYNC_JS(void, WebFrame, (), { await ZelvaneKit.frame(); });

// Writes the player's files to the browser's storage.
EM_ASYNC_JS(void, WebFlush, (), { await ZelvaneKit.flush(); });

// 1 when the Web Lock named `name` was taken, 0 when another tab holds it.
EM_ASYNC_JS(int, WebTakeLock, (const char* name), { return await ZelvaneKit.takeLock(UTF8ToString(name)); });

// Tells the page the program could not start, in one line.
EM_JS(void, WebRefused, (const char* line), { ZelvaneKit.refused(UTF8ToString(line)); });

// The files are written, the lock released and the page told the hall closed.
EM_ASYNC_JS(void, WebClose, (), { await ZelvaneKit.close(); });

// The kit code of the oldest key press not yet taken, or 0.
EM_JS(int, WebNextKeyPress, (), { return ZelvaneKit.nextPress(); });

EM_JS(double, WebNow, (), { return performance.now(); });
EM_JS(uint32_t, WebSeed, (), { return ZelvaneKit.seed(); });
EM_JS(void, WebSetCursor, (int visible), { ZelvaneKit.setCursor(visible); });
// The keys the screen on show reads (kit codes; 0 for any key), for the touch
// keys, and the number of the wait for a key under way (0 for none).
EM_JS(void, WebKeysRead, (const int* codes, int count, int wait), { ZelvaneKit.keysRead(codes, count, wait); });
EM_JS(void, WebPlay, (const int16_t* samples, int frames, int rate), { ZelvaneKit.play(samples, frames, rate); });
// The page's text alternative: what the keys do ("code<TAB>name" lines), a
// line to say once, and the figures of the screen on show.
EM_JS(void, WebKeyNames, (const char* lines), { ZelvaneKit.keyNames(UTF8ToString(lines)); });
EM_JS(void, WebSay, (const char* line), { ZelvaneKit.say(UTF8ToString(line)); });
EM_JS(void, WebFigures, (const char* line), { ZelvaneKit.figures(UTF8ToString(line)); });
// 1 where the page shows its touch keys.
EM_JS(int, WebTouch, (), { return ZelvaneKit.touch() ? 1 : 0; });
EM_JS(int, WebPressPoint, (), { return ZelvaneKit.pressPoint(); });

// [SECTION] state

constexpr int PadSlot = 256;
constexpr int MouseSlot = 257;
// A wait for input stretches from a frame to a quarter second once nothing
// has happened for a second: an idle tab wakes four times a second.
constexpr int IdleStretchMs = 16;
constexpr double LongIdleAfterMs = 1000;
constexpr int LongIdleStretchMs = 250;
// A key the program has not read for this long is no longer one the screen reads.
constexpr double KeyReadLingerMs = 600;

struct WebState {
    bool started = false;
    int scale = 1;  // as the program asked: the page itself fits the picture to the tab
    double startMs = 0;
    std::array<uint8_t, 258> held{};
    bool inputChanged = false;  // since the last idle pause
    bool pageHidden = false;    // the page went out of sight since PlatformPageHidden last asked
    bool flippedSinceIdle = false;
    double idleSince = 0;  // the first of the idle pauses in a row, 0 after a change
    std::vector<uint32_t> shown;
    std::vector<uint8_t> canvasRows;  // the shown rows in the canvas's byte order
    bool pictureShown = false;
    std::array<double, 256> lastRead{};  // by kit code: when the program last read it
    std::vector<int> screenKeys;         // named by the screen for its coming wait
    bool waitingForKey = false;          // in a wait for any key
    int keyWaits = 0;                    // the waits for a key so far
    std::vector<int> keysRead;           // as last told to the page
    int waitTold = 0;                    // likewise the wait under way
    // A wait for a key has ended: the keys read until the next picture are
    // the ended screen's own (it polls which key ended it), and go with it;
    // till then the page is told none.
    bool waitEnded = false;
    std::string keyNames;  // as last told to the page
    std::string figures;   // likewise
};

WebState web;

// Tells the page when the set of keys the screen reads has changed: the
// keys it named for its wait and those it read of late; 0 stands for any key,
// in a wait for any key that named none. Each wait has its number, so that
// two waits in a row for the same keys can be told apart.
void TellKeysRead() {
    const double now = WebNow();
    std::vector<int> keys;
    if (web.waitingForKey && web.screenKeys.empty()) keys.push_back(0);
    for (int code = 1; code < 256; ++code) {
        const bool named = std::find(web.screenKeys.begin(), web.screenKeys.end(), code) != web.screenKeys.end();
        const bool readOfLate = !web.waitEnded && web.lastRead[code] > 0 && now - web.lastRead[code] < KeyReadLingerMs;
        if (named || readOfLate) keys.push_back(code);
    }
    const int wait = web.waitingForKey ? web.keyWaits : 0;
    if (keys == web.keysRead && wait == web.waitTold) return;
    web.keysRead = keys;
    web.waitTold = wait;
    WebKeysRead(keys.data(), static_cast<int>(keys.size()), wait);
}

void Pump() {
    const int changes = WebPump(web.held.data());
    if (changes & 1) web.inputChanged = true;
    if (changes & 2) WebFlush();
    if (changes & 4) web.pageHidden = true;
    TellKeysRead();
}

void ShowPicture(const uint32_t* pixels, int top, int bottom) {
    if (!web.pictureShown) {
        top = 0;
        bottom = kit::ScreenHeight;
    }
    top = std::clamp(top, 0, kit::ScreenHeight);
    bottom = std::clamp(bottom, top, kit::ScreenHeight);
    const size_t first = static_cast<size_t>(top) * kit::ScreenWidth;
    const size_t last = static_cast<size_t>(bottom) * kit::ScreenWidth;
    if (web.pictureShown && std::equal(pixels + first, pixels + last, web.shown.begin() + static_cast<long>(first)))
        return;
    std::copy(pixels + first, pixels + last, web.shown.begin() + static_cast<long>(first));
    web.pictureShown = true;
    // Done here rather than by the page: compiled code turns the whole
    // picture over in a fraction of the time.
    uint8_t* out = web.canvasRows.data();
    for (size_t i = first; i < last; ++i, out += 4) {
        const uint32_t pixel = pixels[i];
        out[0] = static_cast<uint8_t>(pixel >> 16);
        out[1] = static_cast<uint8_t>(pixel >> 8);
        out[2] = static_cast<uint8_t>(pixel);
        out[3] = 255;
    }
    WebShow(web.canvasRows.data(), top, bottom);
}

}  // namespace

namespace kit {

// [SECTION] platform.h

bool PlatformInit(const StartSettings& settings) {
    if (!WebTakeLock(settings.title.c_str())) {
        std::fprintf(stderr, "%s: another copy is already running\n", settings.title.c_str());
        WebRefused("another copy");
        return false;
    }
    if (!settings.fontFound) {
        std::fprintf(stderr, "%s: no font found for the texts\n", settings.title.c_str());
        WebRefused("no font");
        WebClose();
        return false;
    }
    web = WebState{};
    web.started = true;
    web.scale = settings.scale;
    web.startMs = WebNow();
    web.shown.assign(static_cast<size_t>(ScreenWidth) * ScreenHeight, 0);
    web.canvasRows.assign(web.shown.size() * 4, 0);
    WebSetCursor(settings.cursorVisible);
    return true;
}

void PlatformShutdown() {
    if (!web.started) return;
    web = WebState{};
    WebClose();
}

// The page has no close button of its own: a tab closes with everything.
void PlatformSetCloseEnabled(bool) {}

// The page sizes the picture to the tab and never takes the whole screen, so
// nothing the player does here changes what is remembered of the window.
int PlatformWindowScale() { return web.scale; }
bool PlatformFullScreen() { return false; }

void PlatformSetCursorVisible(bool visible) {
    if (web.started) WebSetCursor(visible);
}

bool PlatformPump() {
    if (web.started) Pump();
    return true;
}

int PlatformNow() { return web.started ? static_cast<int>(WebNow() - web.startMs) : 0; }

bool PlatformLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

// As in the window: a pass right after a flip goes straight on, a pass that
// saw an input change pauses plainly, and a pass that saw nothing waits for
// input, up to a frame at first and longer as the quiet goes on.
void PlatformIdle(int ms) {
    Pump();
    const bool flipped = web.flippedSinceIdle, changed = web.inputChanged;
    web.inputChanged = false;
    web.flippedSinceIdle = false;
    if (flipped || changed) web.idleSince = 0;
    if (flipped && !changed) return;
    if (changed) {
        WebWait(std::max(ms, 0), 0);
        return;
    }
    const double now = WebNow();
    if (web.idleSince == 0) web.idleSince = now;
    const int stretch = now - web.idleSince < LongIdleAfterMs ? IdleStretchMs : LongIdleStretchMs;
    WebWait(std::max(ms, stretch), 1);
}

void PlatformWait(int ms) {
    if (ms > 0) WebWait(ms, 0);
}

void PlatformPresent(const uint32_t* pixels, int top, int bottom) {
    web.flippedSinceIdle = true;
    if (!web.started) return;
    // The next screen's first picture: the keys the ended one read are gone.
    if (web.waitEnded) {
        web.waitEnded = false;
        web.lastRead.fill(0);
    }
    ShowPicture(pixels, top, bottom);
    WebFrame();
}

void PlatformShow(const uint32_t* pixels, int top, int bottom) {
    if (web.started) ShowPicture(pixels, top, bottom);
}

bool PlatformKeyDown(int code) { return code >= 0 && code < 256 && web.held[code] > 0; }
bool PlatformPadButtonDown() { return web.held[PadSlot] > 0; }
bool PlatformMouseButtonDown() { return web.held[MouseSlot] > 0; }
void PlatformInputScanned(bool) {}

void PlatformKeyRead(int code) {
    if (web.started && code > 0 && code < 256) web.lastRead[code] = WebNow();
}

int PlatformNextKeyPress() { return web.started ? WebNextKeyPress() : 0; }

// A tab closes with everything in it: no request ever waits for the game.
bool PlatformCloseRequested() { return false; }
bool PlatformPageHidden() {
    const bool hidden = web.pageHidden;
    web.pageHidden = false;
    return hidden;
}

void PlatformScreenKeys(const int* codes, int count) {
    web.screenKeys.assign(codes, codes + count);
}

// A wait for a key starts a new screen: the keys read before it are gone;
// the keys named for it go when it ends.
void PlatformKeyWait(bool waiting) {
    web.waitingForKey = waiting;
    if (waiting) {
        ++web.keyWaits;
        web.lastRead.fill(0);
        web.waitEnded = false;
    } else {
        web.screenKeys.clear();
        web.waitEnded = true;
    }
    if (web.started) TellKeysRead();
}

void PlatformStartSound(int, int, const int16_t* samples, int frames) {
    if (web.started && samples && frames > 0) WebPlay(samples, frames, SoundRate);
}

// The page's audio is made at the first key or touch; a browser without
// any is not one the page runs in.
bool PlatformSoundDevice() { return true; }

uint32_t PlatformSeed() { return WebSeed(); }
bool PlatformScriptedRand(int, int&) { return false; }
void PlatformFontRequested(int, int) {}
bool PlatformRecording() { return false; }
void PlatformRecord(DrawOp&&) {}

void PlatformKeyNames(const int* codes, const char* const* names, int count) {
    if (!web.started) return;
    std::string lines;
    for (int i = 0; i < count; ++i) {
        if (!names[i]) continue;
        lines += std::to_string(codes[i]);
        lines += '\t';
        lines += names[i];
        lines += '\n';
    }
    if (lines == web.keyNames) return;
    web.keyNames = lines;
    WebKeyNames(lines.c_str());
}

void PlatformSay(const char* line) {
    if (web.started) WebSay(line);
}

// Told at every drawing of the screen; sent only when it changed.
void PlatformFigures(const char* line) {
    if (!web.started || web.figures == line) return;
    web.figures = line;
    WebFigures(line);
}

bool PlatformTouch() { return WebTouch() != 0; }

bool PlatformPressPoint(int* x, int* y) {
    const int packed = WebPressPoint();
    if (packed < 0) return false;
    *x = packed >> 16;
    *y = packed & 0xFFFF;
    return true;
}

}  // namespace kit
