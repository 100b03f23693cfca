// Keys, pad and mouse buttons, and the waits that read them.
#include <vector>

#include "../support/hall_fixture.h"

namespace {

using KitInput = KitFixture;

// The result is 0 for nothing pressed, -1 for the pad or a mouse button, and otherwise a key code,
// with a key winning over the pad when both are down. Only the kinds named in the check type
// count, so a held Q gives 0 when just the pad is asked for.
TEST_F(KitInput, CheckHitKeyAllIgnoresLockKeysAndReportsTheLowestCode) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool pad, mouse;
        int checkType;
        int expected;
    } cases[] = {
        {"nothing", {}, false, false, DX_CHECKINPUT_ALL, 0},
        {"lock keys only", {KEY_INPUT_CAPSLOCK, KEY_INPUT_KANA, KEY_INPUT_KANJI}, false, false, DX_CHECKINPUT_ALL, 0},
        {"lowest of several", {KEY_INPUT_SPACE, KEY_INPUT_CAPSLOCK, KEY_INPUT_R}, false, false, DX_CHECKINPUT_ALL,
         KEY_INPUT_R},
        {"key before pad", {KEY_INPUT_NUMPADENTER}, true, false, DX_CHECKINPUT_ALL, KEY_INPUT_NUMPADENTER},
        {"pad", {}, true, false, DX_CHECKINPUT_ALL, -1},
        {"mouse", {}, false, true, DX_CHECKINPUT_ALL, -1},
        {"pad not asked for", {}, true, false, DX_CHECKINPUT_KEY | DX_CHECKINPUT_MOUSE, 0},
        {"mouse not asked for", {}, false, true, DX_CHECKINPUT_KEY | DX_CHECKINPUT_PAD, 0},
        {"keys not asked for", {KEY_INPUT_Q}, false, false, DX_CHECKINPUT_PAD, 0},
    };
    for (const Case& c : cases) {
        // The press is set 1 ms ahead and Sleep(1) moves the clock onto it, so the checks below
        // run at the start of the 5 ms hold.
        int at = headless::Now() + 1;
        for (int key : c.keys) headless::Tap(key, at, 5);
        if (c.pad) headless::PadButton(at, 5);
        if (c.mouse) headless::MouseButton(at, 5);
        Sleep(1);
        EXPECT_EQ(CheckHitKeyAll(c.checkType), c.expected) << c.name;
        char state[256];
        GetHitKeyStateAll(state);
        // The single-key reads apply neither the lock-key rule nor the check type: CAPSLOCK alone
        // gives 0 above and still reads 1 here.
        for (int key : c.keys) {
            EXPECT_EQ(state[key], 1) << c.name;
            EXPECT_EQ(CheckHitKey(key), 1) << c.name;
        }
        // Ten milliseconds outlast the 5 ms hold, so no input of this case is still down when the
        // next one starts.
        Sleep(10);
        EXPECT_EQ(CheckHitKeyAll(DX_CHECKINPUT_ALL), 0) << c.name << ": released";
    }
}

// A key pressed and released while another was held does not end the wait.
TEST_F(KitInput, WaitKeyWantsEverythingReleasedThenAPress) {
    headless::KeyDown(KEY_INPUT_SPACE, 0);
    headless::KeyUp(KEY_INPUT_SPACE, 100);
    // Q is down from 40 to 60, inside SPACE's hold from 0 to 100, so everything is first up at
    // 100. R at 300 is then the first press that counts, and the clock must stand exactly there.
    headless::Tap(KEY_INPUT_Q, 40, 20);
    headless::Tap(KEY_INPUT_R, 300);
    EXPECT_EQ(WaitKey(), KEY_INPUT_R);
    EXPECT_EQ(headless::Now(), 300);
}

TEST_F(KitInput, WaitKeyEndsOnPadOrMouseAndWhenTheWindowGoes) {
    headless::PadButton(50);
    EXPECT_EQ(WaitKey(), -1);
    headless::MouseButton(200);
    EXPECT_EQ(WaitKey(), -1);
    // Pad and mouse both give -1, so only the clock tells them apart: at 200 or later, the second
    // wait was ended by the mouse and not by the pad press at 50.
    EXPECT_GE(headless::Now(), 200);
    headless::CloseWindowAt(1000);
    EXPECT_EQ(WaitKey(), 0);
    EXPECT_EQ(headless::Now(), 1000);
}

