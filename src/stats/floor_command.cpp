// zelvane-stats floor: the hall floor of the data folder as the game reads
// it (its machines, its kinds of day with their shares and setting mixes,
// the keep chance), hall days played on it without the player (each day's
// kind and every machine's setting and counter at the closing), or today's
// floor of the game as the player sees it.
//
// [SECTION] the model
// [SECTION] days
// [SECTION] today's floor
// [SECTION] the command
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "analysis/floor.h"
#include "files/files.h"
#include "stats/stats.h"

namespace {

// Upper end of the range check on --days. The CSV and JSON of RunDays are printed while the days
// are played, so a long run isn't gathered in memory here first.
constexpr int64_t MostDays = 100000;

// Holds what the command line sets. The initial values stand for options that weren't given, and
// the help text reads its default seed from a fresh FloorOptions, so changing a default here
// changes the help with it.
struct FloorOptions {
    int64_t days = 0;  // 0: the model only
    uint64_t seed = 1;
    bool csv = false;
    bool json = false;
    bool today = false;  // the floor of the game's state as the player sees it
};

// [SECTION] the model

int DaysOfKind(const FloorConfig& config, int kind) {
    // Ordinary days are what the other two kinds leave of the cycle, so the three counts add up to
    // FloorDaysInCycle. With a cycle of 30, 3 event days and 12 collection days leave 15 ordinary
    // ones, which PrintModel shows as 50.0 %. A kind that is neither of the first two gets this
    // remainder as well.
    return kind == EventDay        ? config.eventDays
           : kind == CollectionDay ? config.collectionDays
                                   : FloorDaysInCycle - config.eventDays - config.collectionDays;
}

// The first machine number of each type, 1..
int FirstNumber(const FloorModel& model, int type) {
    // A machine's number is its index plus 1. For the types 1, 1, 2, 2 a search for type 2 stops
    // at index 2 and returns 3.
    for (size_t m = 0; m < model.typeOfMachine.size(); ++m) {
        if (model.typeOfMachine[m] == type) return static_cast<int>(m) + 1;
    }
    // No machine has the number 0, so it can stand for a type the floor doesn't have.
    return 0;
}

// Together with FirstNumber this gives the range of numbers a type covers, first to first + count
// - 1. That holds as long as the machines of one type stand side by side in typeOfMachine: the
// types 1, 1, 2, 2 give type 2 the numbers 3 to 4.
int MachinesOfType(const FloorModel& model, int type) {
    int count = 0;
    // The comparison counts as 1 or 0, so the sum is the number of matches.
    for (int8_t t : model.typeOfMachine) count += t == type;
    return count;
}

// Prints the model for reading, in three parts: the machines by type, the kinds of day with a mix
// for each type, and the keep chance. The CSV and JSON forms below draw on the same helpers, so
// the figures agree between the three.
void PrintModel(const FloorModel& model) {
    const FloorConfig& config = model.config;
    std::printf("The hall floor: %s\n", Counted(static_cast<int64_t>(model.typeOfMachine.size()), "machine", "machines").c_str());
    for (int type = Center; type <= Classic; ++type) {
        const int first = FirstNumber(model, type), count = MachinesOfType(model, type);
        std::printf("  %-8s (type %d) %s, numbers %d to %d\n", MachineTypeName(type), type,
                    Counted(count, "machine", "machines").c_str(), first, first + count - 1);
    }
    std::printf("\nKinds of day, their days in %d and their setting mixes (percent of machines, settings 1 to 6):\n",
                FloorDaysInCycle);
    for (int kind = 0; kind < DayKindCount; ++kind) {
        const int days = DaysOfKind(config, kind);
        // Multiplying by 100.0 first makes the division a floating one; with whole numbers 3 days
        // in 30 would still give 10, but 4 in 30 would lose the .3 of 13.3.
        std::printf("  %-10s %2d in %d (%.1f %%)%s\n", DayKindName(kind), days, FloorDaysInCycle,
                    100.0 * days / FloorDaysInCycle, kind == OrdinaryDay ? ", the mixes of the setting odds files" : "");
        for (int type = Center; type <= Classic; ++type) {
            std::printf("    %-8s", MachineTypeName(type));
            // Types count from 1 but the mix is indexed from 0, hence type - 1. The shares come
            // out in the order of the settings, starting with setting 1.
            for (int share : model.mix[kind][type - 1]) std::printf("%5d", share);
            std::printf("\n");
        }
    }
    std::printf("\nA machine keeps yesterday's setting with a chance of %d %%; otherwise it takes one from the day's mix.\n",
                config.keepPercent);
}

// Writes one row for each pair of kind and type. Facts that belong to the type or to the whole
// floor, such as the machine count and the keep chance, are repeated on the rows so that each can
// be read alone.
void PrintModelCsv(const FloorModel& model) {
    std::printf("kind,days_in_30,type,name,machines,first_number");
    // The heading gets SettingCount setting columns while the rows below print one per entry of
    // the mix. The two have to match, or keep_percent slides out from under its heading.
    for (int s = 1; s <= SettingCount; ++s) std::printf(",setting_%d_percent", s);
    std::printf(",keep_percent\n");
    for (int kind = 0; kind < DayKindCount; ++kind) {
        for (int type = Center; type <= Classic; ++type) {
            std::printf("%s,%d,%d,%s,%d,%d", DayKindName(kind), DaysOfKind(model.config, kind), type,
                        MachineTypeName(type), MachinesOfType(model, type), FirstNumber(model, type));
            for (int share : model.mix[kind][type - 1]) std::printf(",%d", share);
            std::printf(",%d\n", model.config.keepPercent);
        }
    }
}

// Builds the whole document before printing it, which is fine for something this small. The
// ordered_json type keeps the keys in the order they are added here; plain json would sort them by
// name.
void PrintModelJson(const FloorModel& model) {
    nlohmann::ordered_json types = nlohmann::ordered_json::array();
    for (int type = Center; type <= Classic; ++type) {
        const int first = FirstNumber(model, type), count = MachinesOfType(model, type);
        types.push_back({{"type", type}, {"name", MachineTypeName(type)}, {"machines", count},
                         {"firstNumber", first}, {"lastNumber", first + count - 1}});
    }
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (int kind = 0; kind < DayKindCount; ++kind) {
        nlohmann::ordered_json mixes = nlohmann::ordered_json::array();
        for (int type = Center; type <= Classic; ++type) {
            // The mix goes in as an array, so its first entry belongs to setting 1.
            mixes.push_back({{"type", type}, {"settingPercent", model.mix[kind][type - 1]}});
        }
        kinds.push_back({{"kind", DayKindName(kind)}, {"daysIn30", DaysOfKind(model.config, kind)}, {"mixes", mixes}});
    }
    const nlohmann::ordered_json out{{"machines", model.typeOfMachine.size()},
                                     {"types", types},
                                     {"kinds", kinds},
                                     {"keepPercent", model.config.keepPercent}};
    std::printf("%s\n", out.dump(2).c_str());
}

// [SECTION] days

// Plays the days and hands each closing to `print`.
template <typename Print>
void PlayDays(const FloorModel& model, const FloorOptions& options, Print print) {
    // The state lives on the heap and is freed when the function returns. A print callback gets a
    // reference to it, so it must copy whatever it wants to keep beyond its call.
    auto floor = std::make_unique<FloorState>();
    // The floor must be set up from the model and the seed before days can be played on it.
    NewFloor(*floor, model, options.seed);
    PlayFloorDays(*floor, model, options.days, print);
}

// Plays the days in one of three layouts. In each of them the output is written from the callback,
// one closing at a time, and JSON and CSV return early so that the table's heading doesn't mix
// with them.
int RunDays(const FloorModel& model, const FloorOptions& options) {
    if (options.json) {
        // Day by day as the days are played, laid out as one document's dump would be.
        std::printf("{\n  \"seed\": %llu,\n  \"days\": [\n", static_cast<unsigned long long>(options.seed));
        // Tells the callback whether a comma is due. It is written before each day except the
        // first, because the callback isn't told which day is the last and JSON allows no comma
        // after it.
        bool first = true;
        PlayDays(model, options, [&first](const FloorState& floor) {
            nlohmann::ordered_json machines = nlohmann::ordered_json::array();
            // The loop stops at machineCount, and the same index m picks a machine's counter and
            // its setting.
            for (int m = 0; m < floor.machineCount; ++m) {
                const MachineCounter& c = floor.counters[m];
                // Settings are stored from 0 and shown from 1, so a stored 5 prints as setting 6.
                machines.push_back({{"number", c.number}, {"type", c.type}, {"setting", floor.settings[m] + 1},
                                    {"games", c.games}, {"big", c.big}, {"reg", c.reg}});
            }
            const nlohmann::ordered_json day{{"day", floor.day}, {"kind", DayKindName(floor.kind)}, {"machines", machines}};
            std::string text = "    " + day.dump(2);
            // A day is dumped as if it stood alone, so each of its later lines is moved in by four
            // spaces to sit inside the days array: a line that starts with two spaces ends up with
            // six. The search goes on from at + 1, where the new spaces begin; these hold no line
            // break, so the loop moves on to the next one and ends.
            for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) text.insert(at + 1, "    ");
            std::printf("%s%s", first ? "" : ",\n", text.c_str());
            first = false;
        });
        // Closes the array and the object opened before the first day. The document is valid JSON
        // only once this has been printed.
        std::printf("\n  ]\n}\n");
        return 0;
    }
    if (options.csv) {
        std::printf("day,kind,number,type,name,setting,games,big,reg\n");
        // One row per machine and day, with the day and its kind repeated on each row, so N days
        // of a floor with 10 machines give 10 * N rows under the heading.
        PlayDays(model, options, [](const FloorState& floor) {
            for (int m = 0; m < floor.machineCount; ++m) {
                const MachineCounter& c = floor.counters[m];
                std::printf("%lld,%s,%d,%d,%s,%d,%d,%d,%d\n", static_cast<long long>(floor.day), DayKindName(floor.kind),
                            c.number, c.type, MachineTypeName(c.type), floor.settings[m] + 1, c.games, c.big, c.reg);
            }
        });
        return 0;
    }
    std::printf("%s of the hall floor from seed %llu, without the player: each machine at the closing\n",
                Counted(options.days, "day", "days").c_str(), static_cast<unsigned long long>(options.seed));
    PlayDays(model, options, [](const FloorState& floor) {
        std::printf("\nday %lld: %s day\n", static_cast<long long>(floor.day), DayKindName(floor.kind));
        std::printf("  number  type      setting  games    BIG    REG  bonus rate\n");
        for (int m = 0; m < floor.machineCount; ++m) {
            const MachineCounter& c = floor.counters[m];
            std::printf("  %6d  %-8s  %7d  %5d  %5d  %5d", c.number, MachineTypeName(c.type), floor.settings[m] + 1,
                        c.games, c.big, c.reg);
            // A machine without a bonus has no rate, and the test also keeps the division from a
            // zero divisor. The cast keeps the fraction: 3000 games with 10 BIG and 6 REG print as
            // 1/187.5, where whole numbers would give 187.
            if (c.big + c.reg > 0) {
                std::printf("  1/%.1f\n", static_cast<double>(c.games) / (c.big + c.reg));
            } else {
                std::printf("  -\n");
            }
        }
    });
    return 0;
}

