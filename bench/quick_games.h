// The game's own PlayOneGame in quick mode, game after game, on whatever
// machine table is installed: the yardstick the other benchmarks compare with.
#pragma once

#include <benchmark/benchmark.h>

#include "core/hall_state.h"
#include "kit/headless.h"
#include "play/play.h"

inline void PlayQuickGames(benchmark::State& state) {
    hall.session.machineType = Center;
    hall.quickMode = 1;
    hall.session.coins = 1000000;
    headless::SeedRand(1);
    // The headless kit logs every draw; the log is emptied now and then,
    // outside the timing.
    constexpr long long Batch = 1 << 20;
    long long games = 0;
    for (auto _ : state) {
        PlayOneGame();
        // A machine never holds more than 200 records; keep the games on
        // the path that writes them.
        if (hall.session.historyCount == HistorySize) hall.session.historyCount = 0;
        if (++games % Batch == 0) {
            state.PauseTiming();
            headless::Reset();
            headless::SeedRand(static_cast<uint32_t>(games));
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(hall.session.coins);
    state.SetItemsProcessed(state.iterations());
}
