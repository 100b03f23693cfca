// The game kit: window, message pump, back-buffer drawing, fonts, images,
// sound, keyboard, number entry, random numbers and timed waits.
//
// Every operation keeps the kit's own name and arguments, so the hall code
// calls exactly what it was written against. Texts are UTF-8.
// Only src/kit/ includes SDL; the rest of the system sees this header alone.
//
// Two platform halves exist, chosen at link time: the real window
// (zelvane_kit_window) and the headless one used by the tests
// (zelvane_kit_headless, controlled through kit/headless.h).
#pragma once

#include <cstdint>

// Key codes: keyboard scan codes as the kit numbers them.
constexpr int KEY_INPUT_ESCAPE = 1;
constexpr int KEY_INPUT_1 = 2;
constexpr int KEY_INPUT_2 = 3;
constexpr int KEY_INPUT_3 = 4;
constexpr int KEY_INPUT_4 = 5;
constexpr int KEY_INPUT_5 = 6;
constexpr int KEY_INPUT_6 = 7;
constexpr int KEY_INPUT_7 = 8;
constexpr int KEY_INPUT_8 = 9;
constexpr int KEY_INPUT_9 = 10;
constexpr int KEY_INPUT_0 = 11;
constexpr int KEY_INPUT_BACK = 14;
constexpr int KEY_INPUT_TAB = 15;
constexpr int KEY_INPUT_Q = 16;
constexpr int KEY_INPUT_W = 17;
constexpr int KEY_INPUT_E = 18;
constexpr int KEY_INPUT_R = 19;
constexpr int KEY_INPUT_RETURN = 28;
constexpr int KEY_INPUT_A = 30;
constexpr int KEY_INPUT_S = 31;
constexpr int KEY_INPUT_D = 32;
constexpr int KEY_INPUT_H = 35;
constexpr int KEY_INPUT_K = 37;
constexpr int KEY_INPUT_L = 38;
constexpr int KEY_INPUT_C = 46;
constexpr int KEY_INPUT_V = 47;
constexpr int KEY_INPUT_B = 48;
constexpr int KEY_INPUT_M = 50;
constexpr int KEY_INPUT_SPACE = 57;
constexpr int KEY_INPUT_CAPSLOCK = 58;
constexpr int KEY_INPUT_F1 = 59;
constexpr int KEY_INPUT_NUMPAD7 = 71;
constexpr int KEY_INPUT_NUMPAD8 = 72;
constexpr int KEY_INPUT_NUMPAD9 = 73;
constexpr int KEY_INPUT_NUMPAD4 = 75;
constexpr int KEY_INPUT_NUMPAD5 = 76;
constexpr int KEY_INPUT_NUMPAD6 = 77;
constexpr int KEY_INPUT_NUMPAD1 = 79;
constexpr int KEY_INPUT_NUMPAD2 = 80;
constexpr int KEY_INPUT_NUMPAD3 = 81;
constexpr int KEY_INPUT_NUMPAD0 = 82;
constexpr int KEY_INPUT_KANA = 112;
constexpr int KEY_INPUT_KANJI = 148;
constexpr int KEY_INPUT_NUMPADENTER = 156;
constexpr int KEY_INPUT_UP = 200;
constexpr int KEY_INPUT_PGUP = 201;
constexpr int KEY_INPUT_LEFT = 203;
constexpr int KEY_INPUT_RIGHT = 205;
constexpr int KEY_INPUT_DOWN = 208;
constexpr int KEY_INPUT_PGDN = 209;
constexpr int KEY_INPUT_DELETE = 211;

constexpr int DX_SCREEN_BACK = -2;
constexpr int DX_SCREEN_FRONT = -4;  // the kit's first target: drawing shows at the next message pump
constexpr int DX_DEFAULT_FONT_HANDLE = -1;
constexpr int DX_CHECKINPUT_KEY = 1;
constexpr int DX_CHECKINPUT_PAD = 2;
constexpr int DX_CHECKINPUT_MOUSE = 4;
constexpr int DX_CHECKINPUT_ALL = 7;
constexpr int DX_PLAYTYPE_NORMAL = 0;
constexpr int DX_PLAYTYPE_BACK = 1;

// [SECTION] start-up and shut-down
int SetMainWindowText(const char* title);
int ChangeWindowMode(int windowed);
int SetWindowUserCloseEnableFlag(int enable);
int SetOutApplicationLogValidFlag(int valid);
int DxLib_Init();  // -1 when the kit cannot start or another copy runs
int DxLib_End();
int SetDrawScreen(int screen);
int SetMouseDispFlag(int visible);
// This kit's own start-up settings, told before DxLib_Init: a fixed seed for
// GetRand in place of one from the clock (to play a run again), and the
// window's first size as a whole multiple of 640 x 480.
int SetRandomSeed(uint32_t seed);
int SetWindowScale(int scale);
// Sound on (0) or off (1): a muted blocking play still takes the sound's time.
int SetSoundMute(int mute);
// 1 when there is an audio device to play sounds on, else 0.
int CheckSoundDevice();
// The window as the player has left it: its size as a whole multiple of
// 640 x 480 (as last windowed), and 1 windowed, 0 over the whole screen (F11
// and Alt+ENTER switch between the two).
int GetWindowScale();
int GetWindowModeFlag();