// [SECTION] today's floor

// Who plays a machine now, as anybody in the hall sees it.
const char* OccupantName(int occupant) {
    // An occupant that is neither the free seat nor the player counts as a patron, so different
    // patrons can't be told apart in the output.
    return occupant == FreeSeat ? "free" : occupant == PlayerSeat ? "player" : "patron";
}

// The floor as the game left it in floor_state.txt: the day, its kind, the
// clock and every data counter, never a setting.
int RunToday(const FloorModel& model, const FloorOptions& options) {
    // Asks for the folder that RunFloor has already opened, so this can't be called ahead of
    // OpenDataFolder.
    const std::string& folder = CurrentDataFolder();
    const FloorStateRead read = ReadFloorStateFile(folder, model);
    // Missing and Refused are both dealt with before read.floor is followed. Messages go to stderr
    // and the result is NoAnswer, which leaves stdout empty for a program that reads the CSV or
    // JSON.
    if (read.state == FloorStateState::Missing) {
        std::fprintf(stderr, "zelvane-stats: %s: no floor yet (the game makes it at the first H)\n",
                     FloorStatePath(folder).c_str());
        return NoAnswer;
    }
    if (read.state == FloorStateState::Refused) {
        std::fprintf(stderr, "zelvane-stats: %s %s: the game moves it aside and begins a new day at the next H\n",
                     FloorStatePath(folder).c_str(), read.problem);
        return NoAnswer;
    }
    // A reference into read, which therefore has to stay in scope until the output is done.
    const FloorState& floor = *read.floor;
    if (options.json) {
        nlohmann::ordered_json machines = nlohmann::ordered_json::array();
        for (int m = 0; m < floor.machineCount; ++m) {
            const MachineCounter& c = floor.counters[m];
            nlohmann::ordered_json past = nlohmann::ordered_json::array();
            // The past days run from yesterday backwards, and just the first pastDays entries are
            // used. A machine with no history gets an empty array.
            for (int d = 0; d < c.pastDays; ++d) past.push_back({{"games", c.past[d].games}, {"big", c.past[d].big}, {"reg", c.past[d].reg}});
            machines.push_back({{"number", c.number}, {"type", c.type}, {"games", c.games}, {"big", c.big}, {"reg", c.reg},
                                {"gamesSinceBonus", c.gamesSinceBonus}, {"occupant", OccupantName(c.occupant)},
                                {"daysBefore", past}});
        }
        // These are the floor's own facts, given once; the counters follow by machine. A setting
        // must not be added to either, because this output shows what a player could see in the
        // hall.
        const nlohmann::ordered_json out{{"day", floor.day}, {"kind", DayKindName(floor.kind)}, {"clock", floor.clock},
                                         {"closed", FloorClosed(floor)}, {"machines", machines}};
        std::printf("%s\n", out.dump(2).c_str());
        return 0;
    }
    if (options.csv) {
        std::printf("day,kind,clock,number,type,name,games,big,reg,games_since_bonus,occupant,yesterday_games,"
                    "yesterday_big,yesterday_reg\n");
        for (int m = 0; m < floor.machineCount; ++m) {
            const MachineCounter& c = floor.counters[m];
            // CSV rows need a fixed number of columns, so a machine without a day before gets the
            // counts of an empty DayCount. The table prints dashes in that case instead, and the
            // JSON an empty array. Earlier days than yesterday appear in the JSON alone.
            const DayCount y = c.pastDays > 0 ? c.past[0] : DayCount{};
            std::printf("%lld,%s,%d,%d,%d,%s,%d,%d,%d,%d,%s,%d,%d,%d\n", static_cast<long long>(floor.day),
                        DayKindName(floor.kind), floor.clock, c.number, c.type, MachineTypeName(c.type), c.games, c.big,
                        c.reg, c.gamesSinceBonus, OccupantName(c.occupant), y.games, y.big, y.reg);
        }
        return 0;
    }
    std::printf("hall day %lld, %s day, %d of %d games of the day%s\n", static_cast<long long>(floor.day),
                DayKindName(floor.kind), floor.clock, DayGames, FloorClosed(floor) ? ": closed" : "");
    std::printf("  number  type      games    BIG    REG  bonus rate  since bonus  played by   yesterday: games  BIG  REG\n");
    for (int m = 0; m < floor.machineCount; ++m) {
        const MachineCounter& c = floor.counters[m];
        // The rate is made as text first, so that a dash and a figure such as 1/187.5 can share
        // one right-aligned column. The dash stays when there has been no bonus.
        char rate[24] = "-";
        if (c.big + c.reg > 0) std::snprintf(rate, sizeof rate, "1/%.1f", static_cast<double>(c.games) / (c.big + c.reg));
        std::printf("  %6d  %-8s  %5d  %5d  %5d  %10s  %11d  %-9s", c.number, MachineTypeName(c.type), c.games, c.big,
                    c.reg, rate, c.gamesSinceBonus, OccupantName(c.occupant));
        if (c.pastDays > 0) {
            std::printf("  %16d %4d %4d\n", c.past[0].games, c.past[0].big, c.past[0].reg);
        } else {
            // The widths 16, 4 and 4 repeat those of the line with figures, which keeps the dashes
            // under the same headings.
            std::printf("  %16s %4s %4s\n", "-", "-", "-");
        }
    }
    std::printf("  the settings are the hall's own until the closing: the game shows them there\n");
    return 0;
}

