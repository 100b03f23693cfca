// What keeping the machine in play costs: whole frames of the play loop
// (status screen, flip, one game), with and without the machine kept in the
// data folder, in quick mode and with the notices. Each iteration plays the
// last 1000 games of a day, to the closing. The headless clock counts 17 ms
// a frame, as a window at 60 Hz takes, so the keeps come as often per game
// as on the desktop: once a second and at every record of the history.
// The data folder is made in the working folder, on its disk, so the syncs
// cost what they cost there. The headless frames take no display time, so
// games/s with and without keeping compares the keeps with the program's own
// work alone; "keep % of play" sets the keeps' time against the play time
// the same games take on the desktop: the virtual clock, which counts every
// frame at 60 Hz and the lamp's second with the notices on. The banner waits
// for a key that is already queued, so its time counts a frame at most and
// the share stays an upper bound.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_hall.h"
#include "core/hall_state.h"
#include "files/file_io.h"
#include "files/files.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "play/play.h"
#include "record/record.h"

namespace {

constexpr int GamesPlayed = 1000;

// The time the keeps spend in their file steps, from the exclusive create of
// the temporary file to the sync of the folder after its rename.
using Clock = std::chrono::steady_clock;
Clock::time_point keepStarted;
double keepSeconds = 0;
int keeps = 0;
FileSteps realSteps;

void TimeTheKeeps() {
    realSteps = fileSteps;
    fileSteps.createNew = [](const char* path, mode_t mode) {
        if (std::string(path).find("kept_machine.txt") != std::string::npos) keepStarted = Clock::now();
        return realSteps.createNew(path, mode);
    };
    fileSteps.rename = [](const char* from, const char* to) {
        if (std::string(to).find("kept_machine.txt") != std::string::npos) ++keeps;
        return realSteps.rename(from, to);
    };
    fileSteps.syncFolder = [](int fd) {
        const int result = realSteps.syncFolder(fd);
        if (keepStarted != Clock::time_point{}) {
            keepSeconds += std::chrono::duration<double>(Clock::now() - keepStarted).count();
            keepStarted = {};
        }
        return result;
    };
}

void PlayToTheClosing(benchmark::State& state) {
    const bool keep = state.range(0) == 1;
    const int quick = static_cast<int>(state.range(1));
    const BenchFolder folder("zelvane-keep-bench");
    if (!folder.Made()) {
        state.SkipWithError("no folder to play in");
        return;
    }
    headless::Reset();
    OpenBenchHall();
    long long games = 0;
    double playSeconds = 0;
    keepSeconds = 0;
    keeps = 0;
    TimeTheKeeps();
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
        hall.kept.keptAtMs = 0;  // the clock starts again at 0
        state.ResumeTiming();
        const int started = headless::Now();
        PlayLoop();
        playSeconds += (headless::Now() - started) / 1000.0;
        games += GamesPlayed;
    }
    fileSteps = realSteps;
    state.SetItemsProcessed(games);
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    // What the keeps cost a player: their time against the play time of the
    // same games on the desktop.
    state.counters["keeps/1000 games"] = 1000.0 * keeps / static_cast<double>(games);
    state.counters["play s/1000 games"] = 1000.0 * playSeconds / static_cast<double>(games);
    state.counters["keep % of play"] = playSeconds > 0 ? 100.0 * keepSeconds / playSeconds : 0.0;
    DxLib_End();
}
// Arguments: keep (1) or not (0); quick mode (1) or the notices (0).
BENCHMARK(PlayToTheClosing)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

// One keep on its own: the record serialised and replaced on disk.
void KeepOnce(benchmark::State& state) {
    const BenchFolder folder("zelvane-keep-bench");
    if (!folder.Made()) {
        state.SkipWithError("no folder to keep in");
        return;
    }
    headless::Reset();
    ResetHallState();
    DxLib_Init();
    hall.session.machineType = Center;
    hall.session.gamesPlayed = 4000;
    hall.session.historyCount = 100;
    hall.kept.playing = true;
    for (auto _ : state) KeepMachine();
    DxLib_End();
}
BENCHMARK(KeepOnce)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