// [SECTION] message pump and waits
int ProcessMessage();  // 0, or -1 for good once the window is gone
void Sleep(int ms);      // the pause of a polling loop: ends early when an input changes
int WaitTimer(int ms);  // waits the full time, pumping messages
int WaitKey();          // all inputs released, then one pressed
int GetNowCount();      // milliseconds on the kit's clock

// [SECTION] drawing into the back buffer
int ClearDrawScreen();
int ScreenFlip();
unsigned GetColor(int red, int green, int blue);
int CreateFontToHandle(const char* face, int size, int thickness, int fontType = -1, int charSet = -1,
                       int edgeSize = -1, int italic = 0, int handle = -1);
int DrawString(int x, int y, const char* text, unsigned color, unsigned edgeColor = 0);
int DrawFormatString(int x, int y, unsigned color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DrawStringToHandle(int x, int y, const char* text, unsigned color, int font, unsigned edgeColor = 0,
                       int vertical = 0);
int DrawFormatStringToHandle(int x, int y, unsigned color, int font, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int DrawLine(int x1, int y1, int x2, int y2, unsigned color, int thickness = 1);
int DrawBox(int x1, int y1, int x2, int y2, unsigned color, int fill);

// [SECTION] images and sound
int LoadGraph(const char* file, int notUse3DFlag = 0);  // -1 when it cannot be loaded
int DeleteGraph(int image, int logOutFlag = 0);
int DrawGraph(int x, int y, int image, int transFlag);
int GetGraphSize(int image, int* width, int* height);  // -1 for an unknown image
int LoadSoundMem(const char* file, int bufferNum = 3, int unionHandle = -1);
int DeleteSoundMem(int sound, int logOutFlag = 0);
int PlaySoundMem(int sound, int playType, int topPositionFlag = 1);

// [SECTION] input
int CheckHitKey(int code);
int GetHitKeyStateAll(char keyState[256]);
int CheckHitKeyAll(int checkType = DX_CHECKINPUT_ALL);
int KeyInputNumber(int x, int y, int max, int min, int cancelValidFlag);
// This kit's own: what KeyInputNumber returns for ENTER on an empty field,
// so that the screen can say what it wants; after SetEmptyEnterValue(0)
// (as at start-up) such an ENTER is passed over and the entry goes on.
// Told before the entry; it holds until told again.
int SetEmptyEnterValue(int value);
// This kit's own: the keys the screen on show acts on, told before it waits
// for a key (until that wait ends). The browser offers them as touch keys;
// the desktop ignores them.
int SetScreenKeys(const int* codes, int count);
// This kit's own: 1 once after the page went out of sight (the browser's
// tab hidden or left), so that what is in play can be kept at once; 0
// otherwise, and always on the desktop.
int GetPageHidden();
// This kit's own, for the browser page's text alternative (the desktop
// ignores all three): what each key does on the screen on show, named for
// the touch keys (stands until the next call); a line said once to a screen
// reader, politely (the lamp, a bonus); and the figures of the screen on show
// in one line, said when the player asks for them.
int SetKeyNames(const int* codes, const char* const* names, int count);
int SayLine(const char* line);
int SetScreenFigures(const char* line);
// This kit's own: 1 where the player plays by touch (the page's touch keys),
// so that a screen can say "tap" for "press any key"; 0 on the desktop.
int GetTouchInput();
// This kit's own: where on the picture (0..639, 0..479) a mouse button or a
// tap went down last, in *x and *y; -1 (and both -1) until one has.
int GetPressPoint(int* x, int* y);

// [SECTION] the date
struct DATEDATA {
    int Year, Mon, Day, Hour, Min, Sec;  // local time; Mon 1..12
};
int GetDateTime(DATEDATA* date);

// [SECTION] random numbers
int GetRand(int max);  // uniform over 0..max inclusive
// This kit's own: the random generator's whole state, copied out and put
// back, so that a machine kept on disk goes on with the draws it would have
// had. `next` is 0..RandStateWords; SetRandState refuses (-1) any other,
// and a state of nothing but zeros.
constexpr int RandStateWords = 624;
int GetRandState(uint32_t words[RandStateWords], int* next);
int SetRandState(const uint32_t words[RandStateWords], int next);
