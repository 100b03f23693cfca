// The lamp images and the notice chime shipped in data/: they load, keep
// their transparent background, and at the default lamp position they stay
// clear of the slump graph, the history column and the screen's edges.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "../support/hall_fixture.h"

namespace {

const std::string DataDir = std::string(ZELVANE_SOURCE_DIR) + "/data/";
constexpr int LampX = 270, LampY = 360;

using ShippedAssets = KitFixture;

// The box that the drawn image covers, from the pixels it changed.
struct Extent {
    int left = 640, top = 480, right = -1, bottom = -1;
};

Extent Drawn() {
    Extent e;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (headless::Pixel(x, y) != 0) {
                e.left = std::min(e.left, x);
                e.top = std::min(e.top, y);
                e.right = std::max(e.right, x);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

TEST_F(ShippedAssets, LampsSitInsideTheScreenBelowTheGraph) {
    for (int type = 1; type <= 4; ++type) {
        for (const char* kind : {"lamp", "nasi"}) {
            std::string file = DataDir + kind + std::to_string(type) + ".png";
            SCOPED_TRACE(file);
            int image = LoadGraph(file.c_str());
            ASSERT_NE(image, -1);
            ClearDrawScreen();
            DrawGraph(LampX, LampY, image, 1);
            Extent e = Drawn();
            ASSERT_GE(e.right, 0) << "nothing drawn";
            // Transparent corners: the image is a lamp, not a square.
            EXPECT_GT(e.left, LampX);
            EXPECT_GT(e.top, LampY);
            // The graph's frame ends at y = 331, the history column at x = 70.
            EXPECT_GT(e.top, 331);
            EXPECT_GT(e.left, 70);
            EXPECT_LT(e.right, 639);
            EXPECT_LT(e.bottom, 479);
            // The lamp's middle is glass, not a hole.
            EXPECT_NE(headless::Pixel(LampX + 50, LampY + 50), 0u);
            DeleteGraph(image);
        }
    }
}

TEST_F(ShippedAssets, LitLampIsBrighterThanDarkOne) {
    auto brightness = [](uint32_t rgb) { return ((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255); };
    for (int type = 1; type <= 4; ++type) {
        SCOPED_TRACE(type);
        int lit = LoadGraph((DataDir + "lamp" + std::to_string(type) + ".png").c_str());
        int dark = LoadGraph((DataDir + "nasi" + std::to_string(type) + ".png").c_str());
        ASSERT_NE(lit, -1);
        ASSERT_NE(dark, -1);
        long litSum = 0, darkSum = 0;
        for (auto [image, sum] : {std::pair{lit, &litSum}, std::pair{dark, &darkSum}}) {
            ClearDrawScreen();
            DrawGraph(LampX, LampY, image, 1);
            for (int y = LampY; y < LampY + 100; ++y)
                for (int x = LampX; x < LampX + 100; ++x) *sum += brightness(headless::Pixel(x, y));
        }
        EXPECT_GT(litSum, 2 * darkSum);
    }
}

TEST_F(ShippedAssets, NoticeChimeIsShorterThanASecond) {
    int sound = LoadSoundMem((DataDir + "oto.wav").c_str());
    ASSERT_NE(sound, -1);
    EXPECT_GT(headless::SoundLengthMs(sound), 200);
    EXPECT_LT(headless::SoundLengthMs(sound), 1000);
}

}  // namespace
