// Quick mode at each of its speeds in the real window: the play loop as the
// game runs it, every frame's status screen drawn, copied to the window and
// presented, the window's events pumped, the machine kept in the data folder
// once a second of the clock. Needs a display; under none, run it as
//   xvfb-run -a build/rel/bench_quick_window
// (Xvfb has no vertical blank to wait for, so a frame there takes only its
// own work; on a monitor of 60 Hz the lower speeds play a frame each 16.7 ms.)
//
// Each run plays for a second of the window's clock and then ends the way a
// signal ends the game: the machine is kept, the loop returns. At the top
// speed a day of 8000 games takes less than a frame, and a machine's 200
// records fill within one: so the day's closing is put out of the second's
// reach, and the machine's bonuses are taken out of its table (their share of
// the draw goes to the miss). Every game still draws, pays, counts and is
// shown as any other.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../bench_hall.h"
#include "core/hall_state.h"
#include "kit/kit.h"
#include "play/play.h"

namespace {

constexpr auto PlayFor = std::chrono::seconds(1);
// Games played before this second in the day, so the closing stays beyond it.
constexpr int DayStartsAt = -100'000'000;

// Sends the terminate signal after PlayFor, unless told to give up first.
class SignalAfter {
public:
    SignalAfter() : thread([this] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!woken.wait_for(lock, PlayFor, [this] { return cancelled; })) kill(getpid(), SIGTERM);
    }) {}
    ~SignalAfter() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            cancelled = true;
        }
        woken.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
    std::thread thread;
};

void PlayQuickInTheWindow(benchmark::State& state) {
    const int speed = static_cast<int>(state.range(0));
    if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr) {
        state.SkipWithError("no display: run it under xvfb-run -a");
        return;
    }
    const BenchFolder folder("zelvane-window-bench");
    if (!folder.Made()) {
        state.SkipWithError("no folder to play in");
        return;
    }
    long long games = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The window as the game opens it.
        SetMainWindowText("Zelvane");
        ChangeWindowMode(1);
        SetWindowUserCloseEnableFlag(0);
        SetOutApplicationLogValidFlag(0);
        if (!OpenBenchHall()) {
            state.SkipWithError("the window did not open");
            break;
        }
        for (int* bonus : {hall.table.singleBig, hall.table.singleReg, hall.table.cherryBig, hall.table.cherryReg,
                           hall.table.middleCherryBig})
            std::fill(bonus, bonus + 6, 0);
        SetRandomSeed(static_cast<uint32_t>(games));
        hall.quickMode = 1;
        hall.quickSpeed = speed;
        hall.session.investment = 1;
        hall.session.coins = 1'000'000'000;  // no investment on the way
        hall.session.gamesPlayed = DayStartsAt;
        hall.kept.playing = true;
        hall.kept.keptAtMs = GetNowCount() - 1000;  // a keep at once, then one a second
        const int startMs = GetNowCount();
        {
            SignalAfter signal;
            const PlayResult result = PlayLoop();
            if (result.end != MachineEnd::WindowGone) {
                state.SkipWithError("the machine ended before the second");
                break;
            }
        }
        const int playedMs = GetNowCount() - startMs;
        state.SetIterationTime(playedMs / 1000.0);
        seconds += playedMs / 1000.0;
        games += hall.session.gamesPlayed - DayStartsAt;
        DxLib_End();
    }
    state.SetItemsProcessed(games);
    state.counters["games/s"] = benchmark::Counter(seconds > 0 ? games / seconds : 0);
}
// The speed's index: 1, 10, 100 games a frame, the top speed.
BENCHMARK(PlayQuickInTheWindow)
    ->DenseRange(0, QuickSpeedCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
