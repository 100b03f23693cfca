// zelvane-stats estimate: which setting the machine in front of the player
// is, from the games played and the counts the machine shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <memory>

#include "core/outcomes.h"
#include "stats/stats.h"

namespace {

// The option parser writes straight into these fields, so the object has to outlive the parsing;
// AddEstimateCommand keeps it in a shared_ptr for that. A field whose option is not given keeps
// the default set here.
struct EstimateOptions {
    int type = Center;
    int64_t games = 0;
    // Parsing fills only wins and totals. RunEstimate adds the games and the unknown flags in a
    // copy of its own.
    MachineCounts counts;
    // The option of each counted outcome: a count left out stays unknown.
    std::array<CLI::Option*, OutcomeCount> countOptions{};
    // A data counter's totals: every BIG, every REG.
    CLI::Option* bigOption = nullptr;
    CLI::Option* regOption = nullptr;
    bool csv = false;
    bool json = false;
    // Play on or leave: the games more (none given with --more: the defaults).
    CLI::Option* moreOption = nullptr;
    // Holds the N as typed, before repeats and those past the closing are dealt with in PlayOnFor.
    std::vector<int64_t> more;
    int coins = 0;
    int lend = 0, exchange = 0;  // 0: the wallet's
    int64_t days = PlayOnRun{}.days;
    uint64_t seed = PlayOnRun{}.seed;
    std::string prior = "files";  // or "book": the odds updated by the machines the book met
    std::string day;              // or a kind of day: its mix in the floor file
};

// The start a kind of day gives: the floor file's mix of that kind for the
// type (the ordinary day's is the setting odds file's).
struct DayPrior {
    int kind = OrdinaryDay;
    std::array<double, SettingCount> chance{};
};
// Picks the shares of one kind of day and scales them to add up to 1, the form in which
// RunEstimate hands them to EstimateSettingFrom. The type has to be 1 or more, as the floor file's
// mixes are indexed by type - 1.
DayPrior ReadDayPrior(int kind, int type, const SettingOdds& odds) {
    DayPrior prior;
    prior.kind = kind;
    const FloorConfigRead floor = ReadFloorConfigFile(CurrentDataFolder(), nullptr);
    for (const std::string& label : floor.defaulted) {
        std::fprintf(stderr, "zelvane-stats: %s: %s takes its default\n", FloorConfigPath(CurrentDataFolder()).c_str(),
                     label.c_str());
    }
    const SettingCounts ordinary = CountSettings(odds);
    for (int s = 0; s < SettingCount; ++s) {
        // A kind that is neither event nor collection takes the ordinary shares.
        prior.chance[s] = kind == EventDay        ? floor.config.eventMix[type - 1][s]
                          : kind == CollectionDay ? floor.config.collectionMix[type - 1][s]
                                                  : ordinary[s];
    }
    double sum = 0;
    for (double c : prior.chance) sum += c;
    // Shares that add up to 200 turn a 50 into 0.25. If the sum is 0 the chances all become 0,
    // which avoids dividing by zero.
    for (double& c : prior.chance) c = sum > 0 ? c / sum : 0;
    return prior;
}


// The counted outcomes whose counts were given, or those left unknown.
std::string CountNames(const MachineCounts& counts, bool known) {
    std::string names;
    for (const OutcomeRow& row : outcomeTable) {
        // The row is skipped when its unknown flag equals the argument: known = true keeps the
        // counts that were given, known = false those left out.
        if (!IsCounted(row) || counts.unknown[row.outcome] == known) continue;
        names += (names.empty() ? "" : ", ") + std::string(row.name);
    }
    return names;
}

// Play on or leave: the machine as it stands and the figures of each number of games more.
struct PlayOnReport {
    MachineNow now;
    // Keeps the seed the user gave, the one shown in the output. The seed derived from it for the
    // simulation stays inside PlayOnFor.
    PlayOnRun run;
    // One entry for each distinct horizon, in the order asked, with N past the closing already
    // replaced by the games left.
    std::vector<PlayOnFigures> figures;
    std::vector<int64_t> cut;  // the N asked for that the closing cut short
    StopFigures stop;          // with the option to stop
    SurenessFigures sure;      // how sure the estimate can get
    int64_t futures = SurenessRun{}.futures;
};

// Percentages to four decimals in CSV and JSON, the same on every build.
double FourDecimals(double value) { return std::round(value * 10000) / 10000; }

// The figures of one horizon as JSON, keys in camelCase.
nlohmann::ordered_json PlayOnJson(const PlayOnFigures& f) {
    // PrintCsv takes its play-on columns from these keys and their order, so a key added, renamed
    // or moved here changes the CSV as well as the JSON. Chances are fractions in PlayOnFigures
    // and become percentages here.
    return {{"moreGames", f.games},
            {"expectedNetCoins", FourDecimals(f.expectedNet)},
            {"netCoinsP5", f.net5},
            {"netCoinsP95", f.net95},
            {"netCoinsAheadPercent", FourDecimals(100 * f.chanceNetAhead)},
            {"expectedMoney", FourDecimals(f.expectedMoney)},
            {"expectedMoneyError", FourDecimals(f.moneyError)},
            {"moneyP5", f.money5},
            {"moneyP95", f.money95},
            {"moneyAheadPercent", FourDecimals(100 * f.chanceMoneyAhead)},
            {"moneyAheadPercentError", FourDecimals(100 * f.chanceMoneyAheadError)}};
}

// The prior from the book: the odds file's shares and the machines of this
// type the book met, as a Dirichlet posterior.
struct BookPrior {
    std::array<double, SettingCount> chance{};
    std::array<int64_t, SettingCount> met{};
    int64_t machines = 0;
};
// False (told on stderr) when the book cannot be read.
bool ReadBookPrior(int type, const SettingOdds& odds, BookPrior& prior) {
    const std::string path = DataPath(BookName);
    const BookRead read = ReadBookFile(path);
    TellBookRead("zelvane-stats", path, read);
    // A missing book is no failure: the estimate can still start from the odds file. In any other
    // state but Read, RunEstimate ends with NoAnswer.
    if (read.state != BookState::Read && read.state != BookState::Missing) return false;
    for (const BookRow& row : read.rows) {
        // Settings are 1-based in the book and 0-based in met, so setting 1 counts in met[0]. The
        // range test keeps a row with a setting outside the table from writing past the array.
        if (row.machineType == type && row.setting >= 1 && row.setting <= SettingCount) {
            prior.met[row.setting - 1] += 1;
            prior.machines += 1;
        }
    }
    // Both arguments are indexed by setting - 1, and so is the result.
    prior.chance = MixPosterior(CountSettings(odds), prior.met);
    return true;
}

// Writes the header, then the rows, in two separate passes over the same columns: a column added
// to one must be added at the same place in the other. A null estimate leaves its cells empty so
// the columns still line up, while a null playOn drops the play-on columns altogether.
void PrintCsv(int type, const MachineCounts& counts, const SettingEstimate* estimate, const PlayOnReport* playOn,
              double payoutRate) {
    std::printf("type,name,games");
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row)) std::printf(",%s", KeyName(row.name).c_str());
    }
    std::printf(",big_total,reg_total");
    for (int s = 1; s <= SettingCount; ++s) std::printf(",setting_%d_percent", s);
    std::printf(",at_least_4_percent,at_least_5_percent,payout_rate_percent");
    // Play on: one row for each number of games more, the estimate's columns repeated.
    const std::vector<nlohmann::ordered_json> more = [&] {
        std::vector<nlohmann::ordered_json> rows;
        if (playOn)
            for (const PlayOnFigures& f : playOn->figures) rows.push_back(PlayOnJson(f));
        return rows;
    }();
    // Rows exist only if playOn is not null, so this same test also guards the uses of playOn in
    // the row loop.
    if (!more.empty()) {
        std::printf(",lendRate,exchangeRate,coins,simulatedDays,seed");
        // The first row can name the columns for the rest because PlayOnJson gives each row the
        // same keys in the same order.
        for (const auto& item : more.front().items()) std::printf(",%s", item.key().c_str());
    }
    std::printf("\n");
    // Without play-on rows there is still one row, for the estimate alone.
    const size_t rowCount = more.empty() ? 1 : more.size();
    for (size_t r = 0; r < rowCount; ++r) {
        std::printf("%d,%s,%lld", type, MachineTypeName(type), static_cast<long long>(counts.games));
        for (const OutcomeRow& row : outcomeTable) {
            if (!IsCounted(row)) continue;
            if (counts.unknown[row.outcome]) {
                std::printf(",");  // not given: unknown, not 0
            } else {
                std::printf(",%lld", static_cast<long long>(counts.wins[row.outcome]));
            }
        }
        for (int64_t total : counts.totals) {
            // RunEstimate marks a total that was not given with -1; 0 is a real count and is
            // printed.
            if (total < 0) {
                std::printf(",");
            } else {
                std::printf(",%lld", static_cast<long long>(total));
            }
        }
        for (int s = 0; s < SettingCount; ++s) {
            if (estimate) {
                std::printf(",%.4f", FourDecimals(100 * estimate->chance[s]));
            } else {
                std::printf(",");
            }
        }
        if (estimate) {
            const HighSettingChances high = HighChances(*estimate);
            std::printf(",%.4f,%.4f,%.4f", FourDecimals(100 * high.atLeast4), FourDecimals(100 * high.atLeast5),
                        FourDecimals(100 * payoutRate));
        } else {
            // Three commas for the three columns at_least_4_percent, at_least_5_percent and
            // payout_rate_percent.
            std::printf(",,,");
        }
        if (!more.empty()) {
            std::printf(",%d,%d,%d,%lld,%llu", playOn->now.lendRate, playOn->now.exchangeRate, playOn->now.coins,
                        static_cast<long long>(playOn->run.days), static_cast<unsigned long long>(playOn->run.seed));
            // The values are printed as JSON numbers, without padding: 12.5 stays 12.5 here, while
            // the estimate's columns show 12.5000.
            for (const auto& item : more[r].items()) std::printf(",%s", item.value().dump().c_str());
        }
        std::printf("\n");
    }
}

