// zelvane-stats sim: whole days played as quick mode plays them, at each
// setting, at one, or over the hall's mix: how wild a day gets and what the
// hall's rates cost, with a fan chart on request.
//
// [SECTION] options
// [SECTION] progress on a terminal
// [SECTION] the report: a table, CSV or JSON
// [SECTION] the command
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "stats/canvas.h"
#include "stats/stats.h"

namespace {

// [SECTION] options

constexpr int64_t MostDays = 1000000;
// With MostDays this bounds the work: 1,000,000 days of 1,000,000 games at six settings make 6 x
// 10^12 games, which fits the 64-bit total the progress bar divides by.
constexpr int MostGames = 1000000;
// Days whose net coins every sampleEvery games make the fan chart.
constexpr int64_t ChartDays = 5000;

// The defaults here double as the defaults quoted in the help, and the parser writes into the
// fields through references kept by AddSimCommand, so one instance must stay in place from parsing
// until RunSim has read it.
struct SimOptions {
    int type = Center;
    int setting = 0;  // 1..6; 0 with `mix` false: each of the six
    bool mix = false;
    int64_t days = DayRun{}.days;
    int games = DayGames;
    uint64_t seed = DayRun{}.seed;
    // hardware_concurrency() may return 0 when the count is unknown; max turns that into one
    // thread.
    int threads = std::max(1u, std::thread::hardware_concurrency());
    int lend = 0, exchange = 0;  // 0: the wallet's
    std::string chart;
    bool csv = false;
    bool json = false;
};

// One run of days: a setting, or the mix.
struct SimRun {
    // Summarize recognises the mix by this exact text, so the word must be the same here and
    // there.
    std::string name;  // "setting 3", "mix"
    // 0 to 5 is the setting less one and 6 is the mix. It picks the fan's colour and also yields
    // the setting number in the summary and in the fan's label.
    int colour;
    // Holds settings counted from 0. A run at one setting fills every slot with the same value, so
    // whichever slot a day draws gives that setting, and both kinds of run go through PlayDays
    // alike.
    std::array<int8_t, SettingRange> settingByDraw;
};

// [SECTION] progress on a terminal

// A bar with the time left, on stderr when it is a terminal and the run has
// taken a second already; cleared at the end.
class Progress {
public:
    // When stderr is not a terminal Show returns early, drawn stays false and Clear prints nothing
    // either, so redirected output gets no control characters.
    explicit Progress(int64_t totalGames) : total(totalGames), shown(isatty(STDERR_FILENO) == 1) {}
    // PlayDays gets the address of this counter for each run in turn. It is not reset between
    // runs, because the total covers all of them.
    std::atomic<int64_t> done{0};