// [SECTION] the command

int RunFloor(const StatsRun& stats, const FloorOptions& options) {
    // The folder comes first, since the reading of the model and of today's floor depends on it. A
    // failure ends the command before anything has been printed to stdout here.
    if (!OpenDataFolder(stats)) return BadArguments;
    const std::unique_ptr<FloorModel> model = ReadFloorModel();
    // Today's floor is tried first, then played days. With neither asked for, days is still 0 and
    // the model itself is printed in the chosen layout.
    if (options.today) return RunToday(*model, options);
    if (options.days > 0) return RunDays(*model, options);
    if (options.csv) {
        PrintModelCsv(*model);
    } else if (options.json) {
        PrintModelJson(*model);
    } else {
        PrintModel(*model);
    }
    return 0;
}

}  // namespace

// Sets up the options and leaves the work for later: parsing stores a function in run.command, and
// the caller runs that afterwards. The options are shared because CLI11 writes into them after
// this function has returned; the copies held by the two lambdas keep them alive. The run object
// is held by reference and must outlive both the parsing and the command.
void AddFloorCommand(CLI::App& app, StatsRun& run) {
    auto options = std::make_shared<FloorOptions>();
    CLI::App* floor = app.add_subcommand(
        "floor", "The hall floor of floor.txt: its machines, kinds of day, setting mixes and keep chance, or days played on it");
    // The range begins at 1, so 0 can't be typed and keeps its meaning of no days asked for. The
    // empty description keeps the range out of the help text.
    floor->add_option("--days", options->days,
                      "Play N hall days without the player and print each day's kind and every machine's setting and "
                      "counter at the closing")
        ->type_name("N")
        ->check(CLI::Range(int64_t{1}, MostDays).description(""));
    floor->add_option("--seed", options->seed,
                      "Seed of the days: the same seed gives the same days (default " + std::to_string(FloorOptions{}.seed) + ")")
        ->type_name("N")
        ->check(WholeNumber);
    // Looks up --days by its name, so that option must already have been added. A seed may be
    // given along with --today, but RunToday doesn't read it.
    floor->add_flag("--today", options->today,
                    "The floor the game keeps in the data folder as the player sees it: the day, its kind, the clock "
                    "and every data counter, never a setting")
        ->excludes("--days");
    // The option is kept so that --json can exclude it. CLI11 applies the exclusion both ways, so
    // the order in which the flags are tested above makes no difference.
    CLI::Option* csv = floor->add_flag("--csv", options->csv, "CSV instead of a table");
    floor->add_flag("--json", options->json, "JSON instead of a table")->excludes(csv);
    floor->callback([&run, options] { run.command = [&run, options] { return RunFloor(run, *options); }; });
}
