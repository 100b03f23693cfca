// The data folder as the game reads it, through the game's own readers, with
// missing files read from their defaults in memory instead of being made.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "analysis/floor.h"
#include "core/outcomes.h"
#include "files/file_io.h"
#include "stats/stats.h"

namespace {

// Handed to LeaveMissingFiles as a callback. It writes to stderr, which keeps the message out of
// CSV or JSON on stdout.
void ReportMissingFile(const char* path) {
    std::fprintf(stderr, "zelvane-stats: %s is missing; its defaults are used\n", path);
}

}  // namespace

// Must succeed before the readers below are used, since they take the folder from
// CurrentDataFolder(). A path that is missing or not a directory is refused before that shared
// folder is changed.
bool OpenDataFolder(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "zelvane-stats: no data folder at %s (choose one with --data DIR)\n", folder.c_str());
        return false;
    }
    std::fprintf(stderr, "zelvane-stats: reading the data folder %s\n", folder.c_str());
    SetDataFolder(folder);
    LeaveMissingFiles(ReportMissingFile);
    return true;
}

namespace {

// Set by TellUnreadable and not cleared in this file: one unreadable file is enough, however many
// are read well after it.
bool unreadableFiles = false;

// One line for a file that is there but cannot be read: its defaults stand
// in, and the run ends with a failure status.
void TellUnreadable(const std::string& path, const FileOutcome& outcome) {
    if (!outcome.unreadable) return;
    std::fprintf(stderr, "zelvane-stats: %s cannot be read (%s); its defaults are used\n", path.c_str(),
                 DescribeError(outcome.error));
    unreadableFiles = true;
}

}  // namespace

bool SomeFileUnreadable() { return unreadableFiles; }

// A folder given on the command line goes before the program's own. An empty path ends here,
// before the check of the folder itself.
bool OpenDataFolder(const StatsRun& run) {
    const std::string folder = run.dataFolderGiven ? run.dataFolder : ProgramDataFolder(RunningProgram());
    if (folder.empty()) {
        std::fprintf(stderr, "zelvane-stats: no home folder to find the data folder in: set HOME or use --data DIR\n");
        return false;
    }
    return OpenDataFolder(folder);
}

// Table and odds come from separate files, so either can fall back to its defaults while the other
// keeps its values.
TypeData ReadTypeData(int type) {
    TypeData data;
    data.type = type;
    data.tablePath = MachineTablePath(CurrentDataFolder(), type);
    data.oddsPath = SettingOddsPath(CurrentDataFolder(), type);
    // As at the first installation of a run: lines a file lacks take their
    // defaults. Nothing polls a window while the files are read.
    const TableRead table = ReadMachineTableFile(CurrentDataFolder(), type, DefaultMachineTable(), nullptr);
    TellUnreadable(data.tablePath, table.outcome);
    const OddsRead odds = ReadSettingOddsFile(CurrentDataFolder(), type, nullptr);
    TellUnreadable(data.oddsPath, odds.outcome);
    data.table = table.table;
    data.odds = odds.odds;
    return data;
}

namespace {

WalletRead ReadTheWallet() {
    const WalletRead read = ReadWalletFile(CurrentDataFolder(), nullptr);
    TellUnreadable(WalletPath(CurrentDataFolder()), read.outcome);
    return read;
}

}  // namespace

HallRates ReadHallRates() {
    const WalletRead read = ReadTheWallet();
    return {read.wallet.lendRate, read.wallet.exchangeRate};
}

std::unique_ptr<FloorModel> ReadFloorModel() {
    const FloorConfigRead floor = ReadFloorConfigFile(CurrentDataFolder(), nullptr);
    const std::string path = FloorConfigPath(CurrentDataFolder());
    TellUnreadable(path, floor.outcome);
    for (const std::string& label : floor.defaulted) {
        std::fprintf(stderr, "zelvane-stats: %s: %s takes its default\n", path.c_str(), label.c_str());
    }
    std::array<MachineTable, MachineTypeCount> tables;
    std::array<SettingOdds, MachineTypeCount> odds;
    for (int t = 0; t < MachineTypeCount; ++t) {
        // Types are numbered from Center, the arrays from 0: t = 0 reads Center and fills entry 0.
        // BuildFloorModel gets both arrays in that order.
        const TypeData data = ReadTypeData(Center + t);
        tables[t] = data.table;
        odds[t] = data.odds;
    }
    return BuildFloorModel(floor.config, tables, odds);
}

// An option of 0 means not given. The wallet is read only if a rate is missing, and a refused rate
// in it matters only where no option replaces it: with lendOption 50 and exchangeOption 0, a
// refused lend rate is passed over, but a refused exchange rate returns false.
bool RatesFor(int lendOption, int exchangeOption, HallRates& rates) {
    rates = HallRates{};
    if (!lendOption || !exchangeOption) {
        const WalletRead read = ReadTheWallet();
        const std::string path = WalletPath(CurrentDataFolder());
        if (!lendOption && read.refusedLend) {
            std::fprintf(stderr,
                         "zelvane-stats: %s holds a lend rate of %d, outside %d..%d: set it at the game's entrance, "
                         "or give --lend N\n",
                         path.c_str(), *read.refusedLend, RateMin, LendRateMax);
            return false;
        }
        if (!exchangeOption && read.refusedExchange) {
            std::fprintf(stderr,
                         "zelvane-stats: %s holds an exchange rate of %d, outside %d..%d: set it at the game's "
                         "entrance, or give --exchange N\n",
                         path.c_str(), *read.refusedExchange, RateMin, ExchangeRateMax);
            return false;
        }
        rates = {read.wallet.lendRate, read.wallet.exchangeRate};
    }
    if (lendOption) rates.lendRate = lendOption;
    if (exchangeOption) rates.exchangeRate = exchangeOption;
    return true;
}

// Builds the part after "--": "Two Words" gives "two-words".
std::string OptionName(const OutcomeRow& row) {
    std::string name;
    for (const char* c = row.name; *c; ++c) name += *c == ' ' ? '-' : static_cast<char>(std::tolower(*c));
    return name;
}

// Unlike OptionName, turns hyphens into underscores as well: "Two-Part Name" gives
// "two_part_name".
std::string KeyName(const char* name) {
    std::string key;
    for (const char* c = name; *c; ++c) key += (*c == ' ' || *c == '-') ? '_' : static_cast<char>(std::tolower(*c));
    return key;
}

std::string JsonKeyName(const char* name) {
    std::string key;
    bool wordStart = false;
    for (const char* c = name; *c; ++c) {
        if (*c == ' ' || *c == '-') {
            // A separator is dropped and capitalises the next letter: "Two-Part Name" gives
            // "twoPartName". Leading separators leave key empty, so the first word stays lower
            // case.
            wordStart = !key.empty();
            continue;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        key += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower))) : lower;
        wordStart = false;
    }
    return key;
}

// Nearest-rank quantile; sorted must be in ascending order. With 20 values, percent 5 gives rank
// (100 + 99) / 100 = 1, the smallest, and percent 95 gives (1900 + 99) / 100 = 19, the second
// largest.
int64_t QuantileOfSorted(const std::vector<int64_t>& sorted, int percent) {
    if (sorted.empty()) return 0;
    const int64_t n = static_cast<int64_t>(sorted.size());
    int64_t rank = (n * percent + 99) / 100;  // ceil(q x n), at least 1
    // Percent 0 with 10 values gives 99 / 100 = 0, which would index before the start.
    if (rank < 1) rank = 1;
    if (rank > n) rank = n;
    return sorted[rank - 1];
}
