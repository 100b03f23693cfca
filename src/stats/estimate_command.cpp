// zelvane-stats estimate: which setting the machine in front of the player
// is, from the games played and the counts the machine shows.
#include <cstdio>
#include <memory>

#include "core/outcomes.h"
#include "stats/stats.h"

namespace {

struct EstimateOptions {
    int type = Center;
    int64_t games = 0;
    MachineCounts counts;
};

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

    std::printf("%s (type %d): %lld games", MachineTypeName(options.type), options.type, static_cast<long long>(counts.games));
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) std::printf(", %s %lld", row.name, static_cast<long long>(counts.wins[row.outcome]));
    }
    std::printf("\n\n");
    if (estimate.result == EstimateResult::NoSettingCan) {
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
                 "Machine type 1 to 4 (Center, Ladies, Couple, Classic)")
        ->required();
    estimate->add_option("--games", options->games, "Games played")->required()->type_name("N")->check(WholeNumber);
    // One option per outcome the machine counts, named after it.
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row)) continue;
        estimate
            ->add_option("--" + OptionName(row), options->counts.wins[row.outcome],
                         std::string("How many ") + row.name + " (default 0)")
            ->type_name("N")
            ->check(WholeNumber);
    }
    estimate->callback([&run, options] { run.command = [&run, options] { return RunEstimate(run, *options); }; });
}
