// The hall floor: one whole hall day of the default floor with its patrons
// (goal: at most 5 ms on one core), the machine games a second that many
// days give, on one core and on several, each thread its own floor, and the
// floor screen's column of each machine's chance of 5 or 6 (goal: at most
// 50 ms for 20 machines).
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "analysis/floor.h"
#include "core/outcomes.h"

namespace {

std::unique_ptr<FloorModel> DefaultModel() {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds;
    odds.fill(DefaultSettingOdds());
    return BuildFloorModel(FloorConfig{}, tables, odds);
}

int64_t MachineGames(const FloorState& floor) {
    int64_t games = 0;
    for (int m = 0; m < floor.machineCount; ++m) games += floor.counters[m].games;
    return games;
}

void OneHallDay(benchmark::State& state) {
    const auto model = DefaultModel();
    auto floor = std::make_unique<FloorState>();
    NewFloor(*floor, *model, 1);
    int64_t games = 0;
    for (auto _ : state) {
        BeginFloorDay(*floor, *model);
        FloorPlayUntil(*floor, *model, DayGames);
        games += MachineGames(*floor);
    }
    state.counters["machine_games_per_day"] = benchmark::Counter(static_cast<double>(games) / state.iterations());
    state.counters["machine_games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(OneHallDay)->Unit(benchmark::kMillisecond);

void HallDaysOnThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const auto model = DefaultModel();
    int64_t games = 0;
    for (auto _ : state) {
        std::vector<std::thread> pool;
        std::vector<int64_t> done(threads, 0);
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                auto floor = std::make_unique<FloorState>();
                NewFloor(*floor, *model, static_cast<uint64_t>(t) + 1);
                for (int d = 0; d < 100; ++d) {
                    BeginFloorDay(*floor, *model);
                    FloorPlayUntil(*floor, *model, DayGames);
                    done[t] += MachineGames(*floor);
                }
            });
        }
        for (std::thread& thread : pool) thread.join();
        for (int64_t g : done) games += g;
    }
    state.counters["machine_games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}
BENCHMARK(HallDaysOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The TAB column: every machine's chance of 5 or 6 from its counter at noon.
void ChanceColumn(benchmark::State& state) {
    const auto model = DefaultModel();
    auto floor = std::make_unique<FloorState>();
    NewFloor(*floor, *model, 1);
    BeginFloorDay(*floor, *model);
    FloorPlayUntil(*floor, *model, 4000);
    double sum = 0;
    for (auto _ : state) {
        for (int m = 0; m < floor->machineCount; ++m) {
            const MachineCounter& c = floor->counters[m];
            sum += ChanceOfFiveOrSix(CounterSettingChances(*model, c.type, floor->kind, c.games, c.big, c.reg));
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(ChanceColumn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
