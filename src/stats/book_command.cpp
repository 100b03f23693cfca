// zelvane-stats book: the balance book's totals for all machines, per machine
// type and per setting, as a terminal table, CSV or JSON, and a chart of the
// totals and the funds graph as a PNG or SVG.
//
// [SECTION] the totals as rows
// [SECTION] luck against expectation, and the hall's mix as played
// [SECTION] the chart
// [SECTION] the command
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>

#include "analysis/balance.h"
#include "stats/canvas.h"
#include "stats/stats.h"

namespace {

// What the command line sets and RunBook reads. Neither flag means the terminal table; the parser
// refuses both together, and RunBook would let JSON win. The chart does not depend on them and is
// drawn after whichever text was printed.
struct BookOptions {
    bool csv = false;
    bool json = false;
    std::string chart;
    // Empty means no limit: no row is dropped, the JSON gives null and the chart's title names no
    // day.
    std::string since;  // YYYY-MM-DD; rows from that day on
};

// [SECTION] the totals as rows

struct TotalsRow {
    // Decides how the row is labelled on the terminal and on the chart; the CSV prints it as it
    // is.
    std::string group;  // all, type, setting
    std::string name;
    // Points into the BalanceSummary given to RowsOf and owns nothing, so that summary must
    // outlive the rows.
    const BalanceTotals* totals;
    // For a day row this is the kind, counted from 0; the row "all" keeps 0 as well, so a test for
    // the first kind must look at the group too.
    int number = 0;  // the type's or the setting's
};

// The order is fixed: all, the types, the settings, then the day kinds. PrintTerminal's heading
// over the day rows and the chart's group lines rely on each group standing together with its
// lowest number first.
std::vector<TotalsRow> RowsOf(const BalanceSummary& s) {
    std::vector<TotalsRow> rows = {{"all", "all", &s.all}};
    // Types and settings count from 1 while their arrays count from 0, hence the "- 1" here and in
    // the loops below.
    for (int type = Center; type <= Classic; ++type)
        rows.push_back({"type", MachineTypeName(type), &s.byType[type - 1], type});
    for (int setting = 1; setting <= 6; ++setting) {
        rows.push_back({"setting", std::to_string(setting), &s.bySetting[setting - 1], setting});
    }
    // Machines of the hall floor by the kind of their day, once the book has any.
    if (s.floorMachines > 0) {
        // Kinds already count from 0, so they index their array without a shift.
        for (int kind = 0; kind < DayKindCount; ++kind) rows.push_back({"day", DayKindName(kind), &s.byDayKind[kind], kind});
    }
    return rows;
}

// With no hit there is no rate to give, and the "-" keeps a zero count away from the division.
std::string OneIn(int64_t games, int64_t count) { return count > 0 ? "1/" + std::to_string(GamesPer(games, count)) : "-"; }

// The payout with two decimals; "" before any coin was bet.
std::string Percent(const BalanceTotals& t) {
    // The empty text suits the CSV's last field; the terminal and the chart test coinsIn
    // themselves and show "-" instead.
    if (t.coinsIn <= 0) return "";
    const int64_t b = PayoutPercentHundredths(t);
    // The magnitude unsigned, so that the most negative figure has one too.
    const uint64_t m = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    // Room enough for the extremes: the longest magnitude has 17 digits before the point, which
    // with sign, point, two decimals and the end mark makes 22 characters.
    char text[32];
    // The sign is printed apart from the digits, because the whole part alone can lose it: -5
    // hundredths has a whole part of 0 and must read "-0.05". A figure of 9754 reads "97.54".
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%02" PRIu64, b < 0 ? "-" : "", m / 100, m % 100);
    return text;
}

// A figure as its column of `width` characters shows it, right-aligned after
// at least one blank: one too wide becomes the largest figure of its kind
// that fits, marked ">" (or "<" below the smallest), never spilling into the
// next column. Its "1/" or "-" and its decimals stay.
std::string Cell(const std::string& text, size_t width) {
    // One character of the width is kept for the blank in front, so a width must be at least 1 or
    // this unsigned subtraction wraps. A text of exactly `room` characters is still shown as it
    // is.
    const size_t room = width - 1;
    std::string shown = text;
    if (text.size() > room) {
        const bool negative = !text.empty() && text[0] == '-';
        // The "1/" of a rate and the minus sign are part of the figure's kind, so they are set
        // aside and put back before the nines.
        const std::string head = text.compare(0, 2, "1/") == 0 ? "1/" : negative ? "-" : "";
        const size_t dot = text.find('.');
        // As many nines as there were decimals, with the point: "12345678.90" gives ".99".
        const std::string tail = dot == std::string::npos ? "" : "." + std::string(text.size() - dot - 1, '9');
        const std::string mark = negative ? "<" : ">";
        // The nines fill what mark, head and tail leave, and the comparison comes first because
        // the sizes are unsigned. In a column of 10, "12345678.90" has room 9, less 1 for the mark
        // and 3 for the tail, so 5 nines: ">99999.99". In a column of 9, "1/1234567" becomes
        // ">1/99999". At least one nine is always written.
        const size_t nines = room > mark.size() + head.size() + tail.size() ? room - mark.size() - head.size() - tail.size() : 1;
        shown = mark + head + std::string(nines, '9') + tail;
    }
    // Even a text that outgrew the width gets one blank in front, so two neighbouring figures
    // can't run together.
    return std::string(width > shown.size() ? width - shown.size() : 1, ' ') + shown;
}

std::string Cell(int64_t value, size_t width) { return Cell(std::to_string(value), width); }

// [SECTION] luck against expectation, and the hall's mix as played

// The machine tables and setting odds of the types the book holds (the
// files of the others stay unread).
struct BookTypes {
    // Indexed by type - 1, like `shares`. A type the book lacks holds the default table, so code
    // that takes the whole array finds a table in every place.
    TypeTables tables{};
    // Stays all zero for a type without a row in the book; that type has no machines met either,
    // so the mix printers pass over it.
    std::array<SettingCounts, 4> shares{};
};
// Expects the rows already cut down by --since: a type played only before that day counts as not
// played, and its files are not read.
BookTypes ReadBookTypes(const std::vector<BookRow>& rows) {
    BookTypes types;
    for (int type = Center; type <= Classic; ++type) {
        const bool played = std::any_of(rows.begin(), rows.end(), [type](const BookRow& r) { return r.machineType == type; });
        // Set before the test for a played type, so that the early continue still leaves a usable
        // table behind.
        types.tables[type - 1] = DefaultMachineTable();
        if (!played) continue;
        const TypeData data = ReadTypeData(type);
        types.tables[type - 1] = data.table;
        types.shares[type - 1] = CountSettings(data.odds);
    }
    return types;
}

// Machines of each setting met, by type.
std::array<std::array<int64_t, SettingCount>, 4> MetByType(const std::vector<BookRow>& rows) {
    std::array<std::array<int64_t, SettingCount>, 4> met{};
    for (const BookRow& row : rows) {
        // An edited row can hold any number, and type and setting index the arrays directly.
        // Without this test such a row would write outside them; with it the row is simply not
        // counted.
        if (row.machineType >= Center && row.machineType <= Classic && row.setting >= 1 && row.setting <= SettingCount)
            met[row.machineType - 1][row.setting - 1] += 1;
    }
    return met;
}

// The test's answer in plain words: what the p-value says and no more, and
// which way the machines met lean.
std::string MixWords(const MixTest& test) {
    // A negative p-value stands for no test at all and has to be caught first, since it would
    // otherwise pass as less than 0.01.
    if (test.pValue < 0) return "no machines";
    // Only an exact 0 means an impossible mix; a tiny chance above 0 goes on to the wording below.
    if (test.pValue == 0) return "a setting the files give 0 % was met: the hall's mix is not the files' odds";
    // Both limits are strict: a p-value of exactly 0.01 gets the "1 time in 20" wording, and
    // exactly 0.05 gets the last one.
    std::string words = test.pValue < 0.01   ? "chance alone gives a mix this far from the files' odds less than 1 time in 100"
                        : test.pValue < 0.05 ? "chance alone gives a mix this far from the files' odds less than 1 time in 20"
                                             : "chance alone gives a mix this far from the files' odds 1 time in 20 or more";
    const double high = static_cast<double>(test.metHigh);
    char lean[96];
    // The expected number is a floating-point figure, so the comparison allows 1e-9 either way;
    // otherwise a rounding error in the last digits could turn "as many as the files give" into a
    // lean.
    std::snprintf(lean, sizeof lean, "; settings 4 to 6: %" PRId64 " met, %.2f from the odds (%s)", test.metHigh,
                  test.expectedHigh,
                  high > test.expectedHigh + 1e-9   ? "more high settings than the files give"
                  : high < test.expectedHigh - 1e-9 ? "fewer high settings than the files give"
                                                    : "as many as the files give");
    return words + lean;
}

std::string MixTestName(const MixTest& test) {
    if (test.exact) return "exact multinomial test";
    return "multinomial test from " + std::to_string(test.samples) + " sampled mixes";
}

// Four decimals are for reading only: a p-value of 0.00003 prints as 0.0000, yet MixWords judges
// the full value and does not call it impossible.
std::string MixPValue(const MixTest& test) {
    char text[48];
    if (test.exact) {
        std::snprintf(text, sizeof text, "p = %.4f", test.pValue);
    } else {
        // Sampling gives only an estimate, so its error is shown with it; the exact test has none
        // to show.
        std::snprintf(text, sizeof text, "p = %.4f ± %.4f", test.pValue, test.pValueError);
    }
    return text;
}

void PrintMix(const BookTypes& types, const std::array<std::array<int64_t, SettingCount>, 4>& met) {
    std::printf("\nthe hall's mix as played (machines met per setting against the setting odds files)\n");
    for (int type = Center; type <= Classic; ++type) {
        const MixTest test = TestMix(met[type - 1], types.shares[type - 1]);
        // Types with no machine of a known setting get no block, so the closing line about p can
        // stand under fewer than four of them.
        if (test.machines == 0) continue;
        // The name and "setting" take 12 and 9 characters, 21 together, the same as the two blanks
        // and 19 characters that open the rows below. Change one and the figures no longer stand
        // under their settings.
        std::printf("%-12s%9s", MachineTypeName(type), "setting");
        for (int s = 1; s <= SettingCount; ++s) std::printf("%7d", s);
        std::printf("\n  %-19s", "met");
        for (int64_t m : test.met) std::printf("%7" PRId64, m);
        std::printf("\n  %-19s", "the odds give");
        for (double e : test.expected) std::printf("%7.2f", e);
        std::printf("\n  %s: %s, %s\n", MixTestName(test).c_str(), MixPValue(test).c_str(), MixWords(test).c_str());
    }
    std::printf("  p = the chance, were the files' odds the hall's, of a mix no likelier than this one\n");
}

// One object for each type with machines met, built with the same TestMix call and the same
// wording as PrintMix, so JSON and terminal agree. With no such type the result is an empty array.
nlohmann::ordered_json MixJson(const BookTypes& types, const std::array<std::array<int64_t, SettingCount>, 4>& met) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int type = Center; type <= Classic; ++type) {
        const MixTest test = TestMix(met[type - 1], types.shares[type - 1]);
        if (test.machines == 0) continue;
        nlohmann::ordered_json expected = nlohmann::ordered_json::array();
        // Rounded to four decimals by scaling up and down again: 2.34567 becomes 23457 and then
        // 2.3457.
        for (double e : test.expected) expected.push_back(std::round(e * 10000) / 10000);
        // The exact test draws no samples, so sampledMixes is null there rather than a number that
        // could be taken for a count.
        list.push_back({{"type", type},
                        {"name", MachineTypeName(type)},
                        {"machines", test.machines},
                        {"met", test.met},
                        {"expected", expected},
                        {"test", test.exact ? "exact multinomial" : "sampled multinomial"},
                        {"sampledMixes", test.exact ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(test.samples)},
                        {"pValue", std::round(test.pValue * 1000000) / 1000000},
                        {"pValueError", std::round(test.pValueError * 1000000) / 1000000},
                        {"metHigh", test.metHigh},
                        {"expectedHigh", std::round(test.expectedHigh * 10000) / 10000},
                        {"inWords", MixWords(test)}});
    }
    return list;
}

