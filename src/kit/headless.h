// Controls of the headless kit backend, for tests and tools only.
//
// Linking zelvane_kit_headless in place of zelvane_kit_window gives the same
// kit with no window and no sound device: the same drawing code renders into
// the same 640 x 480 buffer, time is a virtual clock that Sleep, WaitTimer,
// ScreenFlip and sound playback advance at once, input comes from a script,
// GetRand from a queue (then a seeded generator), and every flipped frame's
// draw operations are recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/platform.h"

namespace headless {

// One recorded drawing operation (kind, corners, colour, font, text, ...).
using DrawOp = kit::DrawOp;

struct Frame {
    int timeMs = 0;             // virtual time of the flip
    std::vector<DrawOp> ops;    // everything drawn since the previous flip
};

struct SoundPlay {
    int timeMs = 0;  // virtual time the play started
    int handle = 0;
    int playType = 0;
};

// Back to the state before DxLib_Init: clock 0, no keys, no scripts, no frames,
// empty random queue, window present, all handles released. Call first in every test.
void Reset();

// Virtual milliseconds since Reset.
int Now();

// The local date and time that GetDateTime gives at virtual time 0 (after
// Reset 2026-12-16 03:20:00); the virtual clock moves it on.
struct Date {
    int year, month, day, hour, minute, second;
};
void SetDate(const Date& atZero);

// Timed input: the key (kit key code) is down from atMs until it is released.
// Every key going down is also a press for the number entry, however short.
void KeyDown(int code, int atMs);
void KeyUp(int code, int atMs);
void Tap(int code, int atMs, int holdMs = 30);
void PadButton(int atMs, int holdMs = 30);    // a pad button, seen only by CheckHitKeyAll
void MouseButton(int atMs, int holdMs = 30);  // a mouse button, likewise
// Where the mouse buttons from now on go down on the picture (GetPressPoint).
void PressAt(int x, int y);

// Queued input: each entry is a set of keys pressed together and held for
// holdMs. The next entry goes down right after a CheckHitKeyAll call that
// found every input released, so it lands in the next "wait for a press".
void QueueTap(std::vector<int> codes, int holdMs = 30);
void QueueTap(int code, int holdMs = 30);
int QueuedTapsLeft();

// Random numbers: queued results are returned first, in order, whatever the
// argument of GetRand; then the seeded generator takes over.
void QueueRand(std::vector<int> values);
void SeedRand(uint32_t seed);
const std::vector<int>& RandCalls();  // the max argument of every GetRand call

// The window disappears at this virtual time: from then on ProcessMessage
// returns -1. Independently, once the clock passes the time limit (default
// ten virtual minutes) the window counts as gone, so a script that runs dry
// unwinds the program instead of hanging the test.
void CloseWindowAt(int atMs);
// The player asks to close the window at this virtual time (the close
// button): the window stays, and the kit answers the request as ESC.
void RequestCloseAt(int atMs);
// The page goes out of sight at this virtual time (GetPageHidden reports it once).
void HidePageAt(int atMs);
void SetTimeLimit(int ms);
bool WindowGone();

// Another copy of the program holds the lock: DxLib_Init returns -1.
void SetOtherCopyRunning(bool running);

// What the program told the kit. Title, window mode and the close and log
// flags as they stood when DxLib_Init opened the window; the drawing target
// and the cursor flag as they stand now; every font asked for since Reset.
struct FontRequest {
    int size = 0;
    int thickness = 0;
    bool operator==(const FontRequest&) const = default;
};
struct KitSettings {
    bool started = false;  // DxLib_Init succeeded and DxLib_End has not run since
    std::string title;
    int windowed = 0;
    int userCloseEnabled = 0;
    int logEnabled = 0;
    int drawScreen = 0;
    int mouseVisible = 0;
    std::vector<FontRequest> fonts;  // CreateFontToHandle calls, in order
};
KitSettings Settings();

// Recording. Frames() keeps the most recent frames (at most 512);
// FrameCount() counts every flip since Reset.
const std::vector<Frame>& Frames();
int FrameCount();
const std::vector<DrawOp>& PendingOps();  // drawn since the last flip

// The window half sends only the rows the kit noted as changed since the
// last picture. With the check on, every flip compares the whole picture
// with the one before and counts the flips where a row outside the noted
// ones changed: each would have left a stale row on the real window.
void CheckChangedRows(bool on);
int UnrecordedRowChanges();
const std::vector<SoundPlay>& SoundsPlayed();
// Whether the kit finds an audio device (after Reset it does); without one
// it records the plays all the same.
void SetSoundDevice(bool present);
// Whether the player plays by touch (GetTouchInput; after Reset not).
void SetTouch(bool on);
int SoundLengthMs(int handle);  // length the blocking play waits for

// Pixels of the back buffer (0x00RRGGBB) and a PNG of it.
uint32_t Pixel(int x, int y);
bool SavePng(const char* path);

// The room a text takes in a font (DX_DEFAULT_FONT_HANDLE or a handle): its
// width in pixels, and the font's line height; 0 for a font that draws nothing.
int TextWidth(int font, const std::string& text);
int TextHeight(int font);

// Convenience for tests: texts of a frame, in drawing order.
std::vector<std::string> Texts(const Frame& frame);
// The first text op of a frame whose text equals `text`, or nullptr.
const DrawOp* FindText(const Frame& frame, const std::string& text);

}  // namespace headless
