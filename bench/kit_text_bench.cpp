// A full frame of status text: 30 lines in the default font and three large
// counters, drawn by the kit into the headless back buffer and flipped,
// beside the same texts rendered the naive way (fresh render per text).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "naive_text.h"

namespace {

const char* const Labels[] = {"総回転数", "ＢＩＧ回数", "ＲＥＧ回数", "ボーナス合成", "ぶどう確率", "持ちメダル",
                              "差枚数",   "投資金額",   "最大持ち玉", "最大差枚",     "最小差枚",   "単独ＢＩＧ",
                              "角チェリー", "単独ＲＥＧ", "チェリーＲＥＧ"};

// The frame's texts; the numbers move with `game` as they do during play.
std::vector<naive::TextItem> FrameTexts(int game) {
    std::vector<naive::TextItem> items;
    char line[128];
    for (int row = 0; row < 30; ++row) {
        std::snprintf(line, sizeof line, "%s %6d回  1/%d.%d%d", Labels[row % 15], game * (row + 1) % 99991,
                      (game + row) % 400, game % 10, row % 10);
        items.push_back({row < 15 ? 10 : 330, 10 + (row % 15) * 18, line, 16});
    }
    const int counters[3] = {game % 8000, game / 300, game / 700};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(line, sizeof line, "%4d", counters[i]);
        items.push_back({40 + i * 200, 300, line, 40});
    }
    return items;
}

void KitFrame(benchmark::State& state) {
    headless::Reset();
    if (DxLib_Init() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    int big = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    if (big == -1) {
        // Without a face the kit draws nothing, and the figure would mean nothing.
        state.SkipWithError("no font");
        DxLib_End();
        return;
    }
    unsigned white = GetColor(255, 255, 255);
    int game = 0;
    for (auto _ : state) {
        std::vector<naive::TextItem> items = FrameTexts(++game);
        ClearDrawScreen();
        for (const naive::TextItem& item : items) {
            if (item.size == 16) DrawString(item.x, item.y, item.text.c_str(), white);
            else DrawStringToHandle(item.x, item.y, item.text.c_str(), white, big);
        }
        ScreenFlip();
        benchmark::DoNotOptimize(headless::Pixel(10, 10));
    }
    DxLib_End();
    headless::Reset();
}
// Repeated, so the report carries the median of the runs.
BENCHMARK(KitFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

void NaiveFrame(benchmark::State& state) {
    naive::Renderer renderer;
    if (!renderer.Open({16, 40})) {
        state.SkipWithError("no font");
        renderer.Close();
        return;
    }
    int game = 0;
    for (auto _ : state) {
        std::vector<naive::TextItem> items = FrameTexts(++game);
        renderer.Frame(items);
        benchmark::DoNotOptimize(renderer.target->pixels);
    }
    renderer.Close();
}
BENCHMARK(NaiveFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
