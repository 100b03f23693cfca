// zelvane-stats odds: what each setting and the hall's mix pay back, from the
// machine files of the data folder: a terminal table, CSV or JSON.
//
// [SECTION] figures of one column (a setting or the mix)
// [SECTION] terminal
// [SECTION] CSV
// [SECTION] JSON
// [SECTION] the command
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/outcomes.h"
#include "stats/stats.h"

namespace {

// [SECTION] figures of one column (a setting or the mix)

constexpr int Columns = SettingCount + 1;  // settings 1..6, then the mix

// A column is one setting or the mix, with its figures counted once, so the terminal, CSV and JSON
// writers work from the same numbers.
struct Column {
    std::string name;  // "setting 1" .. "mix"
    int share = 0;     // of the installation's 100 draws; 100 for the mix
    OddsFigures figures;
    // Borrowed from the TypeData given to ColumnsOf, which must outlive the column; FileWeight
    // reads the file's weights through it.
    const MachineTable* table = nullptr;
    // An index from 0, one less than the number shown. Code that treats the mix differently tests
    // for a negative value here, not for the name.
    int setting = -1;  // -1 for the mix
};

// Puts the settings first, in order, and the mix last. The terminal prints its columns in this
// order without looking at them again, and TypeJson sorts them by the sign of `setting`.
std::vector<Column> ColumnsOf(const TypeData& data) {
    std::vector<Column> columns;
    const SettingCounts shares = CountSettings(data.odds);
    for (int s = 0; s < SettingCount; ++s) {
        columns.push_back(
            {"setting " + std::to_string(s + 1), shares[s], SettingFigures(data.table, s), &data.table, s});
    }
    // The mix's share is the whole SettingRange, and -1 keeps FileWeight from using it as an index
    // into a weight array.
    columns.push_back({"mix", SettingRange, MixFigures(data.table, data.odds), &data.table, -1});
    return columns;
}

// The outcomes and Miss, in lottery order.
const char* OutcomeName(int i) { return i == Miss ? "miss" : outcomeTable[i].name; }

// Draws per game as the weight in the file would be read: the setting's own
// weight; for the mix and for Miss, the draws it gets (per 65536).
std::optional<int64_t> FileWeight(const Column& c, int i) {
    // The mix and Miss have no weight of their own to show, so they give nullopt: an empty CSV
    // field, null in JSON, no mark in the terminal. The test for Miss must stay ahead of the
    // outcomeTable lookup below.
    if (c.setting < 0 || i == Miss) return std::nullopt;
    // The outcome's row holds a pointer to a member of MachineTable: it picks the weight array,
    // and the setting then picks the entry in it.
    return (c.table->*outcomeTable[i].weights)[c.setting];
}

// The cast comes before the division, or whole-number division would give 0 for anything short of
// certain. 16384 draws of 65536 give 0.25.
double PerGame(const Column& c, int64_t draws) { return static_cast<double>(draws) / c.figures.draws; }
// One game in x; nullopt when it never comes.
std::optional<double> OneIn(const Column& c, int64_t draws) {
    // Keeps zero out of the divisor below. 256 draws of 65536 give 256.0, one game in 256; 0 draws
    // give nullopt, which the terminal prints as "never".
    if (draws <= 0) return std::nullopt;
    return static_cast<double>(c.figures.draws) / draws;
}

// A row that adds up several outcomes; BonusDraws does the adding for the given kind.
struct Group {
    const char* name;  // "BIG", "REG", "bonus"
    int kind;
};
// The CSV header and the CSV rows both walk this array, so a group added here gets its heading and
// its value in the same place.
constexpr Group groups[] = {{"BIG", 1}, {"REG", 2}, {"bonus", 0}};

// The format must hold exactly one conversion, for a double. Text past 63 characters is cut off by
// snprintf rather than written beyond the buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Works on whole hundredths, so no rounding of a double creeps in. The sign is written apart
// because -5 / 100 is 0 in whole numbers and would lose it: -5 becomes "-0.05", 9712 becomes
// "97.12".
std::string PercentText(Fraction f) {
    const int64_t h = PercentHundredths(f);
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", h < 0 ? "-" : "", static_cast<long long>((h < 0 ? -h : h) / 100),
                  static_cast<long long>((h < 0 ? -h : h) % 100));
    return text;
}

