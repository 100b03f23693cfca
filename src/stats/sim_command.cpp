// zelvane-stats sim: whole days played as quick mode plays them, at each
// setting, at one, or over the hall's mix: how wild a day gets and what the
// hall's rates cost, with a fan chart on request.
//
// [SECTION] options
// [SECTION] progress on a terminal
// [SECTION] the report
// [SECTION] the command
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "stats/stats.h"

namespace {

// [SECTION] options

constexpr int64_t MostDays = 1000000;
constexpr int MostGames = 1000000;
// Days whose net coins every sampleEvery games make the fan chart.
constexpr int64_t ChartDays = 5000;

struct SimOptions {
    int type = Center;
    int setting = 0;  // 1..6; 0 with `mix` false: each of the six
    bool mix = false;
    int64_t days = 1000;
    int games = DayGames;
    uint64_t seed = 1;
    int threads = std::max(1u, std::thread::hardware_concurrency());
    int lend = 0, exchange = 0;  // 0: the wallet's
    std::string chart;
};

// One run of days: a setting, or the mix.
struct SimRun {
    std::string name;  // "setting 3", "mix"
    int colour;
    std::array<int8_t, SettingRange> settingByDraw;
};

// [SECTION] progress on a terminal

// A bar with the time left, on stderr when it is a terminal and the run has
// taken a second already; cleared at the end.
class Progress {
public:
    explicit Progress(int64_t totalGames) : total(totalGames), shown(isatty(STDERR_FILENO) == 1) {}
    std::atomic<int64_t> done{0};

    void Show() {
        const double elapsed = Seconds();
        if (!shown || elapsed < 1.0 || total <= 0) return;
        const double part = std::clamp(static_cast<double>(done.load()) / total, 0.0, 1.0);
        constexpr int Width = 30;
        const int filled = static_cast<int>(part * Width);
        std::string bar(filled, '#');
        bar.append(Width - filled, '.');
        const double left = part > 0 ? elapsed * (1 - part) / part : 0;
        std::fprintf(stderr, "\r[%s] %3d%%  about %.0f s left ", bar.c_str(), static_cast<int>(part * 100), left);
        std::fflush(stderr);
        drawn = true;
    }
    void Clear() {
        if (drawn) std::fprintf(stderr, "\r\033[K");
    }

private:
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
    int64_t total;
    bool shown;
    bool drawn = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// [SECTION] the report

constexpr int Points[5] = {5, 25, 50, 75, 95};

void PrintQuantiles(const char* label, std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    std::printf("  %-22s", label);
    for (int p : Points) std::printf("%10lld", static_cast<long long>(QuantileOfSorted(values, p)));
    std::printf("\n");
}

void PrintRun(const SimRun& run, const std::vector<DayResult>& days) {
    std::printf("\n%-24s", run.name.c_str());
    for (int p : Points) std::printf("%9d%%", p);
    std::printf("\n");
    auto field = [&days](auto get) {
        std::vector<int64_t> values;
        values.reserve(days.size());
        for (const DayResult& day : days) values.push_back(get(day));
        return values;
    };
    PrintQuantiles("net coins", field([](const DayResult& d) { return d.net; }));
    PrintQuantiles("lowest net coins", field([](const DayResult& d) { return d.lowest; }));
    PrintQuantiles("put in (1000 yen)", field([](const DayResult& d) { return d.investment; }));
    PrintQuantiles("money result (1000 yen)", field([](const DayResult& d) { return d.Money(); }));

    int64_t ahead = 0, aboveZero = 0, full = 0;
    double big = 0, reg = 0;
    int64_t settings[SettingCount] = {};
    for (const DayResult& day : days) {
        ahead += day.Money() > 0;
        aboveZero += day.net > 0;
        full += day.historyFull;
        big += day.big, reg += day.reg;
        settings[day.setting] += 1;
    }
    const double n = static_cast<double>(std::max<size_t>(days.size(), 1));
    std::printf("  ended the day ahead in money on %.1f %% of days (net coins above 0: %.1f %%)\n", 100 * ahead / n,
                100 * aboveZero / n);
    std::printf("  BIG %.1f and REG %.1f a day on average\n", big / n, reg / n);
    if (full > 0) std::printf("  %lld days ended early with 200 history records\n", static_cast<long long>(full));
    if (run.name == "mix") {
        std::printf("  settings drawn:");
        for (int s = 0; s < SettingCount; ++s) std::printf("  %d: %.1f %%", s + 1, 100 * settings[s] / n);
        std::printf("\n");
    }
}

// [SECTION] the command

int RunSim(const StatsRun& stats, const SimOptions& options) {
    // A chart that cannot be written is said before the long run.
    if (!options.chart.empty() && !ChartPathUsable(options.chart)) return BadArguments;
    if (!OpenDataFolder(stats)) return BadArguments;
    const TypeData data = ReadTypeData(options.type);
    HallRates rates;
    if (!options.lend || !options.exchange) rates = ReadHallRates();
    if (options.lend) rates.lendRate = options.lend;
    if (options.exchange) rates.exchangeRate = options.exchange;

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
            if (options.setting != 0 && options.setting != s + 1) continue;
            SimRun run{"setting " + std::to_string(s + 1), s, {}};
            run.settingByDraw.fill(static_cast<int8_t>(s));
            runs.push_back(run);
        }
    }