TEST_F(KitInput, QueuedTapsLandInSuccessiveWaits) {
    headless::QueueTap(KEY_INPUT_K);
    // Two keys in one entry go down together and count as one queued tap. WaitKey then returns S,
    // the lower of the two codes, while SPACE also reads as held.
    headless::QueueTap({KEY_INPUT_SPACE, KEY_INPUT_S}, 50);
    EXPECT_EQ(headless::QueuedTapsLeft(), 2);
    EXPECT_EQ(WaitKey(), KEY_INPUT_K);
    EXPECT_EQ(headless::QueuedTapsLeft(), 1);
    Sleep(5);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_S), 0) << "the next entry waits until K is released";
    EXPECT_EQ(WaitKey(), KEY_INPUT_S);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_SPACE), 1);
    EXPECT_EQ(headless::QueuedTapsLeft(), 0);
}

// Each case types queued keys into a field for 3..1000 (or the range given).
TEST_F(KitInput, KeyInputNumberEditsAndAcceptsOnlyNumbersInRange) {
    // In the cursor case, 123 with two steps left puts the cursor after the 1, DELETE takes the 2,
    // one step right passes the 3, and 9 gives 139. In the four-digit case the 5 is dropped, and
    // 1234 is accepted because that case's maximum is 3000.
    struct Case {
        const char* name;
        std::vector<int> keys;
        int max, min;
        int expected;
    } cases[] = {
        {"plain", {KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN}, 1000, 3, 500},
        {"numpad", {KEY_INPUT_NUMPAD4, KEY_INPUT_NUMPAD2, KEY_INPUT_NUMPADENTER}, 1000, 3, 42},
        {"backspace", {KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_BACK, KEY_INPUT_5, KEY_INPUT_RETURN}, 1000, 3, 15},
        {"cursor and delete",
         {KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_3, KEY_INPUT_LEFT, KEY_INPUT_LEFT, KEY_INPUT_DELETE, KEY_INPUT_RIGHT,
          KEY_INPUT_9, KEY_INPUT_RETURN},
         1000, 3, 139},
        {"backspace at the start does nothing",
         {KEY_INPUT_7, KEY_INPUT_LEFT, KEY_INPUT_BACK, KEY_INPUT_RETURN}, 1000, 3, 7},
        {"below min is typed again", {KEY_INPUT_2, KEY_INPUT_RETURN, KEY_INPUT_4, KEY_INPUT_0, KEY_INPUT_RETURN},
         1000, 3, 40},
        {"above max is typed again",
         {KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_3, KEY_INPUT_4, KEY_INPUT_RETURN, KEY_INPUT_9, KEY_INPUT_RETURN}, 1000,
         3, 9},
        {"empty field is not accepted", {KEY_INPUT_RETURN, KEY_INPUT_3, KEY_INPUT_RETURN}, 1000, 3, 3},
        {"at most four digits", {KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_3, KEY_INPUT_4, KEY_INPUT_5, KEY_INPUT_RETURN},
         3000, 3, 1234},
        {"escape without cancelling", {KEY_INPUT_ESCAPE, KEY_INPUT_8, KEY_INPUT_RETURN}, 1000, 3, 8},
        {"leading zeros", {KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_6, KEY_INPUT_RETURN}, 1000, 3, 6},
    };
    for (const Case& c : cases) {
        for (int key : c.keys) headless::QueueTap(key);
        EXPECT_EQ(KeyInputNumber(340, 300, c.max, c.min, 0), c.expected) << c.name;
        // An empty queue shows that the field took every key: had it accepted the 2 that lies
        // below the minimum, then 4, 0 and RETURN would still be waiting and would spill into the
        // next case.
        EXPECT_EQ(headless::QueuedTapsLeft(), 0) << c.name;
        Sleep(100);
    }
}

TEST_F(KitInput, KeyInputNumberShowsTheDigitsOverTheFrozenScreen) {
    unsigned white = GetColor(255, 255, 255);
    DrawBox(0, 0, 10, 10, GetColor(255, 0, 0), 1);
    // The test never flips the screen itself, so this text can reach a recorded frame only through
    // a flip made inside KeyInputNumber.
    DrawString(100, 280, "枚数を入力してください", white);
    headless::QueueTap(KEY_INPUT_2);
    headless::QueueTap(KEY_INPUT_5);
    headless::QueueTap(KEY_INPUT_RETURN);
    ASSERT_EQ(KeyInputNumber(340, 300, 1000, 3, 0), 25);
    const auto& frames = headless::Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(headless::FindText(frames.front(), "枚数を入力してください"), nullptr)
        << "the caller's screen goes out with the first pass";
    const headless::DrawOp* shown = headless::FindText(frames.back(), "25");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->x, 340);
    EXPECT_EQ(shown->y, 300);
    EXPECT_EQ(shown->color, white);
    EXPECT_EQ(shown->font, DX_DEFAULT_FONT_HANDLE);
    bool cursor = false;
    // The cursor is recognised by its shape and place alone: a box whose top is level with the
    // digits and whose left edge lies right of their start at 340.
    for (const headless::DrawOp& op : frames.back().ops)
        cursor = cursor || (op.kind == headless::DrawOp::Box && op.x > 340 && op.y == 300);
    EXPECT_TRUE(cursor) << "a cursor bar after the digits";
    EXPECT_EQ(headless::Pixel(5, 5), 0xff0000u) << "the screen under the field is kept";
}