// Null pointers choose what is left out: no estimate gives null settings and no payout rate, no
// playOn gives no playOn object. At most one of prior and dayPrior is set, because --day excludes
// --prior, and so both can use the same "prior" key.
void PrintJson(int type, const MachineCounts& counts, const SettingEstimate* estimate, const PlayOnReport* playOn,
               const BookPrior* prior, const DayPrior* dayPrior, double payoutRate) {
    nlohmann::ordered_json out{{"type", type}, {"name", MachineTypeName(type)}, {"games", counts.games}};
    nlohmann::ordered_json wins;
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row)) continue;
        // null stands for a count that was not given, so a reader can tell it from a counted 0.
        wins[JsonKeyName(row.name)] = counts.unknown[row.outcome] ? nlohmann::ordered_json(nullptr)
                                                               : nlohmann::ordered_json(counts.wins[row.outcome]);
    }
    // Index 0 of totals is BIG and index 1 is REG, the same order as the CSV columns.
    wins["bigTotal"] = counts.totals[0] < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(counts.totals[0]);
    wins["regTotal"] = counts.totals[1] < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(counts.totals[1]);
    out["counts"] = wins;
    if (prior) {
        nlohmann::ordered_json from{{"from", "book"}, {"machines", prior->machines}, {"met", prior->met}};
        nlohmann::ordered_json percent = nlohmann::ordered_json::array();
        for (double c : prior->chance) percent.push_back(FourDecimals(100 * c));
        from["percent"] = percent;
        out["prior"] = from;
    }
    if (dayPrior) {
        nlohmann::ordered_json from{{"from", "day"}, {"kind", DayKindName(dayPrior->kind)}};
        nlohmann::ordered_json percent = nlohmann::ordered_json::array();
        for (double c : dayPrior->chance) percent.push_back(FourDecimals(100 * c));
        from["percent"] = percent;
        out["prior"] = from;
    }
    if (estimate) {
        nlohmann::ordered_json chances = nlohmann::ordered_json::array();
        for (int s = 0; s < SettingCount; ++s) {
            chances.push_back({{"setting", s + 1}, {"percent", FourDecimals(100 * estimate->chance[s])}});
        }
        out["settings"] = chances;
        // Percentages, as the settings' own.
        const HighSettingChances high = HighChances(*estimate);
        out["atLeast4"] = FourDecimals(100 * high.atLeast4);
        out["atLeast5"] = FourDecimals(100 * high.atLeast5);
        out["setting6"] = FourDecimals(100 * high.setting6);
        out["payoutRatePercent"] = FourDecimals(100 * payoutRate);
    } else {
        out["settings"] = nullptr;  // no setting of the table can give these counts
    }
    if (playOn) {
        nlohmann::ordered_json more{{"lendRate", playOn->now.lendRate},
                                    {"exchangeRate", playOn->now.exchangeRate},
                                    {"coins", playOn->now.coins},
                                    {"simulatedDays", playOn->run.days},
                                    {"seed", playOn->run.seed}};
        // Starting from array() makes an empty list print as [] and not as null.
        nlohmann::ordered_json horizons = nlohmann::ordered_json::array();
        for (const PlayOnFigures& f : playOn->figures) horizons.push_back(PlayOnJson(f));
        more["horizons"] = horizons;
        // The N as they were asked for, not the shorter number of games they were cut to.
        more["cutAtClosing"] = playOn->cut;
        const StopFigures& stop = playOn->stop;
        // worth, toClosing and knownSettingWorth are in net coins, not money, as the text output
        // labels them. lookAfter counts games from now.
        more["withStop"] = {{"worth", FourDecimals(stop.worth)},
                            {"lookAfter", stop.lookAfter},
                            {"goOnPercent", FourDecimals(100 * stop.chanceGoOn)},
                            {"toClosing", FourDecimals(stop.toClosing)},
                            {"knownSettingWorth", FourDecimals(stop.knownWorth)}};
        nlohmann::ordered_json sureAt = nlohmann::ordered_json::array();
        for (const SurenessAt& a : playOn->sure.at) {
            sureAt.push_back({{"moreGames", a.games},
                              {"above90Percent", FourDecimals(100 * a.above90)},
                              {"above90PercentError", FourDecimals(100 * a.above90Error)},
                              {"below10Percent", FourDecimals(100 * a.below10)},
                              {"below10PercentError", FourDecimals(100 * a.below10Error)}});
        }
        // The number of futures goes along so that a reader can judge the sampling errors. A
        // negative medianGames means the median is not reached before the closing, and becomes
        // null.
        more["sureness"] = {{"futures", playOn->futures},
                            {"horizons", sureAt},
                            {"medianGames", playOn->sure.medianGames < 0 ? nlohmann::ordered_json(nullptr)
                                                                         : nlohmann::ordered_json(playOn->sure.medianGames)},
                            {"sureByClosingPercent", FourDecimals(100 * playOn->sure.sureByClosing)}};
        out["playOn"] = more;
    }
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] play on or leave

