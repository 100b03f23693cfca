// zelvane-stats lab: rules for choosing and leaving machines on the hall
// floor, each played over the same hall days of the floor of the data
// folder, with what they come to and their differences to the first rule.
//
// [SECTION] options
// [SECTION] the report: a table, CSV or JSON
// [SECTION] the command
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "analysis/lab.h"
#include "stats/canvas.h"
#include "stats/stats.h"

namespace {

// [SECTION] options

// Every day of every rule is kept for its quantiles: a hundred thousand days
// of ten rules take some 70 MB.
constexpr int64_t MostDays = 100000;
// The position of a name is the arrival number handed to the lab, so the order has to follow the
// Arrive constants. The list of allowed words at --arrive repeats these names and must change with
// them.
constexpr const char* arrivalNames[FloorArrivalCount] = {"opening", "noon", "evening"};

struct LabOptions {
    std::vector<std::string> rules;
    int64_t days = 1000;
    uint64_t seed = 1;
    // The standard lets hardware_concurrency return 0 when the number isn't known; the max turns
    // that into one thread.
    int threads = std::max(1u, std::thread::hardware_concurrency());
    std::string arrive = "opening";
    int lend = 0, exchange = 0;  // 0: the wallet's
    std::string chart;
    bool csv = false;
    bool json = false;
};

// [SECTION] the report

struct LabHeader {
    // The facts of the run that the CSV repeats on each row and the JSON puts at its top. The
    // rates are those actually used, after RatesFor has filled in what wasn't given.
    int64_t days;
    uint64_t seed;
    std::string arrive;
    int machines;
    int lendRate, exchangeRate;
};

// Used for the JSON, whose numbers would otherwise be written with all the digits of the double.
// With 3 decimals, 12.34567 becomes 12345.67, then 12346, then 12.346.
double Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// The two vectors run side by side: s[r] is the summary of rules[r]. The JSON and CSV printers
// rely on the same pairing.
void PrintTable(const std::vector<LabRule>& rules, const std::vector<LabSummary>& s) {
    std::printf("%-26s %8s %6s %9s %6s %6s %6s %6s %7s %6s %5s %9s %6s\n", "rule", "per day", "error", "per 1000g",
                "error", "5 %", "50 %", "95 %", "ahead %", "games", "4+ %", "vs first", "error");
    for (size_t r = 0; r < rules.size(); ++r) {
        const LabSummary& x = s[r];
        std::printf("%-26s %8.2f %6.2f %9.2f %6.2f %6lld %6lld %6lld %7.1f %6.0f %5.1f", rules[r].name.c_str(),
                    x.moneyPerDay, x.moneyPerDayError, x.moneyPer1000, x.moneyPer1000Error,
                    static_cast<long long>(x.quantiles[0]), static_cast<long long>(x.quantiles[1]),
                    static_cast<long long>(x.quantiles[2]), x.aheadPercent, x.gamesPerDay, x.highPercent);
        // The first rule is the measure for the others, so it has no difference of its own and
        // gets dashes.
        if (r == 0) {
            std::printf(" %9s %6s\n", "-", "-");
        } else {
            // The plus in the format writes the sign of gains too, so a rule's standing against
            // the first shows at once.
            std::printf(" %+9.2f %6.2f\n", x.differencePerDay, x.differenceError);
        }
    }
    std::printf("\nmoney in thousands of yen: per day and per 1000 games played, with the standard error; the 5, 50 and 95 %%\n"
                "day; the days ending ahead; games played a day; the games at settings 4 to 6; each rule against the\n"
                "first on the same days, with the error of the difference\n");
}

// One row per rule, with the facts of the run repeated on each. The order of the values must be
// kept in step with the heading, which has 20 columns.
void PrintCsv(const LabHeader& h, const std::vector<LabRule>& rules, const std::vector<LabSummary>& s) {
    std::printf("rule,days,seed,arrive,machines,lend_rate,exchange_rate,money_per_day,money_per_day_error,"
                "money_per_1000_games,money_per_1000_games_error,money_p5,money_p50,money_p95,ahead_percent,"
                "games_per_day,high_setting_percent,net_coins_per_game,difference_per_day,difference_error\n");
    for (size_t r = 0; r < rules.size(); ++r) {
        const LabSummary& x = s[r];
        std::printf("%s,%lld,%llu,%s,%d,%d,%d,%.3f,%.3f,%.3f,%.3f,%lld,%lld,%lld,%.1f,%.1f,%.1f,%.4f,", rules[r].name.c_str(),
                    static_cast<long long>(h.days), static_cast<unsigned long long>(h.seed), h.arrive.c_str(), h.machines,
                    h.lendRate, h.exchangeRate, x.moneyPerDay, x.moneyPerDayError, x.moneyPer1000, x.moneyPer1000Error,
                    static_cast<long long>(x.quantiles[0]), static_cast<long long>(x.quantiles[1]),
                    static_cast<long long>(x.quantiles[2]), x.aheadPercent, x.gamesPerDay, x.highPercent, x.netPerGame);
        // The shared part of the row already ends in a comma. One more comma gives the first rule
        // two empty fields, so its row has as many columns as the others.
        if (r == 0) {
            std::printf(",\n");
        } else {
            std::printf("%.3f,%.3f\n", x.differencePerDay, x.differenceError);
        }
    }
}

void PrintJson(const LabHeader& h, const std::vector<LabRule>& rules, const std::vector<LabSummary>& s) {
    nlohmann::ordered_json out{{"days", h.days},         {"seed", h.seed},         {"arrive", h.arrive},
                               {"machines", h.machines}, {"lendRate", h.lendRate}, {"exchangeRate", h.exchangeRate}};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (size_t r = 0; r < rules.size(); ++r) {
        const LabSummary& x = s[r];
        nlohmann::ordered_json row{{"rule", rules[r].name},
                                   {"moneyPerDay", Rounded(x.moneyPerDay, 3)},
                                   {"moneyPerDayError", Rounded(x.moneyPerDayError, 3)},
                                   {"moneyPer1000Games", Rounded(x.moneyPer1000, 3)},
                                   {"moneyPer1000GamesError", Rounded(x.moneyPer1000Error, 3)},
                                   {"money", {{"p5", x.quantiles[0]}, {"p50", x.quantiles[1]}, {"p95", x.quantiles[2]}}},
                                   {"aheadPercent", Rounded(x.aheadPercent, 1)},
                                   {"gamesPerDay", Rounded(x.gamesPerDay, 1)},
                                   {"highSettingPercent", Rounded(x.highPercent, 1)},
                                   {"netCoinsPerGame", Rounded(x.netPerGame, 4)}};
        // The first rule gets both keys with null, not zero, so a reader can rely on the keys and
        // still tell no comparison from no difference.
        if (r == 0) {
            row["differencePerDay"] = nullptr;
            row["differenceError"] = nullptr;
        } else {
            row["differencePerDay"] = Rounded(x.differencePerDay, 3);
            row["differenceError"] = Rounded(x.differenceError, 3);
        }
        list.push_back(row);
    }
    out["rules"] = list;
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] the command

int RunLab(const StatsRun& stats, const LabOptions& options) {
    std::vector<LabRule> rules;
    // The order typed is kept, since the first rule is the one the rest are compared with. The
    // first text that can't be parsed ends the command.
    for (const std::string& text : options.rules) {
        std::string error;
        const std::optional<LabRule> rule = ParseLabRule(text, error);
        if (!rule) {
            std::fprintf(stderr, "zelvane-stats: %s (see --help)\n", error.c_str());
            return BadArguments;
        }
        rules.push_back(*rule);
    }
    // Tested this early so that an unusable chart path is reported before the days are played and
    // not after.
    if (!options.chart.empty() && !ChartPathUsable(options.chart)) return BadArguments;
    if (!options.chart.empty()) TellCatalogProblem(stats);
    if (!OpenDataFolder(stats)) return BadArguments;
    const std::unique_ptr<FloorModel> model = ReadFloorModel();
    HallRates rates;
    // Turns the options into the rates to play with, including a 0 for a rate that wasn't given.
    // From here on rates is read, not options.lend or options.exchange.
    if (!RatesFor(options.lend, options.exchange, rates)) return BadArguments;

    LabRun run;
    run.days = options.days;
    run.seed = options.seed;
    run.threads = options.threads;
    // The distance from the start of the list is the arrival number: "noon" is found at index 1.
    // The check on --arrive lets through just the three names, so the search doesn't run off the
    // end.
    const int arrival = static_cast<int>(std::find(std::begin(arrivalNames), std::end(arrivalNames), options.arrive) -
                                         std::begin(arrivalNames));
    run.settings = {arrival, rates.lendRate, rates.exchangeRate};
    const LabHeader header{options.days, options.seed, options.arrive, static_cast<int>(model->typeOfMachine.size()),
                           rates.lendRate, rates.exchangeRate};
    // CSV and JSON must be alone on stdout to be readable by a program, so the heading and the
    // closing note about the chart belong to the table.
    const bool table = !options.csv && !options.json;
    if (table) {
        const char* when = arrival == ArriveNoon ? "at noon" : arrival == ArriveEvening ? "in the evening" : "at the opening";
        std::printf("The lab: %s of a floor of %s from seed %llu, arriving %s, %s\n",
                    Counted(options.days, "hall day", "hall days").c_str(),
                    Counted(header.machines, "machine", "machines").c_str(), static_cast<unsigned long long>(options.seed),
                    when, Counted(options.threads, "thread", "threads").c_str());
        std::printf("lend %d coins per 1000 yen, exchange %d coins per 1000 yen\n\n", rates.lendRate, rates.exchangeRate);
        // Pushes the heading out before the long wait; output to a pipe or file would otherwise
        // sit in the buffer until later.
        std::fflush(stdout);
    }
    // Atomic because it is handed to the lab through a pointer and read here by the progress line.
    // It has to live until PlayLab has returned.
    std::atomic<int64_t> done{0};
    run.daysDone = &done;
    // Progress is meant for a person watching, so nothing of it is written when stderr goes to a
    // file or a pipe.
    const bool terminal = isatty(STDERR_FILENO) == 1;
    bool shown = false;
    run.whileWaiting = [&] {
        if (!terminal) return;
        // The carriage return goes back to the start of the line, so each report overwrites the
        // one before. This callback keeps references to locals of this function and must not be
        // called after it ends.
        std::fprintf(stderr, "\r%lld of %lld days ", static_cast<long long>(done.load()), static_cast<long long>(options.days));
        shown = true;
    };
    const std::vector<std::vector<LabDay>> days = PlayLab(*model, rules, run);
    // Returns to the start of the line and erases it, so the results don't follow leftover
    // progress text. If nothing was shown there is nothing to erase.
    if (shown) std::fprintf(stderr, "\r\033[K");
    std::vector<LabSummary> summaries;
    // Each rule but the first is summarised along with the first rule's days. Since the days are
    // the same for both, they can be compared day against day; the first gets a null pointer,
    // meaning no comparison.
    for (size_t r = 0; r < rules.size(); ++r) summaries.push_back(SummarizeLab(days[r], r == 0 ? nullptr : &days[0]));
    if (options.csv) {
        PrintCsv(header, rules, summaries);
    } else if (options.json) {
        PrintJson(header, rules, summaries);
    } else {
        PrintTable(rules, summaries);
    }
    if (!options.chart.empty()) {
        std::vector<LabLine> lines;
        for (size_t r = 0; r < rules.size(); ++r) {
            // The sum starts from 0 before the first day, which also gives back() a value to read.
            // Days of 5, -3 and 4 become 0, 5, 2, 6, one value more than there are days, as the
            // chart's scale expects.
            LabLine line{rules[r].name, {0}};
            for (const LabDay& day : days[r]) line.cumulative.push_back(line.cumulative.back() + day.money);
            lines.push_back(std::move(line));
        }
        const std::string title = Formatted(TrIn("chart", "立ち回りの収支：%lld営業日の累計"),
                                            static_cast<long long>(options.days));
        // The figures have been printed by now, so a failed chart changes the exit code but
        // doesn't lose them.
        if (!SaveLabChart(lines, title, options.chart)) return NoAnswer;
        if (table) std::printf("\nchart of the money over the days: %s\n", options.chart.c_str());
    }
    return 0;
}

}  // namespace