std::string LuckierThan(const LuckTotals& t) {
    // A negative percentage marks that there is none to give, and LuckJson turns the same mark
    // into null.
    if (t.luckierThan < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", t.luckierThan);
    return text;
}

void PrintLuck(const LuckSummary& luck) {
    std::printf("\nluck against expectation (net coins exact from each machine's revealed setting and games; money had "
                "each paid exactly that for the same money put in)\n");
    std::printf("%-12s%9s%14s%12s%17s%15s%14s\n", "", "machines", "expected net", "actual net", "expected (1000)",
                "actual (1000)", "luckier than");
    // The widths repeat those of the heading above (12, 9, 14, 12, 17, 15, 14), so the two formats
    // have to change together.
    auto line = [](const char* label, const LuckTotals& t) {
        std::printf("%-12s%9" PRId64 "%14.1f%12" PRId64 "%17" PRId64 "%15" PRId64 "%14s\n", label, t.machines,
                    t.expectedNet, t.actualNet, t.expectedMoney, t.actualMoney, LuckierThan(t).c_str());
    };
    line("all", luck.all);
    for (int type = Center; type <= Classic; ++type) line(MachineTypeName(type), luck.byType[type - 1]);
    std::printf("  luckier than N %% of players with the same machines (type, setting, games): their net coins end lower\n");
    if (luck.unknown > 0) {
        std::printf("  %s of no known type or setting left out\n", Counted(luck.unknown, "machine", "machines").c_str());
    }
}

// The figures common to the whole and to one type; the overload for the summary adds type and name
// to the latter.
nlohmann::ordered_json LuckJson(const LuckTotals& t) {
    return {{"machines", t.machines},
            {"expectedNetCoins", std::round(t.expectedNet * 10000) / 10000},
            {"actualNetCoins", t.actualNet},
            {"expectedMoney", t.expectedMoney},
            {"actualMoney", t.actualMoney},
            {"luckierThanPercent", t.luckierThan < 0 ? nlohmann::ordered_json(nullptr)
                                                     : nlohmann::ordered_json(std::round(t.luckierThan * 10000) / 10000)}};
}

nlohmann::ordered_json LuckJson(const LuckSummary& luck) {
    nlohmann::ordered_json out{{"all", LuckJson(luck.all)}};
    nlohmann::ordered_json types = nlohmann::ordered_json::array();
    for (int type = Center; type <= Classic; ++type) {
        nlohmann::ordered_json t = LuckJson(luck.byType[type - 1]);
        t["type"] = type;
        t["name"] = MachineTypeName(type);
        types.push_back(t);
    }
    out["types"] = types;
    // Written even when it is 0, unlike the terminal's line, so a reader of the JSON can count on
    // the key.
    out["unknownMachines"] = luck.unknown;
    return out;
}

// `machines` is the number of rows in hand, including those the totals leave out, so the heading
// can name more machines than the totals cover.
void PrintTerminal(const std::vector<TotalsRow>& rows, size_t machines, const std::string& path) {
    std::printf("%s: %s\n\n", path.c_str(), Counted(static_cast<int64_t>(machines), "machine", "machines").c_str());
    std::printf("%-12s%9s%10s%9s%9s%12s%12s%14s%10s\n", "", "machines", "games", "BIG", "REG", "in (1000)",
                "out (1000)", "result (yen)", "payout %");
    for (const TotalsRow& row : rows) {
        const BalanceTotals& t = *row.totals;
        // A setting's name is the bare number, which suits the CSV but would say nothing in this
        // column.
        const std::string label = row.group == "setting" ? "setting " + row.name : row.name;
        // Printed once, before kind 0, which RowsOf puts first in its group.
        if (row.group == "day" && row.number == 0) std::printf("hall floor machines by the kind of their day\n");
        // Cell already pads each figure to the heading's width, so the format has plain %s and no
        // blanks between them. The numbers given here must match the widths in the heading.
        std::printf("%-12s%s%s%s%s%s%s%s%s\n", label.c_str(), Cell(t.machines, 9).c_str(), Cell(t.games, 10).c_str(),
                    Cell(OneIn(t.games, t.big), 9).c_str(), Cell(OneIn(t.games, t.reg), 9).c_str(),
                    Cell(t.moneyIn, 12).c_str(), Cell(t.moneyOut, 12).c_str(), Cell(ResultYen(t), 14).c_str(),
                    Cell(t.coinsIn > 0 ? Percent(t) : "-", 10).c_str());
    }
    std::printf("  payout = coins paid out per coin bet\n");
}

// How the floor's machines were chosen, apart from luck.
void PrintChoices(const BalanceSummary& s) {
    const BalanceSummary::Choices& c = s.choices;
    // A book without such machines prints nothing at all, not a row of zeros.
    if (c.machines == 0) return;
    std::printf("\nthe floor's choices, apart from luck (net coins of the games played, expected from the counters when "
                "the player sat down)\n");
    std::printf("             machines     games    chosen  best offered    actual\n");
    std::printf("floor       %s%s%s%s%s\n", Cell(c.machines, 9).c_str(), Cell(c.games, 10).c_str(),
                Cell(static_cast<int64_t>(std::llround(c.chosen)), 10).c_str(),
                Cell(static_cast<int64_t>(std::llround(c.best)), 14).c_str(), Cell(c.actual, 10).c_str());
    // Splits the result into choice and luck. With 120 coins chosen, 200 best and 50 actual, the
    // choices cost 200 - 120 = 80 coins, and luck gave 50 - 120 = -70; the sign is always printed.
    std::printf("  the choices were worth %.0f coins less than the best the floor offered; luck gave %+.0f coins beyond "
                "what they were worth\n",
                c.best - c.chosen, static_cast<double>(c.actual) - c.chosen);
}

void PrintCsv(const std::vector<TotalsRow>& rows) {
    std::printf("group,name,machines,games,big,reg,money_in,money_out,result_yen,coins_in,coins_out,payout_percent\n");
    for (const TotalsRow& row : rows) {
        const BalanceTotals& t = *row.totals;
        // The figures go out in full, never shortened by Cell, so that other programs can
        // calculate with them. The payout is an empty field when no coin was bet.
        std::printf("%s,%s,%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64
                    ",%" PRId64 ",%" PRId64 ",%s\n",
                    row.group.c_str(), row.name.c_str(), t.machines, t.games, t.big, t.reg, t.moneyIn, t.moneyOut,
                    ResultYen(t), t.coinsIn, t.coinsOut, Percent(t).c_str());
    }
}

nlohmann::ordered_json TotalsJson(const BalanceTotals& t) {
    // The payout is null without coins bet, since 0 would read as a machine that paid nothing
    // back. Otherwise the hundredths become a number: 9754 gives 97.54.
    return {{"machines", t.machines}, {"games", t.games},       {"big", t.big},
            {"reg", t.reg},           {"moneyIn", t.moneyIn},   {"moneyOut", t.moneyOut},
            {"resultYen", ResultYen(t)}, {"coinsIn", t.coinsIn}, {"coinsOut", t.coinsOut},
            {"payoutPercent", t.coinsIn > 0 ? nlohmann::ordered_json(PayoutPercentHundredths(t) / 100.0)
                                            : nlohmann::ordered_json(nullptr)}};
}

// The mix comes in ready-made, while the luck is turned into JSON here. The ordered type keeps the
// keys in the order they are added.
void PrintJson(const BalanceSummary& s, const LuckSummary& luck, const nlohmann::ordered_json& mix, const std::string& path,
               const std::string& since) {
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
    // The keys "dayKinds" and "choices" exist only when the book has such machines, so a reader
    // has to allow for their absence.
    if (s.floorMachines > 0) {
        nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
        for (int kind = 0; kind < DayKindCount; ++kind) {
            nlohmann::ordered_json t = TotalsJson(s.byDayKind[kind]);
            t["kind"] = DayKindName(kind);
            kinds.push_back(t);
        }
        out["dayKinds"] = kinds;
    }
    if (s.choices.machines > 0) {
        out["choices"] = {{"machines", s.choices.machines}, {"games", s.choices.games},
                          {"chosenNet", std::round(s.choices.chosen * 10000) / 10000}, {"bestNet", std::round(s.choices.best * 10000) / 10000},
                          {"actualNet", s.choices.actual}};
    }
    out["luck"] = LuckJson(luck);
    out["mix"] = mix;
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] the chart

constexpr double GraphLeft = 80, GraphRight = 730, GraphTop = 334, GraphBottom = 500;

// A row's label on the chart, in the language of the run.
std::string ChartLabel(const TotalsRow& row) {
    if (row.group == "type") return Tr(MachineTypeOf(row.number).screenName);
    if (row.group == "setting") return Formatted(TrIn("chart", "設定%d"), row.number);
    if (row.group == "day") return row.name;
    // What is left is the row "all", which has no number to show.
    return TrIn("chart", "全体");
}

// Draws with Cell's shortened figures but places them by pixels, since the chart's letters are not
// all of one width.
void DrawTotalsTable(Canvas& c, const std::vector<TotalsRow>& rows) {
    // Right edges of the columns after the label, as in the terminal table.
    constexpr double rights[] = {150, 215, 280, 345, 425, 505, 605, 685};
    // The last heading goes through Formatted only to turn its doubled percent sign into a single
    // one.
    const std::string headings[] = {TrIn("chart", "台数"),     TrIn("chart", "ゲーム数"),  "BIG", "REG",
                                    TrIn("chart", "投資(千円)"), TrIn("chart", "回収(千円)"),
                                    TrIn("chart", "収支(円)"),   Formatted(TrIn("chart", "機械割%%"))};
    double y = 70;
    SetColour(c, Ink);
    for (size_t i = 0; i < std::size(rights); ++i) PutText(c, rights[i], y, headings[i], 12, Align::Right);
    for (const TotalsRow& row : rows) {
        // With the 11 rows of all, types and settings, the last one stands at 70 + 11 * 18 = 268
        // and the note under it at 288. Each day kind adds another 18, toward the graph's caption
        // at 322.
        y += 18;
        const BalanceTotals& t = *row.totals;
        // The first row of each of these groups gets a line above it. They are known by name, so a
        // renamed row in RowsOf would lose its line. The ink is set again for the text that
        // follows.
        if (row.name == "all" || row.name == MachineTypeName(Center) || row.name == "1") {
            SetColour(c, Grid);
            StrokeLine(c, 20, y - 13, rights[std::size(rights) - 1], y - 13, 1);
            SetColour(c, Ink);
        }
        PutText(c, 20, y, ChartLabel(row), 12);
        const std::string cells[] = {std::to_string(t.machines),
                                     std::to_string(t.games),
                                     OneIn(t.games, t.big),
                                     OneIn(t.games, t.reg),
                                     std::to_string(t.moneyIn),
                                     std::to_string(t.moneyOut),
                                     std::to_string(ResultYen(t)),
                                     t.coinsIn > 0 ? Percent(t) : "-"};
        // About 7 pixels a character: a figure wider than its column saturates.
        for (size_t i = 0; i < std::size(rights); ++i) {
            // A column reaches from the right edge of the one before it; the first begins at 90,
            // leaving the space from 20 to the labels. So the first has 60 pixels, which at 7 a
            // character is a width of 8.
            const double room = rights[i] - (i == 0 ? 90 : rights[i - 1]);
            const std::string cell = Cell(cells[i], static_cast<size_t>(room / 7));
            // Cell's leading blanks are cut off again, because PutText aligns the text by its
            // right edge.
            PutText(c, rights[i], y, cell.substr(cell.find_first_not_of(' ')), 12, Align::Right);
        }
    }
    PutText(c, 20, y + 20, TrIn("chart", "機械割＝払い出し÷投入の枚数、投資と回収は千円単位"), 11);
}

// `tables` may be null: the graph then has no dashed line of expected funds and no key, and the
// scale fits the actual funds alone.
void DrawFundsGraph(Canvas& c, const std::vector<BookRow>& rows, const TypeTables* tables) {
    // The same limit as in BookChartScale, so that point i of the expected funds and point i of
    // the actual ones are the same machine.
    const size_t shownRows = std::min<size_t>(rows.size(), BookChartMachines);
    const std::vector<int64_t> expected =
        tables ? ExpectedFundsAfter(std::span(rows).last(shownRows), *tables) : std::vector<int64_t>{};
    // The expected funds go into the scale too; without them the dashed line could leave the
    // frame.
    const FundsScale scale = BookChartScale(rows, tables ? &expected : nullptr);
    const int64_t step = NiceStep(scale.high - scale.low, 6);
    SetColour(c, Ink);
    PutText(c, GraphLeft, GraphTop - 12, Formatted(TrIn("chart", "台ごとの資金(千円)、最近の%d台"), scale.shown), 13);
    DrawValueAxis(c, GraphLeft, GraphRight, scale.low, scale.high, step,
                  [&](double v) { return BookChartPoint(scale, 0, v).y; });
    // The machines by their number in the book.
    const int64_t first = static_cast<int64_t>(rows.size()) - scale.shown + 1;
    // The axis spans the gaps between machines, one fewer than the machines. The lower limit of 1
    // keeps NiceStep from getting 0 or less when there is one machine or none.
    DrawCountAxis(c, GraphBottom, scale.shown - 1, NiceStep(std::max(scale.shown - 1, 1), 10), first,
                  [&](double i) { return BookChartPoint(scale, i, 0).x; });
    PutText(c, (GraphLeft + GraphRight) / 2, GraphBottom + 38, TrIn("chart", "台(収支表の順)"), 13, Align::Centre);
    PutUpwardText(c, 22, (GraphTop + GraphBottom) / 2, TrIn("chart", "資金(千円)"), 13);
    cairo_set_line_width(c.cr, 1);
    cairo_rectangle(c.cr, GraphLeft, GraphTop, GraphRight - GraphLeft, GraphBottom - GraphTop);
    cairo_stroke(c.cr);

    // The zero line over the frame and the grid, the funds over it.
    SetColour(c, ZeroLine);
    // Zero lies within the scale in every case, because BookChartScale starts both ends at 0 and
    // only widens them.
    const double yZero = BookChartPoint(scale, 0, 0).y;
    StrokeLine(c, GraphLeft, yZero, GraphRight, yZero, 1.5);
    // An empty book still gets its axes, frame and zero line, with a note in the middle instead of
    // a curve.
    if (scale.shown == 0) {
        SetColour(c, Ink);
        PutText(c, (GraphLeft + GraphRight) / 2, (GraphTop + GraphBottom) / 2 - 10, TrIn("chart", "台はまだありません"), 13,
                Align::Centre);
        return;
    }
    const std::span<const BookRow> shown = std::span(rows).last(static_cast<size_t>(scale.shown));
    // The funds had every machine paid its expectation: dashed, under the actual ones.
    if (tables) {
        SetColour(c, FanColour(0));
        const double dash[] = {6, 4};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_set_line_width(c.cr, 1.5);
        for (size_t i = 0; i < expected.size(); ++i) {
            const ChartPoint p = BookChartPoint(scale, static_cast<double>(i), static_cast<double>(expected[i]));
            if (i == 0) {
                cairo_move_to(c.cr, p.x, p.y);
            } else {
                cairo_line_to(c.cr, p.x, p.y);
            }
        }
        cairo_stroke(c.cr);
        // Cairo keeps the dash pattern until told otherwise; a count of 0 ends it, so that the
        // funds line below comes out solid.
        cairo_set_dash(c.cr, dash, 0, 0);
        // The key, above the graph on the right.
        StrokeLine(c, GraphRight - 250, GraphTop - 16, GraphRight - 225, GraphTop - 16, 1.5);
        SetColour(c, Ink);
        PutText(c, GraphRight - 220, GraphTop - 12, TrIn("chart", "期待どおりの資金"), 11);
        SetColour(c, FanColour(6));
        StrokeLine(c, GraphRight - 110, GraphTop - 16, GraphRight - 85, GraphTop - 16, 2);
        SetColour(c, Ink);
        PutText(c, GraphRight - 80, GraphTop - 12, TrIn("chart", "実際の資金"), 11);
    }
    SetColour(c, FanColour(6));
    cairo_set_line_width(c.cr, 2);
    // Round corners keep sharp turns in the funds from growing long spikes.
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    for (size_t i = 0; i < shown.size(); ++i) {
        const ChartPoint p = BookChartPoint(scale, static_cast<double>(i), shown[i].fundsAfter);
        if (i == 0) {
            cairo_move_to(c.cr, p.x, p.y);
        } else {
            cairo_line_to(c.cr, p.x, p.y);
        }
    }
    cairo_stroke(c.cr);
    // Each machine a dot where they are few enough to tell apart.
    if (shown.size() <= 50) {
        // A single machine gives the path above only a starting point and no line, so its dot is
        // all that shows it.
        for (size_t i = 0; i < shown.size(); ++i) {
            const ChartPoint p = BookChartPoint(scale, static_cast<double>(i), shown[i].fundsAfter);
            // A full circle of radius 3. The stroke above and each fill clear the path, so no line
            // joins one dot to the next.
            cairo_arc(c.cr, p.x, p.y, 3, 0, 6.283185307179586);
            cairo_fill(c.cr);
        }
    }
}

// [SECTION] the command

int RunBook(const StatsRun& run, const BookOptions& options) {
    // An unusable chart path ends the run before the book is read or anything is printed, so a
    // wrong argument leaves no half answer.
    if (!options.chart.empty() && !ChartPathUsable(options.chart)) return BadArguments;
    if (!options.chart.empty()) TellCatalogProblem(run);
    if (!OpenDataFolder(run)) return BadArguments;
    const std::string path = DataPath(BookName);
    BookRead read = ReadBookFile(path);
    TellBookRead("zelvane-stats", path, read);
    // A missing book is no error: the run goes on with no rows, prints empty totals and returns 0.
    if (read.state == BookState::Missing) std::fprintf(stderr, "zelvane-stats: no balance book at %s yet\n", path.c_str());
    // A book in the way of reading (a folder, a device, a failed read) is
    // no answer; counting nothing from it would read like an empty book.
    if (read.state != BookState::Read && read.state != BookState::Missing) return NoAnswer;
    std::vector<BookRow> rows = std::move(read.rows);
    if (!options.since.empty()) {
        // ISO dates and times sort as text.
        const size_t before = rows.size();
        // Only the first 10 characters, the day, are compared, so machines played on the chosen
        // day itself stay. Everything below, the chart included, works on the rows left here.
        std::erase_if(rows, [&](const BookRow& row) { return row.time.substr(0, 10) < options.since; });
        if (rows.empty() && before > 0) {
            std::string last;
            for (const BookRow& row : read.rows) last = std::max(last, row.time.substr(0, 10));
            std::fprintf(stderr, "zelvane-stats: none of the book's %s was played on or after %s (the last on %s)\n",
                         Counted(static_cast<int64_t>(before), "machine", "machines").c_str(), options.since.c_str(),
                         last.c_str());
        }
    }
    const BalanceSummary summary = SummarizeBook(rows);
    // Holds pointers into `summary`, which therefore has to stay alive and unchanged until the
    // last print.
    const std::vector<TotalsRow> table = RowsOf(summary);
    // Edited rows that no type or setting row can take are named, once.
    if (summary.leftOut > 0) {
        std::string named;
        for (const BookRow& row : rows) {
            if (HasItsRows(row)) continue;
            named += (named.empty() ? "" : ", ") + row.time + " (type " + std::to_string(row.machineType) + ", setting " +
                     std::to_string(row.setting) + ")";
        }
        // Goes to stderr, like the other messages here, so that CSV or JSON on the standard output
        // stays readable by programs.
        std::fprintf(stderr, "%s: %s of no known type or setting left out of the totals: %s\n", path.c_str(),
                     Counted(summary.leftOut, "machine", "machines").c_str(), named.c_str());
    }
    const BookTypes types = ReadBookTypes(rows);
    const TypeTables& tables = types.tables;
    const LuckSummary luck = SummarizeLuck(rows, tables);
    const auto met = MetByType(rows);
    // The texts come before the chart: if the chart can't be saved, the figures are already out
    // and only the return value tells of the failure.
    if (options.json) {
        PrintJson(summary, luck, MixJson(types, met), path, options.since);
    } else if (options.csv) {
        PrintCsv(table);
    } else {
        PrintTerminal(table, rows.size(), path);
        PrintChoices(summary);
        PrintLuck(luck);
        // Without rows there is no mix to test, and the line explaining p would stand alone.
        if (!rows.empty()) PrintMix(types, met);
    }
    if (!options.chart.empty()) {
        const int machines = static_cast<int>(rows.size());
        const std::string title = options.since.empty()
                                      ? Formatted(TrIn("chart", "収支表：%d台"), machines)
                                      : Formatted(TrIn("chart", "収支表：%d台(%s以降)"), machines, options.since.c_str());
        if (!SaveBookChart(rows, title, options.chart, &tables)) return NoAnswer;
    }
    return 0;
}

}  // namespace

