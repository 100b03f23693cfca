// Quick mode at each of its speeds: whole days of the play loop headless (the
// status screen once a frame, the games between, the machine kept in the
// data folder once a second of the kit's clock), from the morning to the
// closing. games/s is the program's own work alone: the headless frames take
// no display time. The window's figure adds a frame's draw and flip per
// frame; at the top speed a frame holds as many games as its 16 ms allow.
#include <benchmark/benchmark.h>

#include "bench_hall.h"
#include "core/hall_state.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "play/play.h"

namespace {

void PlayADayQuick(benchmark::State& state) {
    const int speed = static_cast<int>(state.range(0));
    const BenchFolder folder("zelvane-quick-bench");
    if (!folder.Made()) {
        state.SkipWithError("no folder to play in");
        return;
    }
    headless::Reset();
    OpenBenchHall();
    long long games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        headless::Reset();
        DxLib_Init();
        headless::SeedRand(static_cast<uint32_t>(games));
        for (int i = 0; i < 8; ++i) headless::QueueTap(KEY_INPUT_RETURN);  // the closing's screens
        hall.quickMode = 1;
        hall.quickSpeed = speed;
        hall.session = MachineSession{};
        hall.session.machineType = Center;
        hall.session.investment = 1;
        hall.session.coins = 1000000;  // no investment on the way
        hall.kept.playing = true;
        hall.kept.keptAtMs = 0;
        state.ResumeTiming();
        PlayLoop();
        games += DayGames;
    }
    state.SetItemsProcessed(games);
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    DxLib_End();
}
// The speed's index: 1, 10, 100 games a frame, the top speed.
BENCHMARK(PlayADayQuick)->DenseRange(0, QuickSpeedCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
