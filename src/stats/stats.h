// zelvane-stats: the command-line companion. One file per command, each
// adding itself to the program's parser; the data folder, the machine type
// names and the fan chart are shared here.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "files/files.h"

// What the command line chose: the data folder, and the command to run once
// everything has been parsed. A command returns the exit status.
struct StatsRun {
    std::string dataFolder = "data";
    std::function<int()> command;
};

// Exit statuses: 2 for arguments the program cannot use, 1 for a run that
// could not give its answer.
constexpr int BadArguments = 2;
constexpr int NoAnswer = 1;

// The commands.
void AddOddsCommand(CLI::App& app, StatsRun& run);
void AddSimCommand(CLI::App& app, StatsRun& run);
void AddEstimateCommand(CLI::App& app, StatsRun& run);
void AddBookCommand(CLI::App& app, StatsRun& run);

// Builds the whole parser and runs argv through it: the exit status.
int RunStats(int argc, const char* const* argv);

// Digits only: a count, a number of games or a seed.
extern const CLI::Validator WholeNumber;

// [SECTION] the data folder, read by the game's rules and never written

// Opens `folder` for reading; false (with one line on stderr) when it is not
// a folder. Each missing file later read gets one line on stderr.
bool OpenDataFolder(const std::string& folder);

// A machine type's tables as an installation reads them, starting from a
// table of zeros, and the files they came from.
struct TypeData {
    int type = Center;
    MachineTable table;
    SettingOdds odds;
    std::string tablePath, oddsPath;
};
TypeData ReadTypeData(int type);

// The wallet's lend and exchange rates (the wallet's defaults without one).
struct HallRates {
    int lendRate = DefaultWallet().lendRate;
    int exchangeRate = DefaultWallet().exchangeRate;
};
HallRates ReadHallRates();
// True once a data file that is there could not be read (told on stderr);
// the run then ends with a failure status.
bool SomeFileUnreadable();

// An option's name for a counted outcome: "single BIG" gives "single-big".
std::string OptionName(const OutcomeRow& row);
// The same with underscores, for CSV columns and JSON keys.
std::string KeyName(const char* name);

// [SECTION] fan chart

// The net coins of many days at each sample point, as quantile curves.
struct Fan {
    std::string label;  // on screen, e.g. "設定1"
    int colour = 0;     // 0..5 by setting, 6 for the mix
    // By quantile (5, 25, 50, 75, 95 %), then by sample point.
    std::array<std::vector<int>, 5> curves;
};

struct FanChart {
    std::string title;
    int games = DayGames;
    int sampleEvery = 50;
    std::vector<Fan> fans;
};

// The quantile curves of `days` days' samples (SamplesPerDay values each).
Fan MakeFan(const std::vector<int32_t>& samples, int64_t days, int perDay);

// Draws the chart with the kit's headless half and writes it as a PNG; false
// (with a line on stderr) when it cannot be written.
bool SaveFanChart(const FanChart& chart, const std::string& path);

// The value at rank ceil(q x n) of sorted values (q in percent).
int64_t QuantileOfSorted(const std::vector<int64_t>& sorted, int percent);