// Finds the range of funds for the graph over the last machines, at most BookChartMachines of
// them. The funds of earlier rows have no influence on it.
FundsScale BookChartScale(const std::vector<BookRow>& rows, const std::vector<int64_t>* expected) {
    // Both ends start at 0, which keeps the zero line on the graph even when all funds are far
    // above or below it.
    FundsScale scale{0, 0, static_cast<int>(std::min<size_t>(rows.size(), BookChartMachines))};
    for (size_t i = rows.size() - static_cast<size_t>(scale.shown); i < rows.size(); ++i) {
        scale.low = std::min<int64_t>(scale.low, rows[i].fundsAfter);
        scale.high = std::max<int64_t>(scale.high, rows[i].fundsAfter);
    }
    if (expected) {
        for (int64_t funds : *expected) {
            scale.low = std::min(scale.low, funds);
            scale.high = std::max(scale.high, funds);
        }
    }
    // Funds that barely move, or no machines at all, still get a range of 10. BookChartPoint
    // divides by this range, so it must never be 0.
    if (scale.high - scale.low < 10) scale.high = scale.low + 10;
    // The step is taken from the raw range before either end moves, then both ends go outward to a
    // multiple of it. Were the step 20, a range of -30 to 75 would become -40 to 80.
    const int64_t step = NiceStep(scale.high - scale.low, 6);
    scale.low = FloorTo(scale.low, step);
    scale.high = CeilTo(scale.high, step);
    return scale;
}

