// Drawing into the back buffer: line ends, box extents, images, text records.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"

namespace {

using KitDraw = KitFixture;

// One pixel per step along the longer axis, the end point left out, so
// segments joined end to start never paint a pixel twice.
TEST_F(KitDraw, LineLeavesOutItsEndPoint) {
    unsigned red = GetColor(255, 0, 0);
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 20, 10}, {10, 10, 10, 20}, {20, 20, 10, 15}, {5, 5, 15, 15}, {30, 30, 30, 30}, {40, 60, 41, 20}};
    for (const Case& c : cases) {
        ClearDrawScreen();
        DrawLine(c.x1, c.y1, c.x2, c.y2, red);
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(headless::Pixel(c.x2, c.y2), 0u);
        if (c.x1 != c.x2 || c.y1 != c.y2) {
            EXPECT_EQ(headless::Pixel(c.x1, c.y1), 0xff0000u);
        }
        int lit = 0, outside = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                if (headless::Pixel(x, y) == 0) continue;
                ++lit;
                bool inBox = x >= std::min(c.x1, c.x2) && x <= std::max(c.x1, c.x2) && y >= std::min(c.y1, c.y2) &&
                             y <= std::max(c.y1, c.y2);
                outside += !inBox;
            }
        EXPECT_EQ(lit, std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)));
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(KitDraw, BoxCoversUpToButNotIncludingItsSecondCorner) {
    unsigned white = GetColor(255, 255, 255);
    DrawBox(10, 20, 14, 23, white, 1);
    for (int y = 18; y < 26; ++y)
        for (int x = 8; x < 17; ++x) {
            bool inside = x >= 10 && x <= 13 && y >= 20 && y <= 22;
            EXPECT_EQ(headless::Pixel(x, y), inside ? 0xffffffu : 0u) << x << "," << y;
        }
    ClearDrawScreen();
    DrawBox(100, 100, 110, 108, white, 0);
    EXPECT_EQ(headless::Pixel(100, 100), 0xffffffu);
    EXPECT_EQ(headless::Pixel(109, 107), 0xffffffu);
    EXPECT_EQ(headless::Pixel(105, 104), 0u);  // outline only
    EXPECT_EQ(headless::Pixel(110, 107), 0u);
    EXPECT_EQ(headless::Pixel(109, 108), 0u);
    // Clipped at the screen's edges without harm, even at the ends of the
    // integer range.
    ClearDrawScreen();
    DrawBox(INT_MIN, 10, INT_MAX, 12, white, 0);
    EXPECT_EQ(headless::Pixel(0, 10), 0xffffffu);
    EXPECT_EQ(headless::Pixel(639, 11), 0xffffffu);
    DrawBox(INT_MAX, INT_MAX, INT_MIN, INT_MIN, white, 0);
    DrawBox(-50, -50, 700, 500, white, 1);
    EXPECT_EQ(headless::Pixel(639, 479), 0xffffffu);
    DrawLine(-1000, 240, 1000, 240, GetColor(0, 0, 255));
    EXPECT_EQ(headless::Pixel(0, 240), 0x0000ffu);
}

TEST_F(KitDraw, TextIsRecordedFormattedAndDrawnInWhite) {
    unsigned white = GetColor(255, 255, 255);
    int big = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    ASSERT_GT(big, 0);
    DrawFormatString(20, 30, white, "%4d回転", 123);
    DrawFormatStringToHandle(100, 200, GetColor(0, 200, 0), big, "%d", 7);
    ScreenFlip();
    ASSERT_EQ(headless::Frames().size(), 1u);
    const headless::Frame& frame = headless::Frames()[0];
    const headless::DrawOp* line = headless::FindText(frame, " 123回転");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 20);
    EXPECT_EQ(line->y, 30);
    EXPECT_EQ(line->color, white);
    EXPECT_EQ(line->font, DX_DEFAULT_FONT_HANDLE);
    const headless::DrawOp* seven = headless::FindText(frame, "7");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->font, big);
    EXPECT_EQ(seven->color, 0x00c800u);
    int lit = 0;
    for (int y = 30; y < 50; ++y)
        for (int x = 20; x < 120; ++x) lit += headless::Pixel(x, y) == white;
    EXPECT_GT(lit, 20);
}

// Sizes are pixel sizes: a full-width character fills most of its square,
// in the default font (16) as in the two sizes the hall makes (40, 12).
TEST_F(KitDraw, FontSizesArePixelSizes) {
    unsigned white = GetColor(255, 255, 255);
    for (int size : {16, 40, 12}) {
        SCOPED_TRACE(size);
        ClearDrawScreen();
        if (size == 16) {
            DrawString(100, 100, "田", white);
        } else {
            int font = CreateFontToHandle(nullptr, size, -1, -1, -1, -1, 0, -1);
            ASSERT_GT(font, 0);
            DrawStringToHandle(100, 100, "田", white, font);
        }
        int left = 640, right = -1, top = 480, bottom = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (headless::Pixel(x, y) == white) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "nothing drawn";
        EXPECT_GE(top, 100);
        EXPECT_LT(bottom, 100 + size);
        EXPECT_GT(bottom - top + 1, size * 3 / 4);
        EXPECT_GE(right - left + 1, size * 2 / 3);
        EXPECT_LE(right - left + 1, size);
    }
}

