// A full status screen at the end of a day (8000 games, every slump sample,
// a full history column, the setting shown) drawn into the headless back
// buffer, beside the same screen's texts rendered the naive way (a fresh
// render and surface per text per frame).
#include <benchmark/benchmark.h>

#include <climits>
#include <vector>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "display/display.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "naive_text.h"

namespace {

// The hall as it stands after the 8000th game, with the default odds.
void SetUpClosingDay() {
    ResetHallState();
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    hall.table = DefaultMachineTable();
    hall.settingDisplay = 1;
    hall.wallet = {.funds = 140, .gameOverCount = 2, .lendRate = 50, .exchangeRate = 56, .days = 9,
                   .bestDays = 14, .bestFunds = 210, .bestCoinsInHand = 3120, .bestDifference = 2890};
    MachineSession& m = hall.session;
    m.machineType = Ladies;
    m.setting = 4;
    m.gamesPlayed = 8000;
    m.gamesSinceBonus = 123;
    m.bigCount = 31;
    m.singleBigCount = 22;
    m.cherryBigCount = 7;
    m.regCount = 24;
    m.singleRegCount = 17;
    m.cherryRegCount = 7;
    m.grapeCount = 1302;
    m.investment = 12;
    m.difference = 1480;
    m.coins = 50 * 12 + 1480;
    m.maxCoinsInHand = 2410;
    m.maxDifference = 1910;
    m.minDifference = -560;
    // A walk that crosses zero and leaves the least scale.
    for (int k = 0; k < SlumpSampleCount; ++k) m.slumpSamples[k] = (k * 37 % 300 - 150) + (k - 40) * 12;
    for (int i = 0; i < 40; ++i) m.history[i] = {i % 3 + 1, i * 53 % 400};
    m.historyCount = 40;
}

int FontSize(int font) {
    if (font == hall.bigFont) return 40;
    if (font == hall.smallFont) return 12;
    return 16;
}

void StatusScreen(benchmark::State& state) {
    headless::Reset();
    headless::SetTimeLimit(INT_MAX);
    if (DxLib_Init() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    SetDrawScreen(DX_SCREEN_BACK);
    SetUpClosingDay();
    const int coins = hall.session.coins;
    int frame = 0;
    for (auto _ : state) {
        // A few figures move from frame to frame, as they do during play.
        ++frame;
        hall.session.coins = coins + frame % 300;
        hall.session.gamesSinceBonus = frame % 1000;
        DrawStatusScreen();
        ScreenFlip();
        benchmark::DoNotOptimize(headless::Pixel(200, 250));
    }
    DxLib_End();
    headless::Reset();
}
BENCHMARK(StatusScreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void NaiveStatusScreenTexts(benchmark::State& state) {
    // The texts come from one real status screen.
    std::vector<naive::TextItem> items;
    headless::Reset();
    if (DxLib_Init() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    SetDrawScreen(DX_SCREEN_BACK);
    SetUpClosingDay();
    DrawStatusScreen();
    for (const headless::DrawOp& op : headless::PendingOps()) {
        if (op.kind == headless::DrawOp::Text) items.push_back({op.x, op.y, op.text, FontSize(op.font)});
    }
    DxLib_End();
    headless::Reset();

    naive::Renderer renderer;
    if (!renderer.Open({12, 16, 40})) {
        state.SkipWithError("no font");
        renderer.Close();
        return;
    }
    for (auto _ : state) {
        renderer.Frame(items);
        benchmark::DoNotOptimize(renderer.target->pixels);
    }
    state.counters["texts"] = static_cast<double>(items.size());
    renderer.Close();
}
BENCHMARK(NaiveStatusScreenTexts)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
