// Whole days of the simulator, on one core and on all of them, beside the
// game's own PlayOneGame in quick mode and a bare loop of random number,
// look-up and sum for scale; the end of the run prints games per second and
// the ratio of each run to PlayOneGame.
#include <benchmark/benchmark.h>

#include "quick_games.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "core/outcomes.h"
#include "kit/headless.h"
#include "play/play.h"

namespace {

constexpr int64_t DaysPerRun = 512;

struct Machine {
    MachineTable table = DefaultMachineTable();
    DayTable tables[SettingCount];
    DayPlan plan;
    explicit Machine(int setting) {
        for (int s = 0; s < SettingCount; ++s) {
            FillDayTable(table, Center, s, tables[s]);
            plan.tables[s] = &tables[s];
        }
        plan.settingByDraw.fill(static_cast<int8_t>(setting));
    }
};

void Days(benchmark::State& state, int threads, int setting = 0) {
    const auto machine = std::make_unique<Machine>(setting);
    DayRun run;
    run.days = DaysPerRun;
    run.threads = threads;
    int64_t games = 0;
    for (auto _ : state) {
        run.seed += 1;
        const std::vector<DayResult> days = PlayDays(machine->plan, run);
        for (const DayResult& day : days) games += day.games;
        benchmark::DoNotOptimize(days.data());
    }
    state.SetItemsProcessed(games);
}

// Setting 1 is the slowest to play: its days stay close to their lowest
// point and short of coins, where every game is watched.
void DaysOneCore(benchmark::State& state) { Days(state, 1); }
void DaysAllCores(benchmark::State& state) { Days(state, static_cast<int>(std::thread::hardware_concurrency())); }
void DaysOneCoreSetting6(benchmark::State& state) { Days(state, 1, 5); }
BENCHMARK(DaysOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DaysAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DaysOneCoreSetting6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Days whose every 50th game is kept, as the fan chart asks for.
void DaysOneCoreSampled(benchmark::State& state) {
    const auto machine = std::make_unique<Machine>(0);
    DayRun run;
    run.days = DaysPerRun;
    run.sampledDays = DaysPerRun;
    std::vector<int32_t> samples;
    int64_t games = 0;
    for (auto _ : state) {
        run.seed += 1;
        const std::vector<DayResult> days = PlayDays(machine->plan, run, &samples);
        for (const DayResult& day : days) games += day.games;
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetItemsProcessed(games);
}
BENCHMARK(DaysOneCoreSampled)->Unit(benchmark::kMillisecond)->UseRealTime();

// For scale: a bare loop of random number, table look-up and sum, keeping
// no figure but the sum.
void BareLoop(benchmark::State& state) {
    const auto machine = std::make_unique<Machine>(0);
    const DayEntry* table = machine->tables[0].entry.data();
    uint64_t counter = 1;
    int64_t sum = 0;
    constexpr int Games = 1 << 20;
    for (auto _ : state) {
        for (int i = 0; i < Games; i += 4) {
            counter += 0x9E3779B97F4A7C15ULL;
            uint64_t x = counter;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
            x ^= x >> 31;
            for (int j = 0; j < 4; ++j) sum += table[(x >> (16 * j)) & 0xFFFF];
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * Games);
}
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond);

// The game's own game in quick mode, default odds of setting 1.
void PlayOneGameQuick(benchmark::State& state) {
    headless::Reset();
    ResetHallState();
    hall.table = DefaultMachineTable();
    PlayQuickGames(state);
}
BENCHMARK(PlayOneGameQuick);

// The exact net coins of the games to the closing, mixed over the six
// settings as the pause menu's estimate mixes them: one frame's work at most.
void NetCoinsToTheClosingMixed(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    std::vector<WeightedSum> sums;
    for (int s = 0; s < SettingCount; ++s) sums.push_back({{{NetCoinsOfGame(table, Center, s), state.range(0)}}, 1.0 / 6});
    for (auto _ : state) benchmark::DoNotOptimize(MixedSums(sums));
}
BENCHMARK(NetCoinsToTheClosingMixed)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Everything the pause menu's play-on block computes for a machine of 3000
// games (1000, 2000 and 5000 more, 200 simulated days a setting).
void PlayOnBlock(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    SettingEstimate estimate;
    estimate.chance = {0.3, 0.26, 0.2, 0.14, 0.07, 0.03};
    MachineNow now;
    now.gamesPlayed = 3000;
    now.coins = 300;
    for (auto _ : state) {
        for (int64_t games : DefaultHorizons(now.gamesPlayed)) benchmark::DoNotOptimize(PlayOn(table, estimate, now, games, {200, 1, 1}));
    }
}
BENCHMARK(PlayOnBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console's report, keeping each run's games per second for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end()) gamesPerSecond[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> gamesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();

    const auto game = summary.gamesPerSecond.find("PlayOneGameQuick");
    std::printf("\ngames per second\n");
    for (const auto& [name, rate] : summary.gamesPerSecond) {
        std::printf("  %-34s %14.0f", name.c_str(), rate);
        if (game != summary.gamesPerSecond.end() && game->second > 0 && name != game->first) {
            std::printf("   %6.1f x PlayOneGame", rate / game->second);
        }
        std::printf("\n");
    }
    return 0;
}