// "%4d" columns line up only when a space and every digit advance alike.
TEST_F(KitDraw, DigitsAndSpacesShareOneAdvance) {
    unsigned white = GetColor(255, 255, 255);
    DrawString(0, 0, "   0", white);
    int zeroLeft = 640;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (headless::Pixel(x, y) == white) zeroLeft = std::min(zeroLeft, x);
    ASSERT_LT(zeroLeft, 640) << "no text drawn";
    for (int digit = 1; digit <= 9; ++digit) {
        char text[8];
        std::snprintf(text, sizeof text, "%d%d%d0", digit, digit, digit);
        DrawString(0, 40, text, white);
        int differing = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = zeroLeft; x < 100; ++x) differing += headless::Pixel(x, y) != headless::Pixel(x, y + 40);
        EXPECT_EQ(differing, 0) << text;
        DrawBox(0, 40, 640, 80, 0, 1);
    }
}

// A formatted text longer than the kit's buffer on the stack comes out whole.
TEST_F(KitDraw, LongFormattedTextIsRecordedWhole) {
    const std::string tail(300, 'x');
    DrawFormatString(0, 0, GetColor(255, 255, 255), "%d:%s", 42, tail.c_str());
    ASSERT_EQ(headless::PendingOps().size(), 1u);
    EXPECT_EQ(headless::PendingOps()[0].text, "42:" + tail);
}

// The window sends only the rows the kit noted as changed since the last
// picture: every kind of write, clipped at the screen's edges or not, must
// note its rows, or the window would keep a stale row.
TEST_F(KitDraw, EveryWriteNotesTheRowsItChanges) {
    headless::CheckChangedRows(true);
    const unsigned white = GetColor(255, 255, 255), red = GetColor(255, 0, 0);
    int big = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    int lamp = LoadGraph((std::string(ZELVANE_SOURCE_DIR) + "/data/lamp1.png").c_str());
    ASSERT_NE(lamp, -1);
    ClearDrawScreen();
    ScreenFlip();
    const std::vector<std::function<void()>> steps = {
        [&] { DrawString(10, 100, "ボーナス\n二行目", white); },
        [&] { DrawFormatStringToHandle(300, 460, white, big, "%d", 777); },  // cut off by the bottom edge
        [&] { DrawString(10, -8, "上端", white); },
        [&] { DrawBox(50, 200, 90, 260, red, 1); },
        [&] { DrawBox(-20, 470, 700, 500, red, 0); },
        [&] { DrawLine(0, 479, 639, 0, red); },
        [&] { DrawGraph(500, 400, lamp, 1); },
        [&] { DrawGraph(-30, -30, lamp, 1); },
        [&] {},  // nothing drawn: the same picture again
        [&] {
            headless::QueueTap(KEY_INPUT_4);
            headless::QueueTap(KEY_INPUT_RETURN);
            EXPECT_EQ(KeyInputNumber(340, 300, 1000, 3, 0), 4);
        },
        [&] { ClearDrawScreen(); },
    };
    for (const auto& step : steps) {
        step();
        ScreenFlip();
    }
    // Drawn into the front screen, the change shows at the next pump.
    ASSERT_EQ(SetDrawScreen(DX_SCREEN_FRONT), 0);
    DrawString(200, 200, "表画面", white);
    ProcessMessage();
    ASSERT_EQ(SetDrawScreen(DX_SCREEN_BACK), 0);
    DrawBox(0, 0, 10, 10, red, 1);
    ScreenFlip();
    EXPECT_EQ(headless::UnrecordedRowChanges(), 0);
    EXPECT_EQ(SetDrawScreen(12345), -1) << "only the back and front screens exist";
    EXPECT_EQ(headless::Settings().drawScreen, DX_SCREEN_BACK);
}

// Without a usable font (before start-up, or an unknown handle) text draws
// nothing, yet it is still recorded.
TEST(KitFontMissing, TextWithoutAFontDrawsNothing) {
    headless::Reset();
    EXPECT_EQ(CreateFontToHandle(nullptr, 40, 3), -1);
    DrawString(0, 0, "ボーナス", GetColor(255, 255, 255));
    ASSERT_EQ(DxLib_Init(), 0);
    DrawStringToHandle(0, 20, "ボーナス", GetColor(255, 255, 255), 12345);
    DrawFormatStringToHandle(0, 40, GetColor(255, 255, 255), -7, "%d", 5);
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) lit += headless::Pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
    ASSERT_EQ(headless::PendingOps().size(), 3u);
    EXPECT_EQ(headless::PendingOps()[2].text, "5");
    DxLib_End();
}

}  // namespace
