// The kit's own record: everything the shared kit code keeps between calls.
// Internal to src/kit/. Filled by DxLib_Init, released by DxLib_End; the
// headless half wipes it completely between tests (ResetKit).
#pragma once

#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/kit.h"
#include "kit/platform.h"

namespace kit {

// The Mersenne Twister of the standard library (std::mt19937), word for
// word, with its state open to the kit: GetRandState and SetRandState copy
// it out and back so that a kept machine goes on with the very draws it
// would have had. The same seed gives the same numbers as std::mt19937.
struct Twister {
    using result_type = std::mt19937::result_type;
    static constexpr int Words = RandStateWords;
    uint32_t words[Words] = {};
    int next = Words;  // the word handed out next; Words: twist first

    Twister() { seed(5489u); }
    void seed(uint32_t value) {
        words[0] = value;
        for (int i = 1; i < Words; ++i)
            words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + static_cast<uint32_t>(i);
        next = Words;
    }
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    result_type operator()() {
        if (next >= Words) Twist();
        uint32_t y = words[next++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
    void Twist() {
        for (int i = 0; i < Words; ++i) {
            const uint32_t y = (words[i] & 0x80000000u) | (words[(i + 1) % Words] & 0x7FFFFFFFu);
            words[i] = words[(i + 397) % Words] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        next = 0;
    }
};

// Handles of each kind start in their own range, so a font handle passed
// where an image is expected draws nothing instead of the wrong thing.
constexpr int FirstImageHandle = 0x10000;
constexpr int FirstSoundHandle = 0x20000;
constexpr int FirstFontHandle = 0x30000;

// A run of lit pixels in one row of a glyph.
struct Span {
    int16_t row = 0;
    int16_t x = 0;
    int16_t length = 0;
};

// One rendered glyph, kept as runs of lit pixels: placed at the pen position
// plus xOffset, its top at the line's top.
struct Glyph {
    int xOffset = 0;
    int advance = 0;
    std::vector<Span> spans;
};

struct Font {
    TTF_Font* ttf = nullptr;  // null when no face could be loaded: draws nothing
    int size = 0;
    int height = 0;
    int inkRows = 0;  // rows below a line's top that any cached glyph reaches
    std::unordered_map<uint32_t, Glyph> glyphs;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

struct Sound {
    std::vector<int16_t> samples;  // interleaved stereo
    int frames = 0;
};

struct KitState {
    // Settings told before start-up (the window opens with them); the close
    // flag, the drawing target and the cursor flag also change it later.
    std::string title;
    int windowed = 1;
    int userCloseEnabled = 1;
    int logEnabled = 1;
    int drawScreen = DX_SCREEN_FRONT;
    int mouseVisible = 1;
    bool seedFixed = false;  // SetRandomSeed was told: the clock is not asked
    uint32_t fixedSeed = 0;
    int windowScale = 1;
    int soundMute = 0;

    bool initialised = false;
    bool windowGone = false;  // ProcessMessage saw the pump fail: -1 for good
    bool ttfStarted = false;

    std::vector<uint32_t> backBuffer = std::vector<uint32_t>(ScreenWidth * ScreenHeight, 0);
    // Rows dirtyTop..dirtyBottom-1 may have changed since the back buffer was
    // last shown; the rows outside are as shown. Empty when nothing changed.
    int dirtyTop = 0;
    int dirtyBottom = 0;

    std::unique_ptr<Font> defaultFont;
    std::map<int, std::unique_ptr<Font>> fonts;
    int nextFont = FirstFontHandle;
    std::string fontPath;  // the face found at start-up, empty when none
    long fontIndex = 0;

    std::map<int, Image> images;
    int nextImage = FirstImageHandle;
    std::map<int, Sound> sounds;
    int nextSound = FirstSoundHandle;

    Twister rng;

    // Keys that ended a WaitKey. When the next screen is shown (ScreenFlip)
    // those still held become unread: CheckHitKey and GetHitKeyStateAll do
    // not report them until they have been released, so the key that closed
    // one screen does not also act on the next.
    std::array<bool, 256> endedWait{};
    std::array<bool, 256> unread{};
    int unreadCount = 0;

    // The player asked to close the window (PlatformCloseRequested): from
    // then on every key test (CheckHitKey, GetHitKeyStateAll) sees ESC down,
    // and the waits for any key (CheckHitKeyAll) see it go down at two pumps
    // in every three and up at the third, so each wait ends as though ESC
    // had been pressed again.
    bool closeRequested = false;
    unsigned closePumps = 0;

    // SetEmptyEnterValue: 0, or what an ENTER on an empty number field returns.
    int emptyEnterValue = 0;
};

extern KitState state;

// [SECTION] shared helpers between the kit's files
void ReleaseFonts();
void ReleaseImages();
void ReleaseSounds();
bool OpenDefaultFont();
// Back to the record's defaults, releasing everything it holds.
void ResetKit();
int SoundLengthMs(int handle);  // -1 for an unknown handle
int FontLineHeight(int handle);   // 0 when the font draws nothing
int TextWidth(int handle, const char* text);
// The column right of the last lit pixel of `text` drawn at 0 (a glyph's ink
// may reach past its advance); 0 for nothing lit.
int TextInkRight(int handle, const char* text);
// Input as the program sees it: the platform's keys plus the close request's ESC.
bool KeyHeld(int code);
// A pump's share of the input: the close request's ESC moves on, released
// keys are readable again.
void InputPumped();
// ScreenFlip: the keys that ended the last wait and are still held become unread.
void NextScreenShown();

// Every write into the back buffer notes its rows (already on the screen).
inline void Touched(int top, int bottom) {
    if (top >= bottom) return;
    if (state.dirtyTop >= state.dirtyBottom) {
        state.dirtyTop = top;
        state.dirtyBottom = bottom;
        return;
    }
    if (top < state.dirtyTop) state.dirtyTop = top;
    if (bottom > state.dirtyBottom) state.dirtyBottom = bottom;
}
inline void TouchedAll() { Touched(0, ScreenHeight); }
inline bool AnythingTouched() { return state.dirtyTop < state.dirtyBottom; }
inline void Shown() { state.dirtyTop = state.dirtyBottom = 0; }

}  // namespace kit