PlayOnReport PlayOnFor(const TypeData& data, const SettingEstimate& estimate, const EstimateOptions& options,
                       const MachineCounts& counts, const HallRates& rates) {
    PlayOnReport report;
    // Filled by position, like report.run below, so these values must follow the order in which
    // the members are declared.
    report.now = {options.type, counts.games, options.coins, 0, rates.lendRate, rates.exchangeRate};
    report.run = {options.days, options.seed, 1};
    // The days of this question: its own luck, the same each time it is asked.
    PlayOnRun run = report.run;
    // Only the local copy gets the derived seed. report.run keeps the user's, so the seed shown in
    // the output is the one to give again for the same answer.
    run.seed = QuestionSeed(options.seed, counts, report.now);
    // --more alone leaves an empty value (0) behind.
    std::vector<int64_t> horizons = options.more;
    // The option accepts N from 1 up, so a 0 in the list can only be that empty value, and
    // removing it loses nothing that was asked for.
    std::erase(horizons, 0);
    if (horizons.empty()) horizons = DefaultHorizons(counts.games);
    // An N past the closing is the games left, once; the line below the table says so.
    const int64_t left = GamesToClosing(counts.games);
    std::vector<int64_t> asked;
    for (int64_t games : horizons) {
        // With 500 games left, "--more 200 1000 2000" gives figures for 200 and 500: 1000 and 2000
        // are both noted as cut, and the second 500 is skipped as a repeat. With 0 games left
        // nothing is noted as cut and one figure of 0 games remains, which PrintPlayOn takes as
        // the sign that the hall is closing.
        if (games > left && left > 0) report.cut.push_back(games);
        const int64_t played = std::min(games, left);
        if (std::find(asked.begin(), asked.end(), played) != asked.end()) continue;
        asked.push_back(played);
        report.figures.push_back(PlayOn(data.table, estimate, report.now, played, run));
    }
    // Does not depend on the horizons, nor on the coins or rates: it is given only the table, the
    // type, the estimate and the games played.
    report.stop = StopWorth(data.table, options.type, estimate, counts.games);
    // The horizons are taken from the finished figures, not from the options, because PrintPlayOn
    // later looks up the sureness of a column by its exact number of games.
    std::vector<int64_t> played;
    for (const PlayOnFigures& f : report.figures) played.push_back(f.games);
    report.sure = Sureness(data.table, estimate, counts.games, played, {report.futures, run.seed, 100});
    return report;
}

