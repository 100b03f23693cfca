// zelvane-stats estimate: which setting the machine in front of the player
// is, from the games played and the counts the machine shows.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <memory>

#include "core/outcomes.h"
#include "stats/stats.h"

namespace {

struct EstimateOptions {
    int type = Center;
    int64_t games = 0;
    MachineCounts counts;
    bool csv = false;
    bool json = false;
};

// Percentages to four decimals in CSV and JSON, the same on every build.
double FourDecimals(double value) { return std::round(value * 10000) / 10000; }

void PrintCsv(int type, const MachineCounts& counts, const SettingEstimate* estimate) {
    std::printf("type,name,games");
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) std::printf(",%s", KeyName(row.name).c_str());
    }
    for (int s = 1; s <= SettingCount; ++s) std::printf(",setting_%d_percent", s);
    std::printf("\n%d,%s,%lld", type, MachineTypeName(type), static_cast<long long>(counts.games));
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) std::printf(",%lld", static_cast<long long>(counts.wins[row.outcome]));
    }
    for (int s = 0; s < SettingCount; ++s) {
        if (estimate) {
            std::printf(",%.4f", FourDecimals(100 * estimate->chance[s]));
        } else {
            std::printf(",");
        }
    }
    std::printf("\n");
}

void PrintJson(int type, const MachineCounts& counts, const SettingEstimate* estimate) {
    nlohmann::ordered_json out{{"type", type}, {"name", MachineTypeName(type)}, {"games", counts.games}};
    nlohmann::ordered_json wins;
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) wins[JsonKeyName(row.name)] = counts.wins[row.outcome];
    }
    out["counts"] = wins;
    if (estimate) {
        nlohmann::ordered_json chances = nlohmann::ordered_json::array();
        for (int s = 0; s < SettingCount; ++s) {
            chances.push_back({{"setting", s + 1}, {"percent", FourDecimals(100 * estimate->chance[s])}});
        }
        out["settings"] = chances;
    } else {
        out["settings"] = nullptr;  // no setting of the table can give these counts
    }
    std::printf("%s\n", out.dump(2).c_str());
}

int RunEstimate(const StatsRun& run, const EstimateOptions& options) {
    MachineCounts counts = options.counts;
    counts.games = options.games;
    // Counts that no table can give are the arguments' fault, whatever the files hold.
    if (EstimateSetting(MachineTable{}, SettingOdds{}, counts).result == EstimateResult::BadCounts) {
        std::fprintf(stderr, "zelvane-stats: the counts add up to more than the %lld games played\n",
                     static_cast<long long>(counts.games));
        return BadArguments;
    }
    if (!OpenDataFolder(run)) return BadArguments;
    const TypeData data = ReadTypeData(options.type);
    const SettingEstimate estimate = EstimateSetting(data.table, data.odds, counts);
    const bool possible = estimate.result != EstimateResult::NoSettingCan;
    if (options.csv || options.json) {
        (options.csv ? PrintCsv : PrintJson)(options.type, counts, possible ? &estimate : nullptr);
        return possible ? 0 : NoAnswer;
    }

    std::printf("%s (type %d): %lld games", MachineTypeName(options.type), options.type, static_cast<long long>(counts.games));
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) std::printf(", %s %lld", row.name, static_cast<long long>(counts.wins[row.outcome]));
    }
    std::printf("\n\n");
    if (!possible) {
        std::printf("no setting of this machine table can give these counts\n");
        return NoAnswer;
    }
    constexpr int BarWidth = 40;
    for (int s = 0; s < SettingCount; ++s) {
        const double percent = 100 * estimate.chance[s];
        const int filled = static_cast<int>(estimate.chance[s] * BarWidth + 0.5);
        std::printf("setting %d  %6.2f %%  %s\n", s + 1, percent, std::string(filled, '#').c_str());
    }
    return 0;
}

}  // namespace

void AddEstimateCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<EstimateOptions>();
    CLI::App* estimate =
        app.add_subcommand("estimate",
                           "The chance of each setting from the games played and the machine's counts, with the type's "
                           "setting odds as the start");
    RangedOption(*estimate, "--type", options->type, Center, Classic,
                 MachineTypeHelp())
        ->required();
    estimate->add_option("--games", options->games, "Games played")->required()->type_name("N")->check(WholeNumber);
    // One option per outcome the machine counts, named after it.
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row)) continue;
        estimate
            ->add_option("--" + OptionName(row), options->counts.wins[row.outcome],
                         std::string("How many ") + row.name + "s (default 0)")
            ->type_name("N")
            ->check(WholeNumber);
    }
    CLI::Option* csv = estimate->add_flag("--csv", options->csv, "CSV instead of a table: a header and one row");
    estimate->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    estimate->callback([&run, options] { run.command = [&run, options] { return RunEstimate(run, *options); }; });
}
