// Keys, pad and mouse buttons, and the number entry field.
//
// [SECTION] the number field: digits, editing, drawing
// [SECTION] keys, pad and mouse
// [SECTION] number entry
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_state.h"

using kit::state;

namespace {

// Lock keys stay "down" while locked, so they never count as a press.
bool IsLockKey(int code) { return code == KEY_INPUT_CAPSLOCK || code == KEY_INPUT_KANA || code == KEY_INPUT_KANJI; }

// [SECTION] the number field: digits, editing, drawing

// The keys of the digits 0 to 9 on the main keyboard and on the keypad.
constexpr int MainRowDigits[10] = {KEY_INPUT_0, KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_3, KEY_INPUT_4,
                                   KEY_INPUT_5, KEY_INPUT_6, KEY_INPUT_7, KEY_INPUT_8, KEY_INPUT_9};
constexpr int KeypadDigits[10] = {KEY_INPUT_NUMPAD0, KEY_INPUT_NUMPAD1, KEY_INPUT_NUMPAD2, KEY_INPUT_NUMPAD3,
                                  KEY_INPUT_NUMPAD4, KEY_INPUT_NUMPAD5, KEY_INPUT_NUMPAD6, KEY_INPUT_NUMPAD7,
                                  KEY_INPUT_NUMPAD8, KEY_INPUT_NUMPAD9};

int DigitOfKey(int code) {
    for (int digit = 0; digit < 10; ++digit)
        if (code == MainRowDigits[digit] || code == KeypadDigits[digit]) return digit;
    return -1;
}

int DecimalDigits(long long value) {
    if (value < 0) value = -value;
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The field as typed, with its cursor between characters.
struct NumberField {
    std::string digits;
    size_t cursor = 0;
    size_t capacity = 0;
};

// One pressed key; true when ENTER accepted a number into `result` (or,
// on an empty field, gave the value SetEmptyEnterValue asked for).
bool EditField(NumberField& field, int code, int max, int min, int& result) {
    int digit = DigitOfKey(code);
    if (digit >= 0) {
        if (field.digits.size() < field.capacity) field.digits.insert(field.cursor++, 1, char('0' + digit));
    } else if (code == KEY_INPUT_BACK) {
        if (field.cursor > 0) field.digits.erase(--field.cursor, 1);
    } else if (code == KEY_INPUT_DELETE) {
        if (field.cursor < field.digits.size()) field.digits.erase(field.cursor, 1);
    } else if (code == KEY_INPUT_LEFT) {
        if (field.cursor > 0) --field.cursor;
    } else if (code == KEY_INPUT_RIGHT) {
        if (field.cursor < field.digits.size()) ++field.cursor;
    } else if (code == KEY_INPUT_RETURN || code == KEY_INPUT_NUMPADENTER) {
        long long value = field.digits.empty() ? 0 : std::strtoll(field.digits.c_str(), nullptr, 10);
        if (!field.digits.empty() && value >= min && value <= max) {
            result = static_cast<int>(value);
            return true;
        }
        if (field.digits.empty() && state.emptyEnterValue != 0) {
            result = state.emptyEnterValue;
            return true;
        }
        // Out of range or empty: the player types again.
        field.digits.clear();
        field.cursor = 0;
    }
    return false;
}

int FieldHeight() {
    int height = kit::FontLineHeight(DX_DEFAULT_FONT_HANDLE);
    return height > 0 ? height : 16;
}

// Only the field's rows change between passes.
void RestoreRows(const std::vector<uint32_t>& frozen, int top, int bottom) {
    top = std::clamp(top, 0, kit::ScreenHeight);
    bottom = std::clamp(bottom, top, kit::ScreenHeight);
    std::copy(frozen.begin() + top * kit::ScreenWidth, frozen.begin() + bottom * kit::ScreenWidth,
              state.backBuffer.begin() + top * kit::ScreenWidth);
    kit::Touched(top, bottom);
}

// The screen as it was when the entry started.
void RestoreScreen(const std::vector<uint32_t>& frozen) {
    state.backBuffer = frozen;
    kit::TouchedAll();
}

void DrawField(const NumberField& field, int x, int y) {
    unsigned white = GetColor(255, 255, 255);
    if (!field.digits.empty()) DrawString(x, y, field.digits.c_str(), white);
    int height = FieldHeight();
    // After the digits before it, clear of their ink, which may reach past
    // their advance.
    const std::string before = field.digits.substr(0, field.cursor);
    int cursorX = x + std::max(kit::TextWidth(DX_DEFAULT_FONT_HANDLE, before.c_str()),
                               kit::TextInkRight(DX_DEFAULT_FONT_HANDLE, before.c_str()) + (before.empty() ? 0 : 1));
    DrawBox(cursorX, y, cursorX + 2, y + height, white, 1);
}

// The keys the field reads, as the screen names them: the main row's
// digits, ENTER, BACKSPACE, DELETE, the arrows and, when it cancels, ESC.
void NoteFieldKeys(bool cancel) {
    for (int code : MainRowDigits) kit::PlatformKeyRead(code);
    kit::PlatformKeyRead(KEY_INPUT_RETURN);
    kit::PlatformKeyRead(KEY_INPUT_BACK);
    kit::PlatformKeyRead(KEY_INPUT_DELETE);
    kit::PlatformKeyRead(KEY_INPUT_LEFT);
    kit::PlatformKeyRead(KEY_INPUT_RIGHT);
    if (cancel) kit::PlatformKeyRead(KEY_INPUT_ESCAPE);
}

}  // namespace

// [SECTION] keys, pad and mouse

namespace kit {

bool KeyHeld(int code) {
    if (code == KEY_INPUT_ESCAPE && state.closeRequested && state.closePumps % 3 != 0) return true;
    return PlatformKeyDown(code);
}

void InputPumped() {
    if (!state.closeRequested && PlatformCloseRequested()) state.closeRequested = true;
    if (state.closeRequested) ++state.closePumps;
    if (state.unreadCount == 0) return;
    for (int code = 1; code < 256; ++code) {
        if (state.unread[code] && !KeyHeld(code)) {
            state.unread[code] = false;
            --state.unreadCount;
        }
    }
}

void NextScreenShown() {
    for (int code = 1; code < 256; ++code) {
        if (!state.endedWait[code]) continue;
        state.endedWait[code] = false;
        if (!state.unread[code] && KeyHeld(code)) {
            state.unread[code] = true;
            ++state.unreadCount;
        }
    }
}

}  // namespace kit

namespace {

// A key as the screens read it: down, and not still held from closing the
// screen before (then it counts again once released). A standing close
// request keeps ESC down for every key test, so whichever screen comes next
// takes ESC's way out.
bool KeyReadable(int code) {
    if (code == KEY_INPUT_ESCAPE && state.closeRequested) return true;
    const bool held = kit::KeyHeld(code);
    if (state.unread[code]) {
        if (held) return false;
        state.unread[code] = false;
        --state.unreadCount;
    }
    return held;
}

}  // namespace

int CheckHitKey(int code) {
    if (code <= 0 || code > 255) return 0;
    kit::PlatformKeyRead(code);
    return KeyReadable(code) ? 1 : 0;
}

int SetEmptyEnterValue(int value) {
    state.emptyEnterValue = value;
    return 0;
}

int SetScreenKeys(const int* codes, int count) {
    if (count < 0 || (count > 0 && !codes)) return -1;
    kit::PlatformScreenKeys(codes, count);
    return 0;
}

int GetHitKeyStateAll(char keyState[256]) {
    keyState[0] = 0;
    for (int code = 1; code < 256; ++code) keyState[code] = KeyReadable(code) ? 1 : 0;
    return 0;
}

// The lowest held key code, or -1 for a pad or mouse button, or 0.
int CheckHitKeyAll(int checkType) {
    int found = 0;
    if (checkType & DX_CHECKINPUT_KEY)
        for (int code = 1; code < 256 && found == 0; ++code)
            if (!IsLockKey(code) && kit::KeyHeld(code)) found = code;
    if (found == 0 && (checkType & DX_CHECKINPUT_PAD) && kit::PlatformPadButtonDown()) found = -1;
    if (found == 0 && (checkType & DX_CHECKINPUT_MOUSE) && kit::PlatformMouseButtonDown()) found = -1;
    kit::PlatformInputScanned(found != 0);
    return found;
}

// [SECTION] number entry

// Digits typed over the screen as it was at entry. The entry takes the
// platform's key presses in the order they came, so keys typed faster than
// the field is drawn all count; presses from before the entry do not, so a
// key held when it starts counts only once released and pressed again. A
// close request ends the entry as a gone window does.
int KeyInputNumber(int x, int y, int max, int min, int cancelValidFlag) {
    std::vector<uint32_t> frozen = state.backBuffer;
    NumberField field;
    field.capacity = static_cast<size_t>(std::max(DecimalDigits(max), DecimalDigits(min)));
    while (kit::PlatformNextKeyPress() != 0) {
    }
    // The field's keys do what the field does, not what the screen under it named.
    kit::PlatformKeyNames(nullptr, nullptr, 0);
    for (;;) {
        if (ProcessMessage() != 0 || state.closeRequested) break;
        // A scan like any other wait's, so scripted input moves on here too.
        CheckHitKeyAll(DX_CHECKINPUT_KEY);
        NoteFieldKeys(cancelValidFlag != 0);
        int result = 0;
        for (int code; (code = kit::PlatformNextKeyPress()) != 0;) {
            if (code == KEY_INPUT_ESCAPE && cancelValidFlag) {
                RestoreScreen(frozen);
                return min - 1;
            }
            if (EditField(field, code, max, min, result)) {
                RestoreScreen(frozen);
                return result;
            }
        }
        RestoreRows(frozen, y, y + FieldHeight());
        DrawField(field, x, y);
        ScreenFlip();
        kit::PlatformIdle(1);
    }
    RestoreScreen(frozen);
    return min - 1;
}
