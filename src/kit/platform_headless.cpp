// The headless platform half: no window, no audio device, no video. Time is
// a virtual clock that only sleeps, flips and blocking plays advance; input
// comes from timed and queued scripts; random numbers from a queue first;
// every flipped frame, font request and sound play is recorded.
//
// [SECTION] state        the one record of this half, wiped by Reset
// [SECTION] the platform seam
// [SECTION] test controls
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

#include "kit/headless.h"
#include "kit/kit_state.h"
#include "kit/platform.h"

namespace {

constexpr size_t KeptFrames = 512;
constexpr uint32_t DefaultSeed = 5489;
constexpr headless::Date DefaultDate = {2026, 12, 16, 3, 20, 0};

// Pad and mouse buttons share the key table after the 256 key codes.
constexpr int PadSlot = 256;
constexpr int MouseSlot = 257;
constexpr int Slots = 258;

// A held span of a key or button: down from `down` until `up` (exclusive).
struct Hold {
    int slot = 0;
    int down = 0;
    int up = INT_MAX;
};

struct KeyPress {
    int at = 0;
    int code = 0;
};

// Presses already due that nobody has taken are dropped beyond this many.
constexpr size_t KeptPresses = 256;

struct QueuedTap {
    std::vector<int> codes;
    int holdMs = 30;
};

// [SECTION] state

// Wiped by headless::Reset.
struct Headless {
    int now = 0;
    bool running = false;
    headless::KitSettings atInit;  // the kit's settings when the window opened
    std::vector<headless::FontRequest> fontRequests;
    std::vector<Hold> holds;
    bool down[Slots] = {};
    int downAt = -1;  // the time `down` was worked out for; -1 after a script change
    std::deque<QueuedTap> taps;
    // Every scripted key press, by the time it goes down; the ones due are
    // taken by PlatformNextKeyPress.
    std::deque<KeyPress> presses;
    int closeRequestAt = INT_MAX;
    int pageHiddenAt = INT_MAX;  // reported once
    int lastTapUp = 0;  // the queued entry in play is released from here on
    int closeAt = INT_MAX;
    int timeLimit = 600000;
    headless::Date dateAtZero = DefaultDate;  // the local date and time at virtual time 0
    bool otherCopyRunning = false;
    uint32_t seed = DefaultSeed;
    // Trimmed to the last KeptFrames by Frames() and, in batches, by flips;
    // always the same vector, so a reference to it stays current.
    std::vector<headless::Frame> frames;
    int frameCount = 0;
    std::vector<headless::DrawOp> pending;
    std::vector<headless::SoundPlay> sounds;
    bool soundDevice = true;
    bool touch = false;  // played by touch, as the page's touch keys are
    int pressX = -1, pressY = -1;  // where the last mouse button went down
    // Results handed out before the generator, and every GetRand argument.
    std::vector<int> randQueue;
    size_t randQueueNext = 0;
    std::vector<int> randLog;
    // The check of the kit's record of changed rows (CheckChangedRows).
    bool checkRows = false;
    std::vector<uint32_t> lastShown;
    int unrecordedChanges = 0;
};

Headless hs;

// The input state is worked out once per virtual millisecond: waits poll
// every key at every millisecond. Ended spans are dropped, as the clock never
// runs backwards.
bool HeldNow(int slot) {
    if (hs.downAt != hs.now) {
        std::fill(hs.down, hs.down + Slots, false);
        size_t kept = 0;
        for (const Hold& hold : hs.holds) {
            if (hold.up <= hs.now) continue;
            if (hold.down <= hs.now) hs.down[hold.slot] = true;
            hs.holds[kept++] = hold;
        }
        hs.holds.resize(kept);
        hs.downAt = hs.now;
    }
    return hs.down[slot];
}

// The first moment at which the window counts as gone (headless::WindowGone).
long long GoneAt() { return std::min<long long>(hs.closeAt, static_cast<long long>(hs.timeLimit) + 1); }

// A picture goes to the (imagined) window: with the check on, rows outside
// top..bottom-1 must be as the last picture had them.
void CheckShownRows(const uint32_t* pixels, int top, int bottom) {
    if (!hs.checkRows) return;
    const size_t count = static_cast<size_t>(kit::ScreenWidth) * kit::ScreenHeight;
    if (hs.lastShown.size() == count) {
        const size_t first = static_cast<size_t>(std::clamp(top, 0, kit::ScreenHeight)) * kit::ScreenWidth;
        const size_t last = static_cast<size_t>(std::clamp(bottom, top, kit::ScreenHeight)) * kit::ScreenWidth;
        const bool above = !std::equal(pixels, pixels + std::min(first, last), hs.lastShown.begin());
        const bool below = !std::equal(pixels + last, pixels + count, hs.lastShown.begin() + static_cast<long>(last));
        if (above || below) ++hs.unrecordedChanges;
    }
    hs.lastShown.assign(pixels, pixels + count);
}

// A key press joins the presses in time order (after those at the same time).
void AddPress(int code, int atMs) {
    while (hs.presses.size() >= KeptPresses && hs.presses.front().at <= hs.now) hs.presses.pop_front();
    auto later = std::upper_bound(hs.presses.begin(), hs.presses.end(), atMs,
                                  [](int at, const KeyPress& press) { return at < press.at; });
    hs.presses.insert(later, KeyPress{atMs, code});
}

void AddHold(int slot, int atMs, int holdMs) {
    long long up = static_cast<long long>(atMs) + holdMs;
    hs.holds.push_back(Hold{slot, atMs, up > INT_MAX ? INT_MAX : static_cast<int>(up)});
    hs.downAt = -1;
    if (slot < PadSlot && holdMs > 0) AddPress(slot, atMs);
}

}  // namespace