// The first character is a sign even for zero: Signed(12.34, 1) gives "+12.3" and Signed(0, 1)
// gives "+0.0". Callers printing chances or errors, which have no use for a sign, cut it off with
// substr(1); doing so with a value that can be negative would hide its sign.
std::string Signed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%+.*f", decimals, value);
    return text;
}

// Prints one column for each horizon and one line for each figure, then the stopping rule, how
// sure the estimate can get, and the horizons that were cut. The wording follows the calculation,
// so the assumptions in the text have to change along with the code behind them.
void PrintPlayOn(const PlayOnReport& report) {
    const MachineNow& now = report.now;
    std::printf("\nplay on or leave: %lld games played, the hall closes at %d\n", static_cast<long long>(now.gamesPlayed),
                DayGames);
    std::printf("  assumes the setting stays (chances as above), the rates stay (lend %d, exchange %d coins per 1000 "
                "yen) and quick mode (1000 yen more whenever fewer than 3 coins are left)\n",
                now.lendRate, now.exchangeRate);
    std::printf("  net coins exact; money against leaving now with %d coins, from %s a setting, seed %llu (± one "
                "standard error)\n",
                now.coins, Counted(report.run.days, "simulated day", "simulated days").c_str(),
                static_cast<unsigned long long>(report.run.seed));
    // Returns before the table and the later sections, whose lines would have no games to speak
    // of. The empty test comes first because front() needs an element.
    if (report.figures.empty() || report.figures.front().games == 0) {
        std::printf("  no games left before the closing\n");
        return;
    }
    // 28 spaces match the label column of the lines below: two spaces of indent plus a label 26
    // wide.
    std::printf("%-28s", "");
    for (const PlayOnFigures& f : report.figures) {
        std::printf("%16s", (std::to_string(f.games) + " more").c_str());
    }
    std::printf("\n");
    // Prints one line of the table: cell is called for each horizon in turn and must return a
    // std::string, since c_str() is taken from it. The label is best kept within 26 characters or
    // the columns move.
    auto line = [&](const char* label, auto cell) {
        std::printf("  %-26s", label);
        for (const PlayOnFigures& f : report.figures) std::printf("%16s", cell(f).c_str());
        std::printf("\n");
    };
    line("expected net coins", [](const PlayOnFigures& f) { return Signed(f.expectedNet, 1); });
    line("net coins 5 % / 95 %", [](const PlayOnFigures& f) {
        return std::to_string(f.net5) + " / " + std::to_string(f.net95);
    });
    line("net coins ahead", [](const PlayOnFigures& f) { return Signed(100 * f.chanceNetAhead, 1).substr(1) + " %"; });
    line("expected money (1000 yen)",
         [](const PlayOnFigures& f) { return Signed(f.expectedMoney, 2) + " ±" + Signed(f.moneyError, 2).substr(1); });
    line("money 5 % / 95 %", [](const PlayOnFigures& f) {
        return std::to_string(f.money5) + " / " + std::to_string(f.money95);
    });
    line("ahead in money", [](const PlayOnFigures& f) {
        return Signed(100 * f.chanceMoneyAhead, 1).substr(1) + " ±" + Signed(100 * f.chanceMoneyAheadError, 1).substr(1) +
               " %";
    });
    const StopFigures& stop = report.stop;
    std::printf("\nwith the option to stop (the best look-again rule, evaluated exactly): net coins up to the closing at "
                "%d, the setting staying, quick mode; the rates and the %d coins in hand do not change net coins\n",
                DayGames, now.coins);
    std::printf("  leave now +0.0, play to the closing %s, were the setting known %s\n", Signed(stop.toClosing, 1).c_str(),
                Signed(stop.knownWorth, 1).c_str());
    // Three outcomes. With 3000 games left, a lookAfter of 400 is a real look-again point; 3000
    // with a worth above 0 means playing straight to the closing; a lookAfter of 0, or 3000 with a
    // worth of 0, falls through to leaving now.
    if (stop.lookAfter > 0 && stop.lookAfter < stop.gamesLeft) {
        std::printf("  best: play %lld more, then play on to the closing only if the counts say the rest is worth more "
                    "than 0 (%.0f %% of the time): %s\n",
                    static_cast<long long>(stop.lookAfter), 100 * stop.chanceGoOn, Signed(stop.worth, 1).c_str());
    } else if (stop.lookAfter == stop.gamesLeft && stop.worth > 0) {
        std::printf("  best: play to the closing: %s\n", Signed(stop.worth, 1).c_str());
    } else {
        std::printf("  best: leave now\n");
    }
    const SurenessFigures& sure = report.sure;
    std::printf("\nhow sure it can get: the chance the estimate of setting 4 or better is then above 90 %% or below 10 "
                "%% (%lld sampled futures, every count seen)\n",
                static_cast<long long>(report.futures));
    line("above 90 %", [&](const PlayOnFigures& f) {
        for (const SurenessAt& a : sure.at)
            if (a.games == f.games)
                return Signed(100 * a.above90, 1).substr(1) + " ±" + Signed(100 * a.above90Error, 1).substr(1) + " %";
        // No sureness was worked out for this number of games. The explicit std::string matters:
        // both returns of the lambda must have the same type for it to be deduced.
        return std::string("-");
    });
    line("below 10 %", [&](const PlayOnFigures& f) {
        for (const SurenessAt& a : sure.at)
            if (a.games == f.games)
                return Signed(100 * a.below10, 1).substr(1) + " ±" + Signed(100 * a.below10Error, 1).substr(1) + " %";
        return std::string("-");
    });
    // Negative means no median before the closing, so no number of games is printed; the share
    // that gets there is shown either way.
    if (sure.medianGames >= 0) {
        std::printf("  median games until one or the other: %lld more (%.1f %% get there before the closing)\n",
                    static_cast<long long>(sure.medianGames), 100 * sure.sureByClosing);
    } else {
        std::printf("  median games until one or the other: not before the closing (%.1f %% get there)\n",
                    100 * sure.sureByClosing);
    }
    if (!report.cut.empty()) {
        std::string asked;
        for (int64_t games : report.cut) asked += (asked.empty() ? "" : ", ") + std::to_string(games);
        std::printf("  %s more cut to the %lld games left before the closing\n", asked.c_str(),
                    static_cast<long long>(GamesToClosing(now.gamesPlayed)));
    }
}