std::string FractionText(Fraction f) { return std::to_string(f.numerator) + "/" + std::to_string(f.denominator); }

// [SECTION] terminal

void PrintRow(const std::string& label, const std::vector<std::string>& cells) {
    // Labels take 19 columns and cells 11, the widths that the payout table in PrintTerminal
    // begins with too.
    std::printf("%-19s", label.c_str());
    for (const std::string& cell : cells) std::printf("%11s", cell.c_str());
    std::printf("\n");
}

// Prints four blocks. The first three have a column for each setting and the mix; the last is
// turned round, with a row for each, because its figures differ in width and unit.
void PrintTerminal(const TypeData& data) {
    const std::vector<Column> columns = ColumnsOf(data);
    std::printf("%s (type %d): %s, %s\n\n", MachineTypeName(data.type), data.type, data.tablePath.c_str(),
                data.oddsPath.c_str());
    std::vector<std::string> header;
    for (const Column& c : columns) header.push_back(c.name);

    // Draws out of 65536; a mark where the lottery's walk gives other than
    // the weight written in the file (negative, or past what is left).
    bool marked = false;
    PrintRow("draws of 65536", header);
    for (int i = 0; i <= OutcomeCount; ++i) {
        std::vector<std::string> cells;
        for (const Column& c : columns) {
            const int64_t draws = c.figures.counts[i];
            if (c.setting < 0) {
                // The mix's counts run over all SettingRange draws of a setting, so dividing by
                // that brings them to the scale of the other columns: with 100 draws, a count of
                // 25650 shows as 256.50.
                cells.push_back(Format("%.2f", static_cast<double>(draws) / SettingRange));
                continue;
            }
            const std::optional<int64_t> weight = FileWeight(c, i);
            // Without a weight there is nothing to compare, so Miss is left unmarked. A weight of
            // -5 that gets 0 draws prints as "0*".
            const bool differs = weight && *weight != draws;
            marked = marked || differs;
            cells.push_back(std::to_string(draws) + (differs ? "*" : ""));
        }
        PrintRow(OutcomeName(i), cells);
    }
    // The legend waits until the whole block is out, since a mark can turn up in any row.
    if (marked) std::printf("  * not the weight in the file: the lottery's running sums give this many draws\n");

    std::printf("\n");
    PrintRow("probability %", header);
    for (int i = 0; i <= OutcomeCount; ++i) {
        std::vector<std::string> cells;
        for (const Column& c : columns) cells.push_back(Format("%.4f", 100 * PerGame(c, c.figures.counts[i])));
        PrintRow(OutcomeName(i), cells);
    }

    std::printf("\n");
    PrintRow("one game in", header);
    // Takes a function from column to draws, so that single outcomes and the groups go through the
    // same row code.
    auto oneInRow = [&](const char* label, auto drawsOf) {
        std::vector<std::string> cells;
        for (const Column& c : columns) {
            const std::optional<double> x = OneIn(c, drawsOf(c));
            // A missing value becomes a word here, while the CSV leaves the field empty and JSON
            // writes null.
            cells.push_back(x ? Format("%.2f", *x) : "never");
        }
        PrintRow(label, cells);
    };
    for (int i = 0; i <= OutcomeCount; ++i)
        oneInRow(OutcomeName(i), [i](const Column& c) { return c.figures.counts[i]; });
    for (const Group& g : groups) oneInRow(g.name, [&g](const Column& c) { return BonusDraws(c.figures, g.kind); });

    // The widths here must match those of the row format in the loop below, or the headings drift
    // off their figures.
    std::printf("\n%-19s%11s%11s%11s%21s%16s\n", "", "share %", "coins/game", "payout %", "payout exactly",
                "net coins/day");
    for (const Column& c : columns) {
        // The payout appears twice, rounded to hundredths of a percent and as the exact fraction,
        // so that two close settings can still be told apart.
        std::printf("%-19s%11d%11s%11s%21s%16s\n", c.name.c_str(), c.share,
                    Format("%.4f", ToDouble(CoinsPerGame(c.figures, data.type))).c_str(),
                    PercentText(PayoutRate(c.figures, data.type)).c_str(),
                    FractionText(PayoutRate(c.figures, data.type)).c_str(),
                    Format("%.1f", ToDouble(NetCoins(c.figures, data.type))).c_str());
    }
    std::printf("  payout = coins out per coin in; a day is %d games\n", DayGames);
}

