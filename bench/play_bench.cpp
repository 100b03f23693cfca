// One game in quick mode: the draw, the outcome, the payout, the counters,
// the history and the records, with the default odds of setting 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "core/hall_state.h"
#include "files/files.h"
#include "record/record.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "play/play.h"
#include "quick_games.h"

namespace {

// The default machine table, read the way an installation reads it.
bool LoadDefaultTable() {
    char dir[] = "/tmp/zelvane-play-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    hall.session.machineType = Center;
    ReadMachineTable();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    return hall.table.grape[0] > 0;
}

void PlayOneGameQuick(benchmark::State& state) {
    headless::Reset();
    ResetHallState();
    if (!LoadDefaultTable()) {
        state.SkipWithError("the default machine table could not be made");
        return;
    }
    PlayQuickGames(state);
}
BENCHMARK(PlayOneGameQuick);

}  // namespace

BENCHMARK_MAIN();
