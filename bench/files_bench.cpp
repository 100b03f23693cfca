// Reading a data file: the cost should grow with the file's size alone,
// whatever its bytes: a proper file of many lines, one huge line without a
// line end, or junk. A file of 50 MB of short lines loads in well under a
// second, even with a message pump as slow as a real window's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/hall_state.h"
#include "files/file_io.h"
#include "files/files.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

enum Shape { Lines, OneLine, Junk };

std::string Contents(Shape shape, size_t size) {
    std::string bytes;
    bytes.reserve(size);
    std::mt19937 random(7);
    while (bytes.size() < size) {
        switch (shape) {
        case Lines:
            bytes += "label\r\n" + std::to_string(random()) + "\r\n";
            break;
        case OneLine:
            bytes += static_cast<char>('0' + random() % 10);
            break;
        case Junk:
            // Anything but the two bytes that end the file early.
            char byte;
            do byte = static_cast<char>(random());
            while (byte == '\xFF' || byte == '\x1A');
            bytes += byte;
            break;
        }
    }
    bytes.resize(size);
    return bytes;
}

// A poll of a real window's pump asks the display server for events: tens of
// microseconds. This stand-in takes as long before it asks the kit.
int SlowPump() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
    return ProcessMessage();
}

enum Pump { KitPump, RealWindowPump };

void ReadFileOfSize(benchmark::State& state, Shape shape, Pump pump = KitPump) {
    const FileSteps kitSteps = fileSteps;
    // The real clock, as a window's kit has it; the headless one stands still.
    fileSteps.now = [] {
        using namespace std::chrono;
        return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    if (pump == RealWindowPump) fileSteps.pump = SlowPump;
    headless::Reset();
    ResetHallState();
    if (DxLib_Init() != 0) {
        state.SkipWithError("the kit did not start");
        fileSteps = kitSteps;
        return;
    }
    char dir[] = "/tmp/zelvane-files-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary folder");
        DxLib_End();
        fileSteps = kitSteps;
        return;
    }
    const std::string path = std::string(dir) + "/values.txt";
    const size_t size = static_cast<size_t>(state.range(0));
    std::ofstream(path, std::ios::binary) << Contents(shape, size);

    int values[60] = {};
    int* targets[60];
    for (int i = 0; i < 60; ++i) targets[i] = &values[i];
    for (auto _ : state) {
        FileOutcome outcome = ReadLabelledValues(path.c_str(), {}, targets);
        benchmark::DoNotOptimize(outcome);
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.SetComplexityN(static_cast<int64_t>(size));
    std::filesystem::remove_all(dir);
    DxLib_End();
    fileSteps = kitSteps;
}

BENCHMARK_CAPTURE(ReadFileOfSize, lines, Lines)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity();
BENCHMARK_CAPTURE(ReadFileOfSize, one_line, OneLine)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity();
BENCHMARK_CAPTURE(ReadFileOfSize, junk, Junk)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity();

// A wallet or machine file grown to 50 MB of short lines.
constexpr int64_t FiftyMegabytes = int64_t{50} << 20;
BENCHMARK_CAPTURE(ReadFileOfSize, lines_50MB, Lines)->Arg(FiftyMegabytes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFileOfSize, lines_50MB_real_window_pump, Lines, RealWindowPump)
    ->Arg(FiftyMegabytes)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