// [SECTION] CSV

void PrintCsvHeader() {
    // The order of names here must follow the order of values in PrintCsv: four leading columns,
    // four for each outcome and Miss, one for each group, then five closing ones.
    std::printf("type,name,setting,share_percent");
    for (int i = 0; i <= OutcomeCount; ++i) {
        const std::string key = KeyName(OutcomeName(i));
        std::printf(",%s_weight,%s_draws,%s_probability,%s_one_in", key.c_str(), key.c_str(), key.c_str(), key.c_str());
    }
    for (const Group& g : groups) std::printf(",%s_one_in", KeyName(g.name).c_str());
    std::printf(",coins_per_game,payout_numerator,payout_denominator,payout_percent,net_coins_per_day\n");
}

// Writes rows without a header, so that RunOdds can put several types under a single one.
void PrintCsv(const TypeData& data) {
    for (const Column& c : ColumnsOf(data)) {
        // The text made by to_string lives until the end of the whole printf statement, so its
        // c_str() is still valid when printed. Storing that pointer for later would leave it
        // dangling.
        std::printf("%d,%s,%s,%d", data.type, MachineTypeName(data.type),
                    c.setting < 0 ? "mix" : std::to_string(c.setting + 1).c_str(), c.share);
        for (int i = 0; i <= OutcomeCount; ++i) {
            const std::optional<int64_t> weight = FileWeight(c, i);
            const std::optional<double> x = OneIn(c, c.figures.counts[i]);
            // The commas are written even when weight or one_in is empty, which keeps later fields
            // under their headings. The mix's draws are scaled to a single setting's, with two
            // decimals, as in the terminal.
            std::printf(",%s,%s,%.10g,%s", weight ? std::to_string(*weight).c_str() : "",
                        c.setting < 0 ? Format("%.2f", static_cast<double>(c.figures.counts[i]) / SettingRange).c_str()
                                      : std::to_string(c.figures.counts[i]).c_str(),
                        PerGame(c, c.figures.counts[i]), x ? Format("%.6f", *x).c_str() : "");
        }
        for (const Group& g : groups) {
            const std::optional<double> x = OneIn(c, BonusDraws(c.figures, g.kind));
            std::printf(",%s", x ? Format("%.6f", *x).c_str() : "");
        }
        // Numerator and denominator go out as whole numbers, so a reader can work with the exact
        // rate instead of the rounded percent.
        const Fraction rate = PayoutRate(c.figures, data.type);
        std::printf(",%.10g,%lld,%lld,%s,%.4f\n", ToDouble(CoinsPerGame(c.figures, data.type)),
                    static_cast<long long>(rate.numerator), static_cast<long long>(rate.denominator),
                    PercentText(rate).c_str(), ToDouble(NetCoins(c.figures, data.type)));
    }
}

// [SECTION] JSON

nlohmann::ordered_json ColumnJson(const TypeData& data, const Column& c) {
    nlohmann::ordered_json column;
    // Both branches are wrapped as JSON values because the conditional needs one common type; the
    // result is the text "mix" or a number from 1.
    column["setting"] = c.setting < 0 ? nlohmann::ordered_json("mix") : nlohmann::ordered_json(c.setting + 1);
    column["sharePercent"] = c.share;
    // The total that the counts below are out of. Unlike the terminal and the CSV, the mix's
    // counts stay unscaled here, so a count divided by this total gives its probability in each
    // column.
    column["draws"] = c.figures.draws;
    auto chance = [&](int64_t draws) {
        const std::optional<double> x = OneIn(c, draws);
        return nlohmann::ordered_json{{"draws", draws},
                                      {"probability", PerGame(c, draws)},
                                      {"oneIn", x ? nlohmann::ordered_json(*x) : nlohmann::ordered_json(nullptr)}};
    };
    nlohmann::ordered_json outcomes = nlohmann::ordered_json::array();
    for (int i = 0; i <= OutcomeCount; ++i) {
        // An ordered_json keeps the order of insertion, so name and weight follow the three chance
        // fields in the output.
        nlohmann::ordered_json outcome = chance(c.figures.counts[i]);
        outcome["name"] = OutcomeName(i);
        const std::optional<int64_t> weight = FileWeight(c, i);
        outcome["weight"] = weight ? nlohmann::ordered_json(*weight) : nlohmann::ordered_json(nullptr);
        outcomes.push_back(outcome);
    }
    column["outcomes"] = outcomes;
    for (const Group& g : groups) column[JsonKeyName(g.name)] = chance(BonusDraws(c.figures, g.kind));
    const Fraction rate = PayoutRate(c.figures, data.type);
    column["coinsPerGame"] = ToDouble(CoinsPerGame(c.figures, data.type));
    // "value" is the rate as a double; "percent" is first rounded to hundredths, so it agrees with
    // the percent in the terminal and CSV.
    column["payoutRate"] = {{"numerator", rate.numerator},
                            {"denominator", rate.denominator},
                            {"value", ToDouble(rate)},
                            {"percent", PercentHundredths(rate) / 100.0}};
    column["netCoinsPerDay"] = ToDouble(NetCoins(c.figures, data.type));
    return column;
}

