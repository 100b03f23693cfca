// The seam between the kit's shared code and its two platform halves.
//
// Shared code (drawing, fonts, images, sound data, keys, waits, number entry,
// random numbers) is written once and calls only what is below. Each half
// implements all of it: platform_window.cpp over an SDL window and audio
// device, platform_headless.cpp over a virtual clock and a script.
// Internal to src/kit/.
#pragma once

#include <cstdint>

#include "kit/headless.h"

namespace kit {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// Start-up: take the per-user single-copy lock, open the window titled
// `title` (UTF-8), take SIGINT/SIGTERM. False when the kit cannot start
// (another copy runs, no video). Shut-down releases all of it.
bool PlatformInit(const char* title);
void PlatformShutdown();

// Handle pending events. False once the window is gone (for good).
// While the window is inactive or minimised it blocks until it is active again.
bool PlatformPump();

// Milliseconds since start-up, and a pause of ms milliseconds.
int PlatformNow();
void PlatformSleep(int ms);

// Show the finished back buffer (ScreenWidth x ScreenHeight, 0x00RRGGBB) and
// wait for the display's vertical sync.
void PlatformPresent(const uint32_t* pixels);

// Input state. Key codes are the kit's scan codes (kit.h).
bool PlatformKeyDown(int code);
bool PlatformPadButtonDown();
bool PlatformMouseButtonDown();
// Told after every CheckHitKeyAll with whether any input was down.
void PlatformInputScanned(bool anyDown);

// Start playing decoded sound (16-bit signed stereo at 44100 Hz). The caller
// times blocking plays itself from the sound's length; without an audio
// device this does nothing.
void PlatformStartSound(const int16_t* samples, int frames);

// A seed for the random generator, read once at start-up.
uint32_t PlatformSeed();

// Every draw operation of the shared code is reported here, so the headless
// half can record it; the window half ignores it.
void PlatformRecord(const headless::DrawOp& op);

}  // namespace kit