// [SECTION] the platform seam

namespace kit {

bool PlatformInit(const StartSettings& settings) {
    if (hs.otherCopyRunning) return false;
    hs.running = true;
    hs.atInit.title = settings.title;
    hs.atInit.windowed = settings.windowed;
    hs.atInit.userCloseEnabled = settings.userCloseEnabled;
    hs.atInit.logEnabled = settings.logEnabled;
    return true;
}

void PlatformShutdown() { hs.running = false; }

// The headless window never changes its size or mode after it opens.
int PlatformWindowScale() { return state.windowScale; }
bool PlatformFullScreen() { return state.windowed == 0; }

// Reported as they stand by Settings().
void PlatformSetCloseEnabled(bool) {}
void PlatformSetCursorVisible(bool) {}

bool PlatformPump() { return !headless::WindowGone(); }

int PlatformNow() { return hs.now; }

// The date set for virtual time 0, moved on by the virtual clock's whole seconds.
bool PlatformLocalTime(std::tm& out) {
    const headless::Date& d = hs.dateAtZero;
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second + hs.now / 1000;
    const std::time_t seconds = timegm(&t);
    return gmtime_r(&seconds, &out) != nullptr;
}

void PlatformIdle(int ms) {
    if (ms > 0) hs.now += ms;
}

void PlatformWait(int ms) {
    if (ms <= 0) return;
    long long end = static_cast<long long>(hs.now) + ms;
    if (!headless::WindowGone()) end = std::min(end, GoneAt());
    hs.now = static_cast<int>(std::min<long long>(end, INT_MAX));
}

void PlatformPresent(const uint32_t* pixels, int top, int bottom) {
    CheckShownRows(pixels, top, bottom);
    // The next frame draws about as much again: room for it at once.
    const size_t drawn = hs.pending.size();
    hs.frames.push_back(headless::Frame{hs.now, std::move(hs.pending)});
    hs.pending = std::vector<headless::DrawOp>();
    hs.pending.reserve(drawn);
    if (hs.frames.size() >= 4 * KeptFrames) hs.frames.erase(hs.frames.begin(), hs.frames.end() - KeptFrames);
    ++hs.frameCount;
    hs.now += 16;
}

// Frames are what the flips showed; front-screen drawing is not recorded.
void PlatformShow(const uint32_t* pixels, int top, int bottom) { CheckShownRows(pixels, top, bottom); }

bool PlatformKeyDown(int code) { return code > 0 && code < 256 && HeldNow(code); }

bool PlatformPadButtonDown() { return HeldNow(PadSlot); }

bool PlatformMouseButtonDown() { return HeldNow(MouseSlot); }

// The next queued entry goes down one millisecond after a scan that found
// everything released, once the entry before it has been let go.
void PlatformInputScanned(bool anyDown) {
    if (anyDown || hs.taps.empty() || hs.now < hs.lastTapUp) return;
    QueuedTap tap = std::move(hs.taps.front());
    hs.taps.pop_front();
    for (int code : tap.codes)
        if (code > 0 && code < 256) AddHold(code, hs.now + 1, tap.holdMs);
    hs.lastTapUp = hs.now + 1 + tap.holdMs;
}

void PlatformKeyRead(int) {}
void PlatformScreenKeys(const int*, int) {}
void PlatformKeyWait(bool) {}
int PlatformNextKeyPress() {
    if (hs.presses.empty() || hs.presses.front().at > hs.now) return 0;
    const int code = hs.presses.front().code;
    hs.presses.pop_front();
    return code;
}

bool PlatformCloseRequested() { return hs.now >= hs.closeRequestAt; }
bool PlatformPageHidden() {
    if (hs.now < hs.pageHiddenAt) return false;
    hs.pageHiddenAt = INT_MAX;
    return true;
}

void PlatformStartSound(int handle, int playType, const int16_t* /*samples*/, int /*frames*/) {
    hs.sounds.push_back(headless::SoundPlay{hs.now, handle, playType});
}

bool PlatformSoundDevice() { return hs.soundDevice; }

uint32_t PlatformSeed() { return hs.seed; }

bool PlatformScriptedRand(int max, int& value) {
    hs.randLog.push_back(max);
    if (hs.randQueueNext >= hs.randQueue.size()) return false;
    value = hs.randQueue[hs.randQueueNext++];
    return true;
}

void PlatformFontRequested(int size, int thickness) {
    hs.fontRequests.push_back(headless::FontRequest{size, thickness});
}

bool PlatformRecording() { return true; }

void PlatformRecord(DrawOp&& op) { hs.pending.push_back(std::move(op)); }

// No page here: nothing to name, say or tell; touch as the tests set it.
void PlatformKeyNames(const int*, const char* const*, int) {}
void PlatformSay(const char*) {}
void PlatformFigures(const char*) {}
bool PlatformTouch() { return hs.touch; }

bool PlatformPressPoint(int* x, int* y) {
    *x = hs.pressX;
    *y = hs.pressY;
    return hs.pressX >= 0;
}

}  // namespace kit