// `machine` counts from 0 among the machines shown, not in the book. With 11 shown, machine 5
// stands at 80 + 5 * 650 / 10 = 405.
ChartPoint BookChartPoint(const FundsScale& scale, double machine, double funds) {
    // One machine alone stands in the middle.
    const double x = scale.shown > 1 ? GraphLeft + machine * (GraphRight - GraphLeft) / (scale.shown - 1)
                                     : (GraphLeft + GraphRight) / 2;
    // Pixels grow downward, so the height is taken off the bottom edge. On a scale of -40 to 80,
    // funds of 20 are 60 of 120 up: 500 - 60 * 166 / 120 = 417.
    const double y = GraphBottom - (funds - static_cast<double>(scale.low)) * (GraphBottom - GraphTop) /
                                       static_cast<double>(scale.high - scale.low);
    return {x, y};
}

// False when the canvas can't be opened or can't be closed properly. The totals are worked out
// here from the same rows as the graph, so table and curve cover the same machines, though the
// graph shows only the last of them.
bool SaveBookChart(const std::vector<BookRow>& rows, const std::string& title, const std::string& path,
                   const TypeTables* tables) {
    Canvas canvas;
    if (!OpenCanvas(canvas, path, BookChartWidth, BookChartHeight)) return false;
    SetColour(canvas, Ink);
    PutText(canvas, 20, 30, title, 16);
    // The rows point into a summary that is a temporary here. It lives until the end of this whole
    // statement, so the call has to stay in one piece: rows kept in a variable would point to
    // nothing.
    DrawTotalsTable(canvas, RowsOf(SummarizeBook(rows)));
    DrawFundsGraph(canvas, rows, tables);
    return CloseCanvas(canvas);
}