// The mix gets a key of its own instead of a place in the settings array, so a script can index
// that array by setting number less one.
nlohmann::ordered_json TypeJson(const TypeData& data) {
    nlohmann::ordered_json type{{"type", data.type},
                                {"name", MachineTypeName(data.type)},
                                {"machineTable", data.tablePath},
                                {"settingOdds", data.oddsPath},
                                {"gamesPerDay", DayGames}};
    nlohmann::ordered_json settings = nlohmann::ordered_json::array();
    for (const Column& c : ColumnsOf(data)) {
        if (c.setting < 0) {
            type["mix"] = ColumnJson(data, c);
        } else {
            settings.push_back(ColumnJson(data, c));
        }
    }
    // Stored after the loop because the array is copied in; "mix" therefore comes before
    // "settings" in the output.
    type["settings"] = settings;
    return type;
}

// [SECTION] the command

struct OddsOptions {
    int type = 0;  // 0: all four
    bool csv = false;
    bool json = false;
};

int RunOdds(const StatsRun& run, const OddsOptions& options) {
    // The folder must be open before ReadTypeData is called, so a failure here ends the command
    // with nothing on stdout.
    if (!OpenDataFolder(run)) return BadArguments;
    std::vector<TypeData> types;
    // Reads the chosen types before anything is printed. The loop counts on the type numbers
    // running without a gap from Center to Classic.
    for (int type = Center; type <= Classic; ++type) {
        if (options.type == 0 || options.type == type) types.push_back(ReadTypeData(type));
    }
    if (options.json) {
        // "types" is an array even when one type was asked for, so scripts see the same shape
        // either way.
        nlohmann::ordered_json all{{"types", nlohmann::ordered_json::array()}};
        for (const TypeData& data : types) all["types"].push_back(TypeJson(data));
        std::printf("%s\n", all.dump(2).c_str());
    } else if (options.csv) {
        PrintCsvHeader();
        for (const TypeData& data : types) PrintCsv(data);
    } else {
        for (size_t i = 0; i < types.size(); ++i) {
            if (i > 0) std::printf("\n\n");
            PrintTerminal(types[i]);
        }
    }
    return 0;
}

}  // namespace

// Parsing writes straight into the shared options, and both lambdas hold a copy of the pointer,
// which keeps them alive after this function returns. `run` is held by reference and must outlive
// the parser.
void AddOddsCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<OddsOptions>();
    CLI::App* odds = app.add_subcommand("odds",
                                        "Odds, payout rate and expected net coins of each setting and of the "
                                        "hall's mix, from the machine files of the data folder");
    RangedOption(*odds, "--type", options->type, Center, Classic,
                 MachineTypeHelp("; all four when left out"));
    CLI::Option* csv = odds->add_flag("--csv", options->csv, "Comma-separated values, one row per setting and mix");
    // The exclusion works both ways in CLI11, so RunOdds never gets both flags from the command
    // line and the order of its tests does not matter.
    odds->add_flag("--json", options->json, "JSON for scripts")->excludes(csv);
    // The callback merely stores the work. RunStats calls it once parsing is done and the language
    // is set.
    odds->callback([&run, options] { run.command = [&run, options] { return RunOdds(run, *options); }; });
}
