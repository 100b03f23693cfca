// The strategy lab beside the day simulator in one run: the machine games a
// second the lab draws (the floor's patrons, the player and every rule's
// copy of the day) against sim's PlayDays on one core; 10,000 days of the
// default floor with two rules on two cores (goal: at most 10 s); and the
// lab on 1, 2 and 4 threads (goal: linear), each thread 100 days.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "analysis/lab.h"
#include "core/outcomes.h"

namespace {

std::unique_ptr<FloorModel> DefaultModel() {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds;
    odds.fill(DefaultSettingOdds());
    return BuildFloorModel(FloorConfig{}, tables, odds);
}

std::vector<LabRule> Rules(std::initializer_list<const char*> texts) {
    std::vector<LabRule> rules;
    std::string error;
    for (const char* text : texts) rules.push_back(*ParseLabRule(text, error));
    return rules;
}

// sim's days of the Center machine at the default odds, on one core.
void SimDaysOneCore(benchmark::State& state) {
    const MachineTable table = DefaultMachineTable();
    auto tables = std::make_unique<DayTable[]>(SettingCount);
    DayPlan plan;
    for (int s = 0; s < SettingCount; ++s) {
        FillDayTable(table, Center, s, tables[s]);
        plan.tables[s] = &tables[s];
    }
    plan.settingByDraw = SettingByDraw(DefaultSettingOdds());
    DayRun run;
    run.days = 512;
    int64_t games = 0;
    for (auto _ : state) {
        run.seed += 1;
        for (const DayResult& day : PlayDays(plan, run)) games += day.games;
    }
    state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
}

void Lab(benchmark::State& state, int64_t days, int threads, const std::vector<LabRule>& rules) {
    const auto model = DefaultModel();
    LabRun run;
    run.days = days;
    run.threads = threads;
    std::atomic<int64_t> machineGames{0};
    run.machineGames = &machineGames;
    int64_t playerGames = 0;
    for (auto _ : state) {
        run.seed += 1;
        for (const auto& rule : PlayLab(*model, rules, run)) {
            for (const LabDay& day : rule) playerGames += day.games;
        }
    }
    state.counters["machine_games_per_s"] =
        benchmark::Counter(static_cast<double>(machineGames.load()), benchmark::Counter::kIsRate);
    state.counters["player_games_per_s"] = benchmark::Counter(static_cast<double>(playerGames), benchmark::Counter::kIsRate);
}

void LabOneCore(benchmark::State& state) { Lab(state, 100, 1, Rules({"random:never"})); }
void LabTenThousandDaysTwoRulesTwoCores(benchmark::State& state) {
    Lab(state, 10000, 2, Rules({"random:never", "due:drought 500:move"}));
}
void LabOnThreads(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    Lab(state, 100 * threads, threads, Rules({"random:never", "due:drought 500:move"}));
}

BENCHMARK(SimDaysOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LabOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LabOnThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LabTenThousandDaysTwoRulesTwoCores)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
