// zelvane-stats book: the balance book's totals for all machines, per machine
// type and per setting, as a terminal table, CSV or JSON, and the balance
// screen (totals and the funds graph) as a PNG.
//
// [SECTION] the totals as rows
// [SECTION] the chart
// [SECTION] the command
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "analysis/balance.h"
#include "display/display.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "stats/stats.h"

namespace {

struct BookOptions {
    bool csv = false;
    bool json = false;
    std::string chart;
    std::string since;  // YYYY-MM-DD; rows from that day on
};

// [SECTION] the totals as rows

struct TotalsRow {
    std::string group;  // all, type, setting
    std::string name;
    const BalanceTotals* totals;
};

std::vector<TotalsRow> RowsOf(const BalanceSummary& s) {
    std::vector<TotalsRow> rows = {{"all", "all", &s.all}};
    for (int type = Center; type <= Classic; ++type) rows.push_back({"type", MachineTypeName(type), &s.byType[type - 1]});
    for (int setting = 1; setting <= 6; ++setting) {
        rows.push_back({"setting", std::to_string(setting), &s.bySetting[setting - 1]});
    }
    return rows;
}

std::string OneIn(int64_t games, int64_t count) { return count > 0 ? "1/" + std::to_string(GamesPer(games, count)) : "-"; }

std::string Percent(const BalanceTotals& t) {
    const int64_t b = PayoutBasisPoints(t);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%02" PRId64, b / 100, b % 100);
    return text;
}

void PrintTerminal(const std::vector<TotalsRow>& rows, size_t machines, const std::string& path) {
    std::printf("%s: %zu machines\n\n", path.c_str(), machines);
    std::printf("%-12s%9s%10s%9s%9s%12s%12s%14s%10s\n", "", "machines", "games", "BIG", "REG", "in (1000)",
                "out (1000)", "result (yen)", "payout %");
    for (const TotalsRow& row : rows) {
        const BalanceTotals& t = *row.totals;
        const std::string label = row.group == "setting" ? "setting " + row.name : row.name;
        std::printf("%-12s%9" PRId64 "%10" PRId64 "%9s%9s%12" PRId64 "%12" PRId64 "%14" PRId64 "%10s\n", label.c_str(),
                    t.machines, t.games, OneIn(t.games, t.big).c_str(), OneIn(t.games, t.reg).c_str(), t.moneyIn,
                    t.moneyOut, ResultYen(t), t.machines > 0 ? Percent(t).c_str() : "-");
    }
    std::printf("  payout = coins paid out per coin bet\n");
}

void PrintCsv(const std::vector<TotalsRow>& rows) {
    std::printf("group,name,machines,games,big,reg,money_in,money_out,result_yen,coins_in,coins_out,payout_percent\n");
    for (const TotalsRow& row : rows) {
        const BalanceTotals& t = *row.totals;
        std::printf("%s,%s,%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64
                    ",%" PRId64 ",%" PRId64 ",%s\n",
                    row.group.c_str(), row.name.c_str(), t.machines, t.games, t.big, t.reg, t.moneyIn, t.moneyOut,
                    ResultYen(t), t.coinsIn, t.coinsOut, Percent(t).c_str());
    }
}

nlohmann::ordered_json TotalsJson(const BalanceTotals& t) {
    return {{"machines", t.machines}, {"games", t.games},       {"big", t.big},
            {"reg", t.reg},           {"moneyIn", t.moneyIn},   {"moneyOut", t.moneyOut},
            {"resultYen", ResultYen(t)}, {"coinsIn", t.coinsIn}, {"coinsOut", t.coinsOut},
            {"payoutPercent", PayoutBasisPoints(t) / 100.0}};
}

void PrintJson(const BalanceSummary& s, const std::string& path, const std::string& since) {
    nlohmann::ordered_json out{{"book", path}};
    out["since"] = since.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(since);
    out["all"] = TotalsJson(s.all);
    nlohmann::ordered_json types = nlohmann::ordered_json::array(), settings = nlohmann::ordered_json::array();
    for (int type = Center; type <= Classic; ++type) {
        nlohmann::ordered_json t = TotalsJson(s.byType[type - 1]);
        t["type"] = type;
        t["name"] = MachineTypeName(type);
        types.push_back(t);
    }
    for (int setting = 1; setting <= 6; ++setting) {
        nlohmann::ordered_json t = TotalsJson(s.bySetting[setting - 1]);
        t["setting"] = setting;
        settings.push_back(t);
    }
    out["types"] = types;
    out["settings"] = settings;
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] the chart

// The balance screen as the game shows it, drawn with the kit's headless half.
bool SaveBalanceChart(const std::vector<BookRow>& rows, const std::string& path) {
    headless::Reset();
    if (DxLib_Init() == -1) {
        std::fprintf(stderr, "zelvane-stats: the drawing kit cannot start\n");
        return false;
    }
    SetDrawScreen(DX_SCREEN_BACK);
    ResetHallState();
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    ShowBalanceScreen(rows, !rows.empty());
    const bool saved = headless::SavePng(path.c_str());
    DxLib_End();
    if (!saved) std::fprintf(stderr, "zelvane-stats: cannot write %s\n", path.c_str());
    return saved;
}

// [SECTION] the command

int RunBook(const StatsRun& run, const BookOptions& options) {
    if (!OpenDataFolder(run.dataFolder)) return BadArguments;
    const std::string path = DataPath(BookName);
    BookRead read = ReadBookFile(path);
    TellBookRead("zelvane-stats", path, read);
    if (read.state == BookState::Missing) std::fprintf(stderr, "zelvane-stats: no balance book at %s yet\n", path.c_str());
    // A book in the way of reading (a folder, a device, a failed read) is
    // no answer; counting nothing from it would read like an empty book.
    if (read.state != BookState::Read && read.state != BookState::Missing) return NoAnswer;
    std::vector<BookRow> rows = std::move(read.rows);
    if (!options.since.empty()) {
        // ISO dates and times sort as text.
        std::erase_if(rows, [&](const BookRow& row) { return row.time.substr(0, 10) < options.since; });
    }
    const BalanceSummary summary = SummarizeBook(rows);
    const std::vector<TotalsRow> table = RowsOf(summary);
    if (options.json) {
        PrintJson(summary, path, options.since);
    } else if (options.csv) {
        PrintCsv(table);
    } else {
        PrintTerminal(table, rows.size(), path);
    }
    if (!options.chart.empty() && !SaveBalanceChart(rows, options.chart)) return NoAnswer;
    return 0;
}

const CLI::Validator IsoDate(
    [](std::string& text) {
        static const std::regex date("[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])");
        return std::regex_match(text, date) ? std::string() : "Value " + text + " is not a date YYYY-MM-DD";
    },
    "YYYY-MM-DD");

}  // namespace

void AddBookCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<BookOptions>();
    CLI::App* book = app.add_subcommand(
        "book", "The balance book (book.csv): totals for all machines, per machine type and per setting");
    CLI::Option* csv = book->add_flag("--csv", options->csv, "CSV instead of a table");
    book->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    book->add_option("--chart", options->chart, "Write the balance screen (totals and funds graph) to this PNG");
    book->add_option("--since", options->since, "Only machines played on or after this day")->check(IsoDate);
    book->callback([&run, options] { run.command = [&run, options] { return RunBook(run, *options); }; });
}
