// The seam between the kit's shared code and its two platform halves.
//
// Shared code (drawing, fonts, images, sound data, keys, waits, number entry,
// random numbers) is written once and calls only what is below. Each half
// implements all of it: platform_window.cpp over an SDL window and audio
// device, platform_headless.cpp over a virtual clock and a script.
// Internal to src/kit/ (the headless controls show DrawOp to the tests).
//
// [SECTION] what the seam carries
// [SECTION] start-up and settings
// [SECTION] pump, clock and waits
// [SECTION] picture, input, sound, random numbers, recording
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kit {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr int SoundRate = 44100;  // decoded sound: 16-bit signed stereo at this rate

// [SECTION] what the seam carries

// One drawing operation as the program asked for it. Built only while the
// half records (PlatformRecording): the real window draws from the back
// buffer alone and never pays for these.
struct DrawOp {
    enum Kind { Clear, Text, Line, Box, Graph };
    Kind kind = Clear;
    int x = 0, y = 0;    // text, graph: top-left; line, box: first corner
    int x2 = 0, y2 = 0;  // line, box: second corner
    unsigned color = 0;  // GetColor value
    int font = -1;       // text: font handle, DX_DEFAULT_FONT_HANDLE for the default font
    int handle = 0;      // graph: image handle
    int fill = 0;        // box: fill flag
    std::string text;    // text: UTF-8 as drawn (formats already applied)
};

// What the program told the kit before it started; the window opens with it.
struct StartSettings {
    int scale = 1;  // the window's first size, as a multiple of the screen
    std::string title;            // UTF-8
    bool windowed = true;         // false: the whole screen
    bool userCloseEnabled = true;  // false: a close request is only reported (PlatformCloseRequested)
    bool logEnabled = true;       // false: the libraries under the kit print nothing
    bool cursorVisible = true;
    bool fontFound = true;        // a face for the texts exists
};

// [SECTION] start-up and settings

// Open the window, take SIGINT, SIGTERM and SIGHUP. False, after one line
// on stderr from the window half, when the kit cannot start (no display, no
// font; the headless half can act as if another copy ran). Shut-down
// releases all of it.
bool PlatformInit(const StartSettings& settings);
void PlatformShutdown();

// The window's size as a whole multiple of the screen (as last windowed),
// and whether it fills the whole screen now.
int PlatformWindowScale();
bool PlatformFullScreen();

// Changes after start-up (before it, the start settings carry them).
void PlatformSetCloseEnabled(bool enabled);
void PlatformSetCursorVisible(bool visible);

// [SECTION] pump, clock and waits

// Handle pending events. False once the window is gone (for good).
// While the window is inactive or minimised it blocks until it is active again.
bool PlatformPump();

// Milliseconds since start-up.
int PlatformNow();

// The local date and time now; false when there is none to be had.
bool PlatformLocalTime(std::tm& out);

// The pause of a loop that polls for input. The headless clock moves by ms.
// The window wakes as soon as an input changes, and when nothing has changed
// since the previous pause (no key, no button, no flip) it goes on waiting
// for input up to a frame, so an idle wait costs next to nothing.
void PlatformIdle(int ms);

// A timed pause that handles window events meanwhile; it ends early at the
// moment the window goes, and is a plain pause once the window is gone.
void PlatformWait(int ms);

// [SECTION] picture, input, sound, random numbers, recording

// Show the finished back buffer (ScreenWidth x ScreenHeight, 0x00RRGGBB) and
// wait for the display's vertical sync. Only rows top..bottom-1 may differ
// from the picture shown last (an empty range: none). A picture equal to the
// one on show is not sent again; the frame still takes its time.
void PlatformPresent(const uint32_t* pixels, int top, int bottom);
// Show it now, without waiting: drawing aimed at the front screen.
void PlatformShow(const uint32_t* pixels, int top, int bottom);

// Input state. Key codes are the kit's scan codes (kit.h).
bool PlatformKeyDown(int code);
bool PlatformPadButtonDown();
bool PlatformMouseButtonDown();
// Told after every CheckHitKeyAll with whether any input was down.
void PlatformInputScanned(bool anyDown);
// What the screen on show reads, for the browser half's touch keys: every
// key the program reads by itself (CheckHitKey, the number entry's keys),
// the keys a screen names before it waits (SetScreenKeys), and each wait
// for any key, as it begins and ends.
void PlatformKeyRead(int code);
void PlatformScreenKeys(const int* codes, int count);
void PlatformKeyWait(bool waiting);
// The key presses the half has seen, oldest first, each however short it
// was: the kit key code of the next one not yet taken, or 0 when none waits.
// A key's auto-repeat is not a press. The half keeps a bounded queue (the
// oldest presses go when it is full); taking until 0 empties it. The number
// entry reads keys this way, so no digit typed between two frames is lost.
int PlatformNextKeyPress();
// True once the player has asked to close the window (close button, Alt+F4,
// the window manager's close) while closing is turned off, and from then on
// until shut-down. The kit answers it as the player's ESC on every screen.
bool PlatformCloseRequested();
// True once after the page went out of sight (a hidden tab, a page being
// left or frozen): what is in play should be kept now. Only the browser's
// half has a page; the others never report one.
bool PlatformPageHidden();
// The page's text alternative and touch (kit.h: SetKeyNames, SayLine,
// SetScreenFigures, GetTouchInput); only the browser's half has a page.
void PlatformKeyNames(const int* codes, const char* const* names, int count);
void PlatformSay(const char* line);
void PlatformFigures(const char* line);
bool PlatformTouch();
// The picture's point of the last mouse button or tap that went down; false
// until one has.
bool PlatformPressPoint(int* x, int* y);

// Start playing decoded sound `handle` (16-bit signed stereo at SoundRate).
// The caller times blocking plays itself from the sound's length; without an
// audio device this plays nothing.
void PlatformStartSound(int handle, int playType, const int16_t* samples, int frames);
// Whether the half has an audio device to play sounds on.
bool PlatformSoundDevice();

// A seed for the random generator, read once at start-up.
uint32_t PlatformSeed();
// Told of every GetRand; true when the half answers with a scripted value.
bool PlatformScriptedRand(int max, int& value);

// Told of every CreateFontToHandle.
void PlatformFontRequested(int size, int thickness);

// Whether the half keeps the drawing operations; when it does, every one of
// them is handed over here.
bool PlatformRecording();
void PlatformRecord(DrawOp&& op);

}  // namespace kit
