// zelvane-stats: the command-line companion. One file per command, each
// adding itself to the program's parser; the data folder, the machine type
// names and the fan chart are shared here.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/balance.h"
#include "core/hall_state.h"
#include "files/files.h"

// What the command line chose: the data folder (when --data gave one), and
// the command to run once everything has been parsed. A command returns the
// exit status.
struct StatsRun {
    std::string dataFolder;
    bool dataFolderGiven = false;
    std::string catalogProblem;  // why the charts' texts stay Japanese, said when one is drawn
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
void AddFloorCommand(CLI::App& app, StatsRun& run);
void AddLabCommand(CLI::App& app, StatsRun& run);

// Builds the whole parser and runs argv through it: the exit status.
int RunStats(int argc, const char* const* argv);

// Digits only: a count, a number of games or a seed.
extern const CLI::Validator WholeNumber;
// A whole number from `low` to `high`, named N in the help.
CLI::Option* RangedOption(CLI::App& app, const std::string& name, int& value, int low, int high,
                          const std::string& help);
// The --type option's help: "Machine type 1 to 4 (Center, ...)" from the
// machine-type table, and `more` after it.
std::string MachineTypeHelp(const char* more = "");
// "1 machine", "3 machines".
std::string Counted(int64_t count, const char* singular, const char* plural);

// [SECTION] the data folder, read by the game's rules and never written

// Opens `folder` for reading and says on stderr which folder it reads; false
// (with one line on stderr) when it is not a folder. Each missing file later
// read gets one line on stderr.
bool OpenDataFolder(const std::string& folder);
// The same for the folder the game itself would use: --data DIR, else an
// installed copy's folder (as the game decides it), else ./data.
bool OpenDataFolder(const StatsRun& run);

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
// The hall floor of the data folder: floor.txt (each value it lacks or has
// out of range told on stderr, with its default), every type's table and
// setting odds.
struct FloorModel;
std::unique_ptr<FloorModel> ReadFloorModel();

// The rates a command plays with: its options where given (non-zero), the
// wallet's for the others. False, after a line on stderr, when a wallet's
// rate that would be used lies outside what the game's entrance accepts: it
// is refused as the option would be.
bool RatesFor(int lendOption, int exchangeOption, HallRates& rates);
// True once a data file that is there could not be read (told on stderr);
// the run then ends with a failure status.
bool SomeFileUnreadable();

// An option's name for a counted outcome: "single BIG" gives "single-big".
std::string OptionName(const OutcomeRow& row);
// The same with underscores, for CSV columns: "single_big".
std::string KeyName(const char* name);
// The same in camelCase, the style of every JSON key: "singleBig".
std::string JsonKeyName(const char* name);

// [SECTION] charts, drawn with cairo as PNG or SVG by the file's extension


// Whether a chart can be written to `path`: a name ending in .png or .svg in
// a folder that can be written. Checked before a long run; false with one
// line on stderr.
bool ChartPathUsable(const std::string& path);

// The net coins of many days at each sample point, as quantile curves.
struct Fan {
    std::string label;  // e.g. "setting 1", "mix"
    int colour = 0;     // 0..5 by setting, 6 for the mix
    // By quantile (5, 25, 50, 75, 95 %), then by sample point.
    std::array<std::vector<int>, 5> curves;
};

struct FanChart {
    std::string title;
    int games = DayGames;
    int sampleEvery = SlumpSampleEvery;
    std::vector<Fan> fans;
};

// The quantile curves of `days` days' samples (SamplesPerDay values each).
Fan MakeFan(const std::vector<int32_t>& samples, int64_t days, int perDay);

// The fan chart's size and where a point of it lies, in pixels (SVG units).
constexpr int FanChartWidth = 800, FanChartHeight = 520;
struct ChartPoint {
    double x, y;
};
ChartPoint FanChartPoint(const FanChart& chart, double games, double coins);
// The colour of a setting's fan (0..5) or of the mix (6), as 8-bit RGB.
struct ChartColour {
    int r, g, b;
};
ChartColour FanColour(int colour);

// The lab's chart: each rule's money summed over the days, one line a rule.
constexpr int LabChartWidth = 800, LabChartHeight = 520;
struct LabLine {
    std::string label;
    std::vector<int64_t> cumulative;  // thousands of yen after each day
};
bool SaveLabChart(const std::vector<LabLine>& lines, const std::string& title, const std::string& path);
// Where the lab's chart puts `money` after day `day`, and the colour of line i.
ChartPoint LabChartPoint(const std::vector<LabLine>& lines, double day, double money);
ChartColour LabLineColour(int line);

// Writes the chart; false (with a line on stderr) when it cannot be written.
bool SaveFanChart(const FanChart& chart, const std::string& path);

// The balance book's chart: the totals table and the funds after each of the
// last 200 machines.
constexpr int BookChartWidth = 760, BookChartHeight = 560;
constexpr int BookChartMachines = 200;
// Where the funds graph puts machine i (0 the oldest shown) of `shown`, and
// the funds `funds` on a scale from `low` to `high`.
struct FundsScale {
    int64_t low, high;
    int shown;
};
// `expected` (the expected funds of the machines shown, when given) is kept
// on the scale too.
FundsScale BookChartScale(const std::vector<BookRow>& rows, const std::vector<int64_t>* expected = nullptr);
ChartPoint BookChartPoint(const FundsScale& scale, double machine, double funds);
// With the machine tables, the funds had each machine paid its expectation
// are drawn beside the actual ones.
bool SaveBookChart(const std::vector<BookRow>& rows, const std::string& title, const std::string& path,
                   const TypeTables* tables = nullptr);

// The value at rank ceil(q x n) of sorted values (q in percent).
int64_t QuantileOfSorted(const std::vector<int64_t>& sorted, int percent);
