// The E panel's whole block (the estimate, play on for three horizons, the
// worth with the option to stop, how sure it can get, the high settings)
// against its 200 ms; the worth with the option to stop alone (its table
// built once per machine type, then one answer from it: well under 1 ms);
// and how sure it can get from the panel's 1000 futures.
#include <benchmark/benchmark.h>

#include <climits>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "core/outcomes.h"
#include "display/display.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

void EstimatePanel(benchmark::State& state) {
    headless::Reset();
    headless::SetTimeLimit(INT_MAX);
    if (DxLib_Init() != 0) {
        state.SkipWithError("kit did not start");
        return;
    }
    SetDrawScreen(DX_SCREEN_BACK);
    hall.table = DefaultMachineTable();
    hall.session = MachineSession{};
    hall.session.machineType = Center;
    hall.session.gamesPlayed = 3000;
    hall.session.bigCount = 7, hall.session.singleBigCount = 5, hall.session.cherryBigCount = 2;
    hall.session.regCount = 6, hall.session.singleRegCount = 4, hall.session.cherryRegCount = 2;
    hall.session.grapeCount = 480;
    SettingOdds odds;
    odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
    for (auto _ : state) {
        ShowSettingEstimate(odds);
        ScreenFlip();
    }
    DxLib_End();
    headless::Reset();
}
BENCHMARK(EstimatePanel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BuildStopTable(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    for (auto _ : state) benchmark::DoNotOptimize(MakeStopTable(table, Center));
}
BENCHMARK(BuildStopTable)->Unit(benchmark::kMillisecond);

void StopWorthFromATable(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    const StopTable stop = MakeStopTable(table, Center);
    MachineCounts counts;
    counts.unknown[CherryBig] = counts.unknown[CherryReg] = counts.unknown[MiddleCherryBig] = true;
    SettingOdds odds;
    odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
    int64_t i = 0;
    for (auto _ : state) {
        // A fresh machine to one near its closing, counts in step.
        counts.games = (i * 97) % DayGames;
        counts.wins[SingleBig] = counts.games / 400, counts.wins[SingleReg] = counts.games / 500;
        counts.wins[Grape] = counts.games / 6;
        ++i;
        const SettingEstimate e = EstimateSetting(table, odds, counts);
        benchmark::DoNotOptimize(StopWorth(stop, e, counts.games));
    }
}
BENCHMARK(StopWorthFromATable)->Unit(benchmark::kMicrosecond);

void SurenessOfAMachine(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate estimate;
    estimate.chance = {0.3, 0.26, 0.2, 0.14, 0.07, 0.03};
    const int64_t horizons[] = {1000, 2000, 8000};
    for (auto _ : state) benchmark::DoNotOptimize(Sureness(table, estimate, 0, horizons, {1000, 1, 100}));
}
BENCHMARK(SurenessOfAMachine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