    // Called back through DayRun::whileWaiting while the days are being played.
    void Show() {
        const double elapsed = Seconds();
        if (!shown || elapsed < 1.0 || total <= 0) return;
        const double part = std::clamp(static_cast<double>(done.load()) / total, 0.0, 1.0);
        constexpr int Width = 30;
        // Rounded down, so half done gives 15 of 30 marks and the bar is full only when part
        // reaches 1.
        const int filled = static_cast<int>(part * Width);
        std::string bar(filled, '#');
        bar.append(Width - filled, '.');
        // Assumes the rest goes at the pace so far: 10 s spent on a quarter of the games gives 10
        // x 0.75 / 0.25 = 30 s. At part 0 the division is skipped.
        const double left = part > 0 ? elapsed * (1 - part) / part : 0;
        // The carriage return without a newline makes each call overwrite the bar before it on the
        // same line.
        std::fprintf(stderr, "\r[%s] %3d%%  about %.0f s left ", bar.c_str(), static_cast<int>(part * 100), left);
        std::fflush(stderr);
        drawn = true;
    }
    // Returns to the line's start and erases it, so that a table printed next on the same terminal
    // does not begin behind the bar.
    void Clear() {
        if (drawn) std::fprintf(stderr, "\r\033[K");
    }

private:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    int64_t total;
    bool shown;
    bool drawn = false;
    // Set once at construction, so elapsed time spans all runs just as the game counter does.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// [SECTION] the report

constexpr int Points[5] = {5, 25, 50, 75, 95};
// Paired by index with Points. The CSV heading and the table build their names from Points itself,
// so a changed point needs its key changed here as well.
constexpr const char* pointKeys[5] = {"p5", "p25", "p50", "p75", "p95"};  // in JSON

// What the days of one run came to.
struct RunSummary {
    std::string name;
    int setting = 0;  // 1..6, 0 for the mix
    int64_t days = 0;
    // By figure (net coins, lowest net coins, put in, money result), the
    // values at the five points.
    std::array<std::array<int64_t, 5>, 4> quantiles{};
    // Kept unrounded; the table and CSV round in their format strings, JSON through OneDecimal.
    double aheadPercent = 0, aboveZeroPercent = 0, bigPerDay = 0, regPerDay = 0;
    int64_t historyFullDays = 0;
    std::array<double, SettingCount> settingPercent{};  // the mix: how often each was drawn
};

// The position in the figures array is what ties a figure to its row in RunSummary::quantiles.
struct Figure {
    const char* label;  // in the table
    const char* key;    // CSV column stem and JSON key
};
constexpr Figure figures[4] = {{"net coins", "netCoins"},
                               {"lowest net coins", "lowestNetCoins"},
                               {"put in (1000 yen)", "putIn"},
                               {"money result (1000 yen)", "moneyResult"}};
// The CSV heading takes its stems from this list while JSON takes Figure::key. The order must
// match the quantiles filled in Summarize, or columns would carry another figure's values.
const char* csvStems[4] = {"net_coins", "lowest_net_coins", "put_in", "money_result"};

// Sorts each figure on its own, so the five points of one figure need not come from the same days
// as those of another; the averages and shares come from a single pass afterwards.
RunSummary Summarize(const SimRun& run, const std::vector<DayResult>& days) {
    RunSummary summary;
    summary.name = run.name;
    summary.setting = run.name == "mix" ? 0 : run.colour + 1;
    summary.days = static_cast<int64_t>(days.size());
    auto field = [&days](auto get) {
        std::vector<int64_t> values;
        values.reserve(days.size());
        for (const DayResult& day : days) values.push_back(get(day));
        std::sort(values.begin(), values.end());
        std::array<int64_t, 5> at{};
        // By rank: of 1000 days the 5 % point is the 50th smallest value, a result some day really
        // had and not an interpolation.
        for (int p = 0; p < 5; ++p) at[p] = QuantileOfSorted(values, Points[p]);
        return at;
    };
    summary.quantiles[0] = field([](const DayResult& d) { return d.net; });
    summary.quantiles[1] = field([](const DayResult& d) { return d.lowest; });
    summary.quantiles[2] = field([](const DayResult& d) { return d.investment; });
    summary.quantiles[3] = field([](const DayResult& d) { return d.Money(); });

    int64_t ahead = 0, aboveZero = 0;
    double big = 0, reg = 0;
    int64_t settings[SettingCount] = {};
    for (const DayResult& day : days) {
        // The comparison adds 0 or 1. A day that breaks exactly even does not count as ahead, and
        // the same holds for net coins below.
        ahead += day.Money() > 0;
        aboveZero += day.net > 0;
        summary.historyFullDays += day.historyFull;
        big += day.big, reg += day.reg;
        // day.setting counts from 0 here, whereas RunSummary::setting counts from 1.
        settings[day.setting] += 1;
    }
    // At least 1, so an empty list gives zeros instead of a division by zero; as a double it also
    // keeps the divisions below from being integer ones.
    const double n = static_cast<double>(std::max<size_t>(days.size(), 1));
    summary.aheadPercent = 100 * ahead / n;
    summary.aboveZeroPercent = 100 * aboveZero / n;
    summary.bigPerDay = big / n;
    summary.regPerDay = reg / n;
    for (int s = 0; s < SettingCount; ++s) summary.settingPercent[s] = 100 * settings[s] / n;
    return summary;
}

// One decimal as the table shows it, for CSV and JSON alike.
double OneDecimal(double value) { return std::round(value * 10) / 10; }

void PrintRun(const RunSummary& run) {
    // The 24 columns equal the two spaces plus 22 of the figure rows, and nine digits with a
    // percent sign equal their ten-wide values, so headings stand over their numbers.
    std::printf("\n%-24s", run.name.c_str());
    for (int p : Points) std::printf("%9d%%", p);
    std::printf("\n");
    for (size_t f = 0; f < std::size(figures); ++f) {
        std::printf("  %-22s", figures[f].label);
        for (int64_t v : run.quantiles[f]) std::printf("%10lld", static_cast<long long>(v));
        std::printf("\n");
    }
    std::printf("  ended the day ahead in money on %.1f %% of days (net coins above 0: %.1f %%)\n", run.aheadPercent,
                run.aboveZeroPercent);
    std::printf("  BIG %.1f and REG %.1f a day on average\n", run.bigPerDay, run.regPerDay);
    if (run.historyFullDays > 0) {
        std::printf("  %s ended early with 200 history records\n", Counted(run.historyFullDays, "day", "days").c_str());
    }
    if (run.setting == 0) {
        std::printf("  settings drawn:");
        for (int s = 0; s < SettingCount; ++s) std::printf("  %d: %.1f %%", s + 1, run.settingPercent[s]);
        std::printf("\n");
    }
}

// What all runs of one report share. The rates are those actually played with, after RatesFor has
// replaced an option of 0.
struct SimHeader {
    int type;
    int64_t days;
    int games;
    uint64_t seed;
    int lendRate, exchangeRate;
};

// Heading and rows are written separately and must agree: nine leading columns, four figures at
// five points, then five closing ones, 34 in all.
void PrintCsv(const SimHeader& h, const std::vector<RunSummary>& runs) {
    std::printf("type,name,run,setting,days,games,seed,lend_rate,exchange_rate");
    for (const char* stem : csvStems) {
        for (int p : Points) std::printf(",%s_p%d", stem, p);
    }
    std::printf(",ahead_percent,net_above_zero_percent,big_per_day,reg_per_day,history_full_days\n");
    for (const RunSummary& run : runs) {
        // The mix leaves the setting column empty. The temporary string behind c_str() lives until
        // the printf call ends.
        std::printf("%d,%s,%s,%s,%lld,%d,%llu,%d,%d", h.type, MachineTypeName(h.type), run.name.c_str(),
                    run.setting > 0 ? std::to_string(run.setting).c_str() : "", static_cast<long long>(h.days),
                    h.games, static_cast<unsigned long long>(h.seed), h.lendRate, h.exchangeRate);
        for (const auto& values : run.quantiles) {
            for (int64_t v : values) std::printf(",%lld", static_cast<long long>(v));
        }
        std::printf(",%.1f,%.1f,%.1f,%.1f,%lld\n", run.aheadPercent, run.aboveZeroPercent, run.bigPerDay,
                    run.regPerDay, static_cast<long long>(run.historyFullDays));
    }
}

// The ordered JSON type keeps keys in the order they are added, so the output follows the code's
// order and not the alphabet.
void PrintJson(const SimHeader& h, const std::vector<RunSummary>& runs) {
    nlohmann::ordered_json out{{"type", h.type},         {"name", MachineTypeName(h.type)},
                               {"days", h.days},         {"games", h.games},
                               {"seed", h.seed},         {"lendRate", h.lendRate},
                               {"exchangeRate", h.exchangeRate}};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const RunSummary& run : runs) {
        // The mix has null as its setting. Both branches are wrapped as JSON values because a
        // conditional expression needs one common type.
        nlohmann::ordered_json r{{"run", run.name},
                                 {"setting", run.setting > 0 ? nlohmann::ordered_json(run.setting)
                                                             : nlohmann::ordered_json(nullptr)}};
        for (size_t f = 0; f < std::size(figures); ++f) {
            nlohmann::ordered_json q;
            for (int p = 0; p < 5; ++p) q[pointKeys[p]] = run.quantiles[f][p];
            r[figures[f].key] = q;
        }
        r["aheadPercent"] = OneDecimal(run.aheadPercent);
        r["netAboveZeroPercent"] = OneDecimal(run.aboveZeroPercent);
        r["bigPerDay"] = OneDecimal(run.bigPerDay);
        r["regPerDay"] = OneDecimal(run.regPerDay);
        r["historyFullDays"] = run.historyFullDays;
        if (run.setting == 0) {
            nlohmann::ordered_json drawn = nlohmann::ordered_json::array();
            for (double v : run.settingPercent) drawn.push_back(OneDecimal(v));
            r["settingsDrawnPercent"] = drawn;
        }
        list.push_back(r);
    }
    out["runs"] = list;
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] the command

int RunSim(const StatsRun& stats, const SimOptions& options) {
    // A chart that cannot be written is said before the long run.
    if (!options.chart.empty() && !ChartPathUsable(options.chart)) return BadArguments;
    if (!options.chart.empty()) TellCatalogProblem(stats);
    if (!OpenDataFolder(stats)) return BadArguments;
    const TypeData data = ReadTypeData(options.type);
    HallRates rates;
    if (!RatesFor(options.lend, options.exchange, rates)) return BadArguments;

    // The plan holds bare pointers into this array, so it must outlive every PlayDays call below.
    auto tables = std::make_unique<DayTable[]>(SettingCount);
    DayPlan plan;
    for (int s = 0; s < SettingCount; ++s) {
        FillDayTable(data.table, options.type, s, tables[s]);
        plan.tables[s] = &tables[s];
    }
    plan.rules = {options.games, rates.lendRate, rates.exchangeRate};

    std::vector<SimRun> runs;
    if (options.mix) {
        runs.push_back({"mix", 6, SettingByDraw(data.odds)});
    } else {
        for (int s = 0; s < SettingCount; ++s) {
            // Setting 0 lets all six through; setting 3 lets only s = 2 through.
            if (options.setting != 0 && options.setting != s + 1) continue;
            SimRun run{"setting " + std::to_string(s + 1), s, {}};
            run.settingByDraw.fill(static_cast<int8_t>(s));
            runs.push_back(run);
        }
    }

    // CSV and JSON must be alone on stdout to stay parseable, so each plain-text line below
    // depends on this flag.
    const bool table = !options.csv && !options.json;
    const std::string days = Counted(options.days, "day", "days");
    const std::string games = Counted(options.games, "game", "games");
    if (table) {
        std::printf("%s (type %d): %s of %s, seed %llu, %s\n", MachineTypeName(options.type), options.type,
                    days.c_str(), games.c_str(), static_cast<unsigned long long>(options.seed),
                    Counted(options.threads, "thread", "threads").c_str());
        std::printf("lend %d coins per 1000 yen, exchange %d coins per 1000 yen\n", rates.lendRate, rates.exchangeRate);
        // Shows the heading before the long wait even when stdout is a pipe and would be buffered.
        std::fflush(stdout);
    }
    std::vector<RunSummary> summaries;

    // The cast comes first so that the whole product is computed in 64 bits.
    Progress progress(static_cast<int64_t>(runs.size()) * options.days * options.games);
    FanChart chart;
    chart.games = options.games;
    // Aims at about 160 points along the chart: 8000 games give a sample every 50. Under 160 games
    // the division gives 0, which is raised to 1.
    chart.sampleEvery = std::max(1, options.games / 160);
    chart.title = Formatted(TrIn("chart", "%s(タイプ%d)：%d日間の差枚、1日%dゲーム"),
                            Tr(MachineTypeOf(options.type).screenName), options.type,
                            static_cast<int>(std::min(options.days, ChartDays)), options.games);
    for (const SimRun& run : runs) {
        plan.settingByDraw = run.settingByDraw;
        DayRun dayRun;
        dayRun.days = options.days;
        // Every run starts from the same seed, whichever setting it plays.
        dayRun.seed = options.seed;
        dayRun.threads = options.threads;
        dayRun.gamesDone = &progress.done;
        dayRun.whileWaiting = [&progress] { progress.Show(); };
        std::vector<int32_t> samples;
        if (!options.chart.empty()) {
            dayRun.sampledDays = std::min(options.days, ChartDays);
            dayRun.sampleEvery = chart.sampleEvery;
        }
        // Without a chart no samples are asked for and the pointer is null, which spares the
        // memory for them.
        const std::vector<DayResult> days = PlayDays(plan, dayRun, options.chart.empty() ? nullptr : &samples);
        progress.Clear();
        summaries.push_back(Summarize(run, days));
        // The table shows each run as soon as it is done; CSV and JSON wait until all summaries
        // are there.
        if (table) {
            PrintRun(summaries.back());
            std::fflush(stdout);
        }
        if (!options.chart.empty()) {
            // The sample interval must be the one given to dayRun above, since it decides how many
            // values in the flat list belong to one day.
            Fan fan = MakeFan(samples, dayRun.sampledDays, SamplesPerDay(options.games, chart.sampleEvery));
            fan.label = run.colour == 6 ? TrIn("chart", "設定抽選") : Formatted(TrIn("chart", "設定%d"), run.colour + 1);
            fan.colour = run.colour;
            chart.fans.push_back(std::move(fan));
        }
    }
    const SimHeader header{options.type, options.days, options.games, options.seed, rates.lendRate, rates.exchangeRate};
    if (options.csv) PrintCsv(header, summaries);
    if (options.json) PrintJson(header, summaries);
    if (!options.chart.empty()) {
        // The figures are already printed by now, so a chart that fails to save changes only the
        // exit status.
        if (!SaveFanChart(chart, options.chart)) return NoAnswer;
        if (table) std::printf("\nfan chart of the first %s: %s\n", Counted(std::min(options.days, ChartDays), "day", "days").c_str(),
                    options.chart.c_str());
    }
    return 0;
}

}  // namespace