// Checks the counts, reads the files, works out the estimate and prints it in one of three forms.
// Returns 0 for an answer, BadArguments when the options, the data folder or the wallet's rates
// will not do, and NoAnswer when the book cannot be read or no setting fits the counts.
int RunEstimate(const StatsRun& run, const EstimateOptions& options) {
    MachineCounts counts = options.counts;
    counts.games = options.games;
    for (const OutcomeRow& row : outcomeTable) {
        // Whether the option was present decides, not its value: a count given as 0 is known to be
        // 0, one left out is unknown. IsCounted has to be tested first, as the other outcomes have
        // a null option pointer.
        if (IsCounted(row)) counts.unknown[row.outcome] = options.countOptions[row.outcome]->count() == 0;
    }
    // The value left in totals cannot tell "not given" from 0, so -1 marks the former; the
    // printing code tests for values below 0.
    if (options.bigOption->count() == 0) counts.totals[0] = -1;
    if (options.regOption->count() == 0) counts.totals[1] = -1;
    // Counts that no table can give are the arguments' fault, whatever the files hold.
    if (EstimateSetting(MachineTable{}, SettingOdds{}, counts).result == EstimateResult::BadCounts) {
        std::fprintf(stderr,
                     "zelvane-stats: the counts add up to more than the %lld games played, or a count given apart "
                     "passes its --big or --reg total\n",
                     static_cast<long long>(counts.games));
        return BadArguments;
    }
    // The check above ran on an empty table and empty odds, so only BadCounts meant anything
    // there. Whether a setting can give the counts is decided below, with the real table.
    if (!OpenDataFolder(run)) return BadArguments;
    const TypeData data = ReadTypeData(options.type);
    BookPrior bookPrior;
    const bool fromBook = options.prior == "book";
    // ReadBookPrior has already told the reason on stderr.
    if (fromBook && !ReadBookPrior(options.type, data.odds, bookPrior)) return NoAnswer;
    const bool fromDay = !options.day.empty();
    const DayPrior dayPrior = fromDay ? ReadDayPrior(DayKindOfName(options.day), options.type, data.odds) : DayPrior{};
    // One of three starts: the book's posterior, the day's mix, or the odds file when neither was
    // asked for. The counts and the table are the same in each case.
    const SettingEstimate estimate = fromBook  ? EstimateSettingFrom(data.table, bookPrior.chance, counts)
                                     : fromDay ? EstimateSettingFrom(data.table, dayPrior.chance, counts)
                                               : EstimateSetting(data.table, data.odds, counts);
    const bool possible = estimate.result != EstimateResult::NoSettingCan;
    // Playing on is worked out from the chances of the settings, so it is skipped when no setting
    // can give the counts, even if --more was given.
    const bool playOn = options.moreOption->count() > 0 && possible;
    HallRates rates;
    // The rates are looked up only for playing on, so a refused rate in the wallet does not stop a
    // plain estimate.
    if (playOn && !RatesFor(options.lend, options.exchange, rates)) return BadArguments;
    const PlayOnReport report = playOn ? PlayOnFor(data, estimate, options, counts, rates) : PlayOnReport{};
    // A fraction, multiplied by 100 where it is printed. The 0 of an impossible estimate is not
    // shown: the CSV leaves the cell empty, and the JSON and the text leave the rate out.
    const double payoutRate = possible ? ExpectedPayoutRate(data.table, options.type, estimate) : 0;
    if (options.csv || options.json) {
        if (options.csv) {
            PrintCsv(options.type, counts, possible ? &estimate : nullptr, playOn ? &report : nullptr, payoutRate);
        } else {
            PrintJson(options.type, counts, possible ? &estimate : nullptr, playOn ? &report : nullptr,
                      fromBook ? &bookPrior : nullptr, fromDay ? &dayPrior : nullptr, payoutRate);
        }
        // The output is written even when no setting fits, with empty cells or null; the status
        // tells a script that there is no answer in it.
        return possible ? 0 : NoAnswer;
    }

    std::printf("%s (type %d): %lld games", MachineTypeName(options.type), options.type, static_cast<long long>(counts.games));
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row) && !counts.unknown[row.outcome])
            std::printf(", %s %lld", row.name, static_cast<long long>(counts.wins[row.outcome]));
    }
    if (counts.totals[0] >= 0) std::printf(", BIG in all %lld", static_cast<long long>(counts.totals[0]));
    if (counts.totals[1] >= 0) std::printf(", REG in all %lld", static_cast<long long>(counts.totals[1]));
    std::printf("\n");
    // Counts left out are unknown, not zero: only the games of other kinds take them in.
    // Those a total takes in are no longer unknown: they share its class.
    MachineCounts apart = counts, inTotals = counts;
    for (const OutcomeRow& row : outcomeTable) {
        // historyKind 1 belongs to totals[0], the BIG total, and 2 to totals[1], the REG total;
        // the range test comes before the lookup so that no other kind is used as an index. An
        // outcome of kind 1 left out while --big is given is therefore taken in by that total.
        const bool taken = IsCounted(row) && row.historyKind >= 1 && row.historyKind <= 2 &&
                           counts.totals[row.historyKind - 1] >= 0 && counts.unknown[row.outcome];
        // Splits the unknown outcomes between the two copies: each stays unknown in just one of
        // them, so its name appears in just one of the two lines below. The copies serve only
        // these lines; the estimate has already been made from counts.
        if (taken) apart.unknown[row.outcome] = false;
        else inTotals.unknown[row.outcome] = false;
    }
    if (const std::string unknown = CountNames(apart, false); !unknown.empty()) {
        std::printf("not given, so left unknown: %s\n", unknown.c_str());
    }
    if (const std::string taken = CountNames(inTotals, false); !taken.empty()) {
        std::printf("in the totals only, as one class of each kind: %s\n", taken.c_str());
    }
    if (fromBook) {
        std::printf("prior from the book: the setting odds file's percentages as machines, plus the book's %s of "
                    "this type (a Dirichlet posterior):",
                    Counted(bookPrior.machines, "machine", "machines").c_str());
        for (int s = 0; s < SettingCount; ++s) std::printf(" %.2f", 100 * bookPrior.chance[s]);
        std::printf(" %%\n");
    }
    if (fromDay) {
        // Picks the article for the name that follows: an ordinary day, an event day, a collection
        // day.
        std::printf("prior from the floor file: the mix of %s %s day for this type:",
                    dayPrior.kind == OrdinaryDay || dayPrior.kind == EventDay ? "an" : "a", DayKindName(dayPrior.kind));
        for (int s = 0; s < SettingCount; ++s) std::printf(" %.2f", 100 * dayPrior.chance[s]);
        std::printf(" %%\n");
    }
    std::printf("\n");
    if (!possible) {
        std::printf("no setting of this machine table can give these counts\n");
        return NoAnswer;
    }
    constexpr int BarWidth = 40;
    for (int s = 0; s < SettingCount; ++s) {
        const double percent = 100 * estimate.chance[s];
        // Adding 0.5 rounds to the nearest mark: a chance of 0.27 gives 10.8 + 0.5, cut to 11
        // marks, and 0.01 gives 0.4 + 0.5, cut to none. A chance of 1 fills the 40.
        const int filled = static_cast<int>(estimate.chance[s] * BarWidth + 0.5);
        std::printf("setting %d  %6.2f %%  %s\n", s + 1, percent, std::string(filled, '#').c_str());
    }
    const HighSettingChances high = HighChances(estimate);
    // The three chances overlap: 4 or better includes 5 or 6, which includes 6, so they are not
    // meant to add up to 100.
    std::printf("\nsetting 4 or better %6.2f %%, 5 or 6 %6.2f %%, 6 %6.2f %%; payout rate to expect %.2f %%\n",
                100 * high.atLeast4, 100 * high.atLeast5, 100 * high.setting6, 100 * payoutRate);
    if (playOn) PrintPlayOn(report);
    return 0;
}

}  // namespace