namespace {

const CLI::Validator IsoDate(
    [](std::string& text) {
        // Built once, at the first check. The fixed width with leading zeros is what lets RunBook
        // compare days as text. Month and day are checked for their ranges only, not for the
        // length of the month.
        static const std::regex date("[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])");
        // An empty text tells the parser that the value is accepted; any other text is the error
        // it reports.
        return std::regex_match(text, date) ? std::string() : "Value " + text + " is not a date YYYY-MM-DD";
    },
    "");

}  // namespace

void AddBookCommand(CLI::App& app, StatsRun& run) {
    // Shared ownership, because the parser fills the options and the command reads them long after
    // this function has returned.
    auto options = std::make_shared<BookOptions>();
    CLI::App* book = app.add_subcommand(
        "book", "The balance book (book.csv): totals for all machines, per machine type and per setting");
    CLI::Option* csv = book->add_flag("--csv", options->csv, "CSV instead of a table");
    // The parser itself rejects the two flags together, so RunBook needs no check of its own.
    book->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    book->add_option("--chart", options->chart,
                     "Draw the totals and the funds after each of the last 200 machines into FILE, a .png or .svg")
        ->type_name("FILE");
    book->add_option("--since", options->since, "Only machines played on or after this day")
        ->type_name("YYYY-MM-DD")
        ->check(IsoDate);
    // Parsing only stores the command in `run`; whoever holds `run` starts it later. The options
    // are captured by value to keep them alive, but `run` by reference, so it must outlive both
    // the parser and the stored command.
    book->callback([&run, options] { run.command = [&run, options] { return RunBook(run, *options); }; });
}