TEST_F(KitInput, KeyInputNumberIgnoresAKeyHeldAtEntry) {
    // The 5 is down from 0 to 100 and so already held when the field opens. Were it taken as
    // typed, the result would be 56 instead of 6.
    headless::KeyDown(KEY_INPUT_5, 0);
    headless::KeyUp(KEY_INPUT_5, 100);
    headless::Tap(KEY_INPUT_6, 200);
    headless::Tap(KEY_INPUT_RETURN, 300);
    EXPECT_EQ(KeyInputNumber(0, 0, 1000, 3, 0), 6);
}

// A flip takes 16 ms: keys typed 4 ms apart all land between two passes.
TEST_F(KitInput, KeyInputNumberMissesNoKeyTypedFasterThanAFrame) {
    // The presses fall at 50, 54, 58, 62 and 66, each held for 3 ms, so a key is up again before
    // the next goes down. Reading only the current key state once per pass would miss most of
    // them.
    int at = 50;
    for (int key : {KEY_INPUT_1, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN}) {
        headless::Tap(key, at, 3);
        at += 4;
    }
    EXPECT_EQ(KeyInputNumber(340, 300, 1000, 3, 0), 1000);
    EXPECT_LT(headless::Now(), 120);
}

TEST_F(KitInput, KeyInputNumberCancelsWithEscOnlyWhenAllowed) {
    for (int cancel : {0, 1}) {
        SCOPED_TRACE(cancel);
        for (int key : {KEY_INPUT_5, KEY_INPUT_ESCAPE, KEY_INPUT_7, KEY_INPUT_RETURN}) headless::QueueTap(key);
        // Without cancelling, ESC is skipped and 5 and 7 make 57. With it, ESC ends the entry with
        // 2, one below the minimum of 3, and leaves 7 and RETURN queued, which the loop below uses
        // up before the next round.
        EXPECT_EQ(KeyInputNumber(340, 300, 1000, 3, cancel), cancel ? 2 : 57);
        while (headless::QueuedTapsLeft() > 0) WaitKey();
        Sleep(100);
    }
}

// R ends a wait and stays down: the screen that waited may read it, the next
// one (after a flip) does not until R has been released; waits still see it.
TEST_F(KitInput, TheKeyThatEndsAWaitIsUnreadOnTheNextScreenUntilReleased) {
    headless::KeyDown(KEY_INPUT_R, 10);
    headless::KeyUp(KEY_INPUT_R, 500);
    headless::Tap(KEY_INPUT_R, 700, 100);
    ASSERT_EQ(WaitKey(), KEY_INPUT_R);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_R), 1);
    ScreenFlip();
    char keys[256];
    // The last pass starts before 490, ahead of the release at 500, so every check in this loop
    // reads R while it is physically down.
    while (headless::Now() < 490) {
        ASSERT_EQ(ProcessMessage(), 0);
        EXPECT_EQ(CheckHitKey(KEY_INPUT_R), 0);
        GetHitKeyStateAll(keys);
        EXPECT_EQ(keys[KEY_INPUT_R], 0);
        EXPECT_EQ(CheckHitKeyAll(), KEY_INPUT_R) << "held all the same";
        Sleep(20);
    }
    // Every loop of the program pumps each millisecond or so.
    while (headless::Now() < 710) {
        // R is up only from 500 to 700. Pumping through that gap lets the release be noticed, so
        // that the press at 700, held until 800, counts as a new one at 710.
        ASSERT_EQ(ProcessMessage(), 0);
        Sleep(1);
    }
    EXPECT_EQ(CheckHitKey(KEY_INPUT_R), 1) << "pressed anew";
    GetHitKeyStateAll(keys);
    EXPECT_EQ(keys[KEY_INPUT_R], 1);
}