// [SECTION] test controls

namespace headless {

void Reset() {
    kit::ResetKit();
    hs = Headless();
}

int Now() { return hs.now; }

void SetDate(const Date& atZero) { hs.dateAtZero = atZero; }

void KeyDown(int code, int atMs) {
    if (code > 0 && code < 256) AddHold(code, atMs, INT_MAX);
}

void KeyUp(int code, int atMs) {
    if (code <= 0 || code >= 256) return;
    for (Hold& hold : hs.holds)
        if (hold.slot == code && hold.down <= atMs && atMs < hold.up) hold.up = atMs;
    hs.downAt = -1;
}

void Tap(int code, int atMs, int holdMs) {
    if (code > 0 && code < 256) AddHold(code, atMs, holdMs);
}

void PadButton(int atMs, int holdMs) { AddHold(PadSlot, atMs, holdMs); }

void MouseButton(int atMs, int holdMs) { AddHold(MouseSlot, atMs, holdMs); }

void PressAt(int x, int y) {
    hs.pressX = x;
    hs.pressY = y;
}

void QueueTap(std::vector<int> codes, int holdMs) { hs.taps.push_back(QueuedTap{std::move(codes), holdMs}); }

void QueueTap(int code, int holdMs) { QueueTap(std::vector<int>{code}, holdMs); }

int QueuedTapsLeft() { return static_cast<int>(hs.taps.size()); }

void QueueRand(std::vector<int> values) { hs.randQueue.insert(hs.randQueue.end(), values.begin(), values.end()); }

void SeedRand(uint32_t seed) {
    hs.seed = seed;
    kit::state.rng.seed(seed);
}

const std::vector<int>& RandCalls() { return hs.randLog; }

void CloseWindowAt(int atMs) { hs.closeAt = atMs; }

void RequestCloseAt(int atMs) { hs.closeRequestAt = atMs; }
void HidePageAt(int atMs) { hs.pageHiddenAt = atMs; }

void SetTimeLimit(int ms) { hs.timeLimit = ms; }

bool WindowGone() { return hs.now >= hs.closeAt || hs.now > hs.timeLimit; }

void SetOtherCopyRunning(bool running) { hs.otherCopyRunning = running; }

KitSettings Settings() {
    KitSettings settings = hs.atInit;
    settings.started = hs.running;
    settings.drawScreen = kit::state.drawScreen;
    settings.mouseVisible = kit::state.mouseVisible;
    settings.fonts = hs.fontRequests;
    return settings;
}

const std::vector<Frame>& Frames() {
    if (hs.frames.size() > KeptFrames) hs.frames.erase(hs.frames.begin(), hs.frames.end() - KeptFrames);
    return hs.frames;
}

int FrameCount() { return hs.frameCount; }

void CheckChangedRows(bool on) {
    hs.checkRows = on;
    hs.lastShown.clear();
    hs.unrecordedChanges = 0;
}

int UnrecordedRowChanges() { return hs.unrecordedChanges; }

const std::vector<DrawOp>& PendingOps() { return hs.pending; }

const std::vector<SoundPlay>& SoundsPlayed() { return hs.sounds; }
void SetSoundDevice(bool present) { hs.soundDevice = present; }
void SetTouch(bool on) { hs.touch = on; }

int SoundLengthMs(int handle) { return kit::SoundLengthMs(handle); }

uint32_t Pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kit::ScreenWidth || y >= kit::ScreenHeight) return 0;
    return kit::state.backBuffer[y * kit::ScreenWidth + x];
}

bool SavePng(const char* path) {
    if (!path) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(kit::state.backBuffer.data(), kit::ScreenWidth,
                                                              kit::ScreenHeight, 32, kit::ScreenWidth * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (!surface) return false;
    bool saved = IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

int TextWidth(int font, const std::string& text) { return kit::TextWidth(font, text.c_str()); }

int TextHeight(int font) { return kit::FontLineHeight(font); }

std::vector<std::string> Texts(const Frame& frame) {
    std::vector<std::string> texts;
    for (const DrawOp& op : frame.ops)
        if (op.kind == DrawOp::Text) texts.push_back(op.text);
    return texts;
}

const DrawOp* FindText(const Frame& frame, const std::string& text) {
    for (const DrawOp& op : frame.ops)
        if (op.kind == DrawOp::Text && op.text == text) return &op;
    return nullptr;
}

}  // namespace headless
