// A balance book of a million machines: the balance screen shows it, and the
// companion counts it (`zelvane-stats book`), each in well under 2 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "analysis/balance.h"
#include "core/hall_state.h"
#include "display/display.h"
#include "files/files.h"
#include "kit/headless.h"
#include "kit/kit.h"

namespace {

// Both the number of rows written and the number each read must return.
constexpr int MillionRows = 1000000;

// A book as years of play leave it, one row per machine.
std::string BookOf(int rows) {
    // The fixed seed gives the same rows on every run, so timings compare like with like.
    std::mt19937 random(11);
    std::string bytes = "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,"
                        "funds_after,lend_rate,exchange_rate,end,quick_mode,setting_display\n";
    // A running balance over the whole book. Money out is 0 to 49 and money in 1 to 40, so it
    // climbs by about 4 a row and ends near 4 million, well inside an int.
    int funds = 30;
    const char* const names[] = {"Center", "Ladies", "Couple", "Classic"};
    const char* const ends[] = {"abandon", "closed", "history", "quit"};
    for (int i = 0; i < rows; ++i) {
        BookRow row;
        row.time = "2026-12-16T10:00:00";
        // Ten rows share a day: rows 0 to 9 are day 0, and the last row is day 99999.
        row.day = i / 10;
        row.machineType = static_cast<int>(random() % 4) + 1;
        row.typeName = names[row.machineType - 1];
        row.setting = static_cast<int>(random() % 6) + 1;
        row.games = static_cast<int>(random() % 8000);
        // Whole-number division keeps the counts in step with the games: 7999 games give 26, 15
        // and 1142, and fewer than 300 give no big at all.
        row.big = row.games / 300;
        row.reg = row.games / 500;
        row.grapes = row.games / 7;
        row.moneyIn = static_cast<int>(random() % 40) + 1;
        row.coinsAtEnd = static_cast<int>(random() % 3000);
        // The divisor must match the exchangeRate set below: 2999 coins pay out 49.
        row.moneyOut = row.coinsAtEnd / 60;
        funds += row.moneyOut - row.moneyIn;
        row.fundsAfter = funds;
        row.lendRate = 47;
        row.exchangeRate = 60;
        row.end = ends[random() % 4];
        bytes += BookLine(row);
    }
    return bytes;
}

struct BookFolder {
    BookFolder() {
        // A writable array, because mkdtemp puts the real name over the X's.
        char name[] = "/tmp/zelvane-book-bench-XXXXXX";
        // On failure folder and path stay empty, and the destructor then removes nothing.
        if (mkdtemp(name) == nullptr) return;
        folder = name;
        path = folder + "/book.csv";
        // The temporary stream closes at the end of this statement, so the book is fully written
        // before it is read.
        std::ofstream(path, std::ios::binary) << BookOf(MillionRows);
    }
    ~BookFolder() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string folder, path;
};

const BookFolder& Book() {
    // Built on the first call, shared by both benchmarks and deleted at exit.
    static const BookFolder book;
    return book;
}

// B at the entrance: the book read whole and the balance screen drawn.
void BalanceScreenOfAMillionRows(benchmark::State& state) {
    // Fetched ahead of the loop, so that making the book is not timed.
    const std::string& path = Book().path;
    headless::Reset();
    ResetHallState();
    if (path.empty() || DxLib_Init() != 0) {
        state.SkipWithError("no book or no kit");
        return;
    }
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    for (auto _ : state) {
        const BookRead read = ReadBookFile(path);
        // A short read would pass for a fast one, so it is reported as an error.
        if (read.rows.size() != MillionRows) state.SkipWithError("rows lost");
        ShowBalanceScreen(read.rows, read.state == BookState::Read);
        ScreenFlip();
    }
    DxLib_End();
}
BENCHMARK(BalanceScreenOfAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// `zelvane-stats book`: the book read whole and its totals counted.
void CountAMillionRows(benchmark::State& state) {
    const std::string& path = Book().path;
    for (auto _ : state) {
        const BookRead read = ReadBookFile(path);
        if (read.rows.size() != MillionRows) state.SkipWithError("rows lost");
        BalanceSummary summary = SummarizeBook(read.rows);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(CountAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
