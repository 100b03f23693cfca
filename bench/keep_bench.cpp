// What keeping the machine in play costs: whole frames of the play loop
// (status screen, flip, one game), with and without the machine kept in the
// data folder, in quick mode and with the notices. Each iteration plays the
// last 1000 games of a day, to the closing. The headless clock counts 17 ms
// a frame, as a window at 60 Hz takes, so the keeps come as often per game
// as on the desktop: once a second and at every record of the history.
// The data folder is made in the working folder, on its disk, so the syncs
// cost what they cost there.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "core/hall_state.h"
#include "files/files.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "play/play.h"
#include "record/record.h"

namespace {

constexpr int GamesPlayed = 1000;

void PlayToTheClosing(benchmark::State& state) {
    const bool keep = state.range(0) == 1;
    const int quick = static_cast<int>(state.range(1));
    char dir[] = "zelvane-keep-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no folder to play in");
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::create_directory("data");
    headless::Reset();
    ResetHallState();
    DxLib_Init();
    SetDrawScreen(DX_SCREEN_BACK);
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    hall.session.machineType = Center;
    ReadMachineTable();
    ReadWallet();
    long long games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        headless::Reset();
        DxLib_Init();
        headless::SeedRand(static_cast<uint32_t>(games));
        for (int i = 0; i < 200; ++i) headless::QueueTap(KEY_INPUT_RETURN);
        hall.quickMode = quick;
        hall.session = MachineSession{};
        hall.session.machineType = Center;
        hall.session.investment = 1;
        hall.session.coins = hall.wallet.lendRate;
        hall.session.gamesPlayed = DayGames - GamesPlayed;
        hall.kept.playing = keep;
        state.ResumeTiming();
        PlayLoop();
        games += GamesPlayed;
    }
    state.SetItemsProcessed(games);
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    DxLib_End();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
// Arguments: keep (1) or not (0); quick mode (1) or the notices (0).
BENCHMARK(PlayToTheClosing)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// One keep on its own: the record serialised and replaced on disk.
void KeepOnce(benchmark::State& state) {
    char dir[] = "zelvane-keep-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no folder to keep in");
        return;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    headless::Reset();
    ResetHallState();
    DxLib_Init();
    hall.session.machineType = Center;
    hall.session.gamesPlayed = 4000;
    hall.session.historyCount = 100;
    hall.kept.playing = true;
    for (auto _ : state) KeepMachine();
    DxLib_End();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}
BENCHMARK(KeepOnce)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