    const std::string days = Counted(options.days, "day", "days");
    const std::string games = Counted(options.games, "game", "games");
    std::printf("%s (type %d): %s of %s, seed %llu, %s\n", MachineTypeName(options.type), options.type, days.c_str(),
                games.c_str(), static_cast<unsigned long long>(options.seed),
                Counted(options.threads, "thread", "threads").c_str());
    std::printf("lend %d coins per 1000 yen, exchange %d coins per 1000 yen\n", rates.lendRate, rates.exchangeRate);
    std::fflush(stdout);

    Progress progress(static_cast<int64_t>(runs.size()) * options.days * options.games);
    FanChart chart;
    chart.games = options.games;
    chart.sampleEvery = std::max(1, options.games / 160);
    chart.title = std::string(MachineTypeName(options.type)) + " (type " + std::to_string(options.type) +
                  "): net coins over " + Counted(std::min(options.days, ChartDays), "day", "days") + " of " + games;
    for (const SimRun& run : runs) {
        plan.settingByDraw = run.settingByDraw;
        DayRun dayRun;
        dayRun.days = options.days;
        dayRun.seed = options.seed;
        dayRun.threads = options.threads;
        dayRun.gamesDone = &progress.done;
        dayRun.whileWaiting = [&progress] { progress.Show(); };
        std::vector<int32_t> samples;
        if (!options.chart.empty()) {
            dayRun.sampledDays = std::min(options.days, ChartDays);
            dayRun.sampleEvery = chart.sampleEvery;
        }
        const std::vector<DayResult> days = PlayDays(plan, dayRun, options.chart.empty() ? nullptr : &samples);
        progress.Clear();
        PrintRun(run, days);
        std::fflush(stdout);
        if (!options.chart.empty()) {
            Fan fan = MakeFan(samples, dayRun.sampledDays, SamplesPerDay(options.games, chart.sampleEvery));
            fan.label = run.name;
            fan.colour = run.colour;
            chart.fans.push_back(std::move(fan));
        }
    }
    if (!options.chart.empty()) {
        if (!SaveFanChart(chart, options.chart)) return NoAnswer;
        std::printf("\nfan chart of the first %s: %s\n", Counted(std::min(options.days, ChartDays), "day", "days").c_str(),
                    options.chart.c_str());
    }
    return 0;
}

}  // namespace

void AddSimCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<SimOptions>();
    CLI::App* sim = app.add_subcommand(
        "sim", "Whole days played as quick mode plays them: quantiles of net coins, money put in and money result");
    RangedOption(*sim, "--type", options->type, Center, Classic, "Machine type 1 to 4 (Center, Ladies, Couple, Classic)")
        ->required();
    CLI::Option* setting = RangedOption(*sim, "--setting", options->setting, 1, SettingCount,
                                        "Only this setting, 1 to 6 (each of the six when left out)");
    sim->add_flag("--mix", options->mix, "Each day's setting drawn from the type's setting odds, as the hall does")
        ->excludes(setting);
    sim->add_option("--days", options->days, "Days per setting (default 1000)")
        ->type_name("N")
        ->check(CLI::Range(int64_t{1}, MostDays).description(""));
    RangedOption(*sim, "--games", options->games, 1, MostGames, "Games per day (default 8000, when the hall closes)");
    sim->add_option("--seed", options->seed, "Seed: the same seed gives the same figures (default 1)")
        ->type_name("N")
        ->check(WholeNumber);
    RangedOption(*sim, "--threads", options->threads, 1, 1024,
                 "Threads (default: every core); the figures do not depend on it");
    // The ranges of the entrance's rate entries: the game takes no others.
    RangedOption(*sim, "--lend", options->lend, RateMin, LendRateMax,
                 "Coins lent per 1000 yen, " + std::to_string(RateMin) + " to " + std::to_string(LendRateMax) +
                     " (default: the wallet's, 47 without one)");
    RangedOption(*sim, "--exchange", options->exchange, RateMin, ExchangeRateMax,
                 "Coins taken back per 1000 yen at the end, " + std::to_string(RateMin) + " to " +
                     std::to_string(ExchangeRateMax) + " (default: the wallet's, 60 without one)");
    sim->add_option("--chart", options->chart,
                    "Draw a fan chart of net coins against games into FILE, a .png or .svg")
        ->type_name("FILE");
    sim->callback([&run, options] { run.command = [&run, options] { return RunSim(run, *options); }; });
}