// Works as the floor command does: the options are shared with the stored lambdas since parsing
// and running happen after this returns, and run must outlive both.
void AddLabCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<LabOptions>();
    CLI::App* lab = app.add_subcommand(
        "lab", "Rules for choosing and leaving machines on the hall floor, each played over the same hall days");
    // Takes one or more texts and requires at least one, so RunLab has a first rule to compare
    // with. They stay plain text here and are parsed in RunLab, which can then print the parser's
    // own message.
    lab->add_option("rules", options->rules,
                    "One or more rules, each choose[:leave[:after]] (quoted when it holds a space), e.g. "
                    "\"due:drought 500:move\"; " + LabRuleChoices() + "; the first is the one the others are "
                    "measured against")
        ->type_name("RULE")
        ->required();
    // The default shown is read from a fresh LabOptions, so it can't drift from the value used.
    // The same goes for the seed.
    lab->add_option("--days", options->days, "Hall days (default " + std::to_string(LabOptions{}.days) + ")")
        ->type_name("N")
        ->check(CLI::Range(int64_t{1}, MostDays).description(""));
    lab->add_option("--seed", options->seed,
                    "Seed: the same seed gives the same figures (default " + std::to_string(LabOptions{}.seed) + ")")
        ->type_name("N")
        ->check(WholeNumber);
    RangedOption(*lab, "--threads", options->threads, 1, 1024,
                 "Threads (default: every core); the figures do not depend on it");
    // CLI11 refuses other words at this point, which the search for the arrival number in RunLab
    // depends on.
    lab->add_option("--arrive", options->arrive, "When the player comes: opening, noon or evening (default opening)")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"opening", "noon", "evening"}).description(""));
    RangedOption(*lab, "--lend", options->lend, RateMin, LendRateMax,
                 "Coins lent per 1000 yen, " + std::to_string(RateMin) + " to " + std::to_string(LendRateMax) +
                     " (default: the wallet's, " + std::to_string(DefaultWallet().lendRate) + " without one)");
    RangedOption(*lab, "--exchange", options->exchange, RateMin, ExchangeRateMax,
                 "Coins taken back per 1000 yen at the end, " + std::to_string(RateMin) + " to " +
                     std::to_string(ExchangeRateMax) + " (default: the wallet's, " +
                     std::to_string(DefaultWallet().exchangeRate) + " without one)");
    lab->add_option("--chart", options->chart, "Draw each rule's money summed over the days into FILE, a .png or .svg")
        ->type_name("FILE");
    // Excluding one another leaves at most one of the two set, and with neither the table is
    // printed. The chart can be asked for with any of the three layouts.
    CLI::Option* csv = lab->add_flag("--csv", options->csv, "CSV instead of a table: one row per rule");
    lab->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    lab->callback([&run, options] { run.command = [&run, options] { return RunLab(run, *options); }; });
}