// Declares the options and ties each to a field of a shared EstimateOptions. Nothing is estimated
// here: RunEstimate runs later, through run.command.
void AddEstimateCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<EstimateOptions>();
    CLI::App* estimate =
        app.add_subcommand("estimate",
                           "The chance of each setting from the games played and the machine's counts, with the type's "
                           "setting odds as the start");
    RangedOption(*estimate, "--type", options->type, Center, Classic,
                 MachineTypeHelp())
        ->required();
    estimate->add_option("--games", options->games, "Games played, at most " + std::to_string(DayGames) + " (the hall closes then)")
        ->required()
        ->type_name("N")
        ->check(CLI::Range(int64_t{0}, int64_t{DayGames}).description(""));
    // One option per outcome the machine counts, named after it.
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row)) continue;
        // The option pointer is kept because RunEstimate must ask later whether the option was
        // given; the count itself goes into wins at the same outcome index.
        options->countOptions[row.outcome] =
            estimate
                ->add_option("--" + OptionName(row), options->counts.wins[row.outcome],
                             std::string("How many ") + row.name + " (left out: unknown, which is not 0)")
                ->type_name("N")
                ->check(WholeNumber);
    }
    options->bigOption = estimate
                             ->add_option("--big", options->counts.totals[0],
                                          "Every BIG as a data counter shows it: the kinds not given apart are one "
                                          "class (left out: unknown)")
                             ->type_name("N")
                             ->check(WholeNumber);
    options->regOption = estimate
                             ->add_option("--reg", options->counts.totals[1],
                                          "Every REG as a data counter shows it: the kinds not given apart are one "
                                          "class (left out: unknown)")
                             ->type_name("N")
                             ->check(WholeNumber);
    // expected(0, 16) lets --more stand alone, which asks for the default horizons, or take up to
    // 16 values, as in "--more 500 1000".
    options->moreOption =
        estimate
            ->add_option("--more", options->more,
                         "Play on or leave: what N more games would give under the estimate (several N may follow; "
                         "alone: 1000, 2000 and up to the closing at " +
                             std::to_string(DayGames) + " games)")
            ->type_name("N")
            ->expected(0, 16)
            ->check(CLI::Range(int64_t{1}, int64_t{DayGames}).description(""));
    RangedOption(*estimate, "--coins", options->coins, 0, 1000000,
                 "With --more: coins in hand now (default 0: the next game puts in 1000 yen)");
    // lend and exchange stay 0 unless given, and RatesFor reads 0 as a request for the wallet's
    // rate.
    RangedOption(*estimate, "--lend", options->lend, RateMin, LendRateMax,
                 "With --more: coins lent per 1000 yen (default: the wallet's)");
    RangedOption(*estimate, "--exchange", options->exchange, RateMin, ExchangeRateMax,
                 "With --more: coins taken back per 1000 yen (default: the wallet's)");
    // The default in the help comes from PlayOnRun, the same source as the field's initial value.
    // The help of --seed below spells its default out, so a change of that default has to be made
    // there too.
    estimate->add_option("--days", options->days,
                         "With --more: simulated days per setting for the money (default " +
                             std::to_string(PlayOnRun{}.days) + ")")
        ->type_name("N")
        ->check(CLI::Range(int64_t{10}, int64_t{1000000}).description(""));
    estimate->add_option("--seed", options->seed, "With --more: seed of the simulated days (default 1)")
        ->type_name("N")
        ->check(WholeNumber);
    estimate
        ->add_option("--prior", options->prior,
                     "Where the chances start: files (the setting odds file, the default) or book (the file's odds "
                     "updated by the settings the balance book met on this type)")
        ->type_name("FROM")
        ->check(CLI::IsMember({"files", "book"}).description(""));
    // --prior has to be declared before this, because excludes looks it up by name. The two
    // exclude each other since both choose where the chances start.
    estimate
        ->add_option("--day", options->day,
                     "Where the chances start on the floor, the floor file's mix of a kind of hall day: ordinary, "
                     "event or collection (the ordinary day's mix is the setting odds file)")
        ->type_name("KIND")
        ->check(CLI::IsMember({"ordinary", "event", "collection"}).description(""))
        ->excludes("--prior");
    // The pointer is kept so that --json can exclude it; RunEstimate then never has to choose
    // between the two formats.
    CLI::Option* csv = estimate->add_flag("--csv", options->csv,
                                          "CSV instead of a table: a header and one row (with --more, one per N)");
    estimate->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    // Parsing only stores the work; the result of run.command is the status from RunEstimate. The
    // lambdas hold options by value, which keeps the shared object alive after this function
    // returns, but run by reference, so run must outlive the app's callbacks.
    estimate->callback([&run, options] { run.command = [&run, options] { return RunEstimate(run, *options); }; });
}