void AddSimCommand(CLI::App& app, StatsRun& run) {
    // Shared with the callback below because the options must outlive this function: the parser
    // fills them after it has returned.
    auto options = std::make_shared<SimOptions>();
    CLI::App* sim = app.add_subcommand(
        "sim", "Whole days played as quick mode plays them: quantiles of net coins, money put in and money result");
    RangedOption(*sim, "--type", options->type, Center, Classic, MachineTypeHelp())
        ->required();
    CLI::Option* setting = RangedOption(*sim, "--setting", options->setting, 1, SettingCount,
                                        "Only this setting, 1 to 6 (each of the six when left out)");
    sim->add_flag("--mix", options->mix, "Each day's setting drawn from the type's setting odds, as the hall does")
        ->excludes(setting);
    // Both bounds of the range are 64-bit so that the check reads the text as the same type as the
    // option's.
    sim->add_option("--days", options->days, "Days per setting (default " + std::to_string(SimOptions{}.days) + ")")
        ->type_name("N")
        ->check(CLI::Range(int64_t{1}, MostDays).description(""));
    RangedOption(*sim, "--games", options->games, 1, MostGames, "Games per day (default " + std::to_string(DayGames) + ", when the hall closes)");
    sim->add_option("--seed", options->seed, "Seed: the same seed gives the same figures (default " + std::to_string(SimOptions{}.seed) + ")")
        ->type_name("N")
        ->check(WholeNumber);
    RangedOption(*sim, "--threads", options->threads, 1, 1024,
                 "Threads (default: every core); the figures do not depend on it");
    // The ranges of the entrance's rate entries: the game takes no others.
    RangedOption(*sim, "--lend", options->lend, RateMin, LendRateMax,
                 "Coins lent per 1000 yen, " + std::to_string(RateMin) + " to " + std::to_string(LendRateMax) +
                     " (default: the wallet's, " + std::to_string(DefaultWallet().lendRate) + " without one)");
    RangedOption(*sim, "--exchange", options->exchange, RateMin, ExchangeRateMax,
                 "Coins taken back per 1000 yen at the end, " + std::to_string(RateMin) + " to " +
                     std::to_string(ExchangeRateMax) + " (default: the wallet's, " +
                     std::to_string(DefaultWallet().exchangeRate) + " without one)");
    sim->add_option("--chart", options->chart,
                    "Draw a fan chart of net coins against games into FILE, a .png or .svg")
        ->type_name("FILE");
    CLI::Option* csv = sim->add_flag("--csv", options->csv, "CSV instead of a table: one row per setting or mix");
    sim->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    // Parsing only stores the command. RunStats calls it later, once the data folder and the
    // language are settled; run is held by reference and must still exist then.
    sim->callback([&run, options] { run.command = [&run, options] { return RunSim(run, *options); }; });
}