// A key released before the next screen shows is not held back at all.
TEST_F(KitInput, AKeyLetGoBeforeTheNextScreenIsReadAtItsNextPress) {
    headless::Tap(KEY_INPUT_SPACE, 10, 30);
    headless::Tap(KEY_INPUT_SPACE, 100, 30);
    ASSERT_EQ(WaitKey(), KEY_INPUT_SPACE);
    Sleep(60);
    ScreenFlip();
    // SPACE was let go at 40 and the flip came after that. This sleep moves the clock onto 100,
    // the start of the second press, which must read as down at once.
    Sleep(100 - headless::Now());
    EXPECT_EQ(CheckHitKey(KEY_INPUT_SPACE), 1);
}

// The close request: every wait ends as if ESC were pressed, every key test
// sees ESC down (also right after a flip), a number entry ends without a
// number; the window stays.
TEST_F(KitInput, ACloseRequestIsEscForEveryWaitAndKeyTest) {
    headless::RequestCloseAt(300);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_ESCAPE), 0);
    EXPECT_EQ(WaitKey(), KEY_INPUT_ESCAPE);
    EXPECT_GE(headless::Now(), 300);
    EXPECT_LT(headless::Now(), 310);
    // Repeating the checks over three screens shows that neither a wait nor a flip uses up the
    // request, unlike an ordinary key, which goes unread after the flip.
    for (int screen = 0; screen < 3; ++screen) {
        ScreenFlip();
        ASSERT_EQ(ProcessMessage(), 0);
        EXPECT_EQ(CheckHitKey(KEY_INPUT_ESCAPE), 1);
        char keys[256];
        GetHitKeyStateAll(keys);
        EXPECT_EQ(keys[KEY_INPUT_ESCAPE], 1);
        const int start = headless::Now();
        EXPECT_EQ(WaitKey(), KEY_INPUT_ESCAPE);
        // WaitKey normally wants everything released first. With the request pending, ESC reads as
        // down and the wait must still end within 5 ms.
        EXPECT_LT(headless::Now() - start, 5);
    }
    headless::QueueTap(KEY_INPUT_5);
    EXPECT_EQ(KeyInputNumber(340, 300, 1000, 3, 0), 2);
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_FALSE(headless::WindowGone());
}

TEST_F(KitInput, KeyInputNumberGivesMinMinusOneWhenTheWindowGoes) {
    headless::QueueTap(KEY_INPUT_5);
    headless::CloseWindowAt(500);
    // The 5 is in range but no RETURN follows, so only the closing window can end the entry. The
    // result is 3 - 1 = 2, a value the field could never accept as a number.
    EXPECT_EQ(KeyInputNumber(340, 300, 1000, 3, 0), 2);
    EXPECT_GE(headless::Now(), 500);
}

}  // namespace

namespace {

// The caret stands after the last digit typed: right of every lit pixel of
// the digits, in the frame that shows them.
TEST_F(KitInput, TheCaretStandsAfterTheLastDigitTyped) {
    ClearDrawScreen();
    for (int key : {KEY_INPUT_5, KEY_INPUT_4, KEY_INPUT_0}) headless::QueueTap(key);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(KeyInputNumber(340, 300, 1000, 3, 1), 2);
    const headless::Frame* last = nullptr;
    for (const headless::Frame& frame : headless::Frames())
        if (headless::FindText(frame, "540") != nullptr) last = &frame;
    ASSERT_NE(last, nullptr);
    // If no box is found, -1 remains and fails the comparisons below, so a missing caret cannot
    // pass.
    int caretX = -1;
    for (const headless::DrawOp& op : last->ops)
        if (op.kind == headless::DrawOp::Box && op.y == 300) caretX = op.x;
    // Right of every lit pixel of the digits as drawn.
    ClearDrawScreen();
    // The digits are drawn again alone on a cleared screen, because the caret's own pixels would
    // otherwise count as ink.
    DrawString(340, 300, "540", GetColor(255, 255, 255));
    int inkRight = 0;
    for (int y = 300; y < 300 + headless::TextHeight(DX_DEFAULT_FONT_HANDLE); ++y)
        for (int x = 340; x < 640; ++x)
            if (headless::Pixel(x, y) != 0) inkRight = std::max(inkRight, x + 1);
    // Without this check, digits that drew nothing would leave 0 here and the caret comparison
    // would prove nothing.
    EXPECT_GT(inkRight, 340);
    EXPECT_GE(caretX, inkRight);
    EXPECT_GE(caretX, 340 + headless::TextWidth(DX_DEFAULT_FONT_HANDLE, "540"));
}

}  // namespace
