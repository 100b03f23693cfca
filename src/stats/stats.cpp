// The program's parser: the shared options, the commands, and the exit
// statuses (2 and one line for arguments it cannot use).
#include "stats/stats.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "text/text.h"

#ifndef ZELVANE_VERSION
#define ZELVANE_VERSION "unknown"
#endif

const CLI::Validator WholeNumber(
    [](std::string& text) {
        // Up to 18 digits: every such number fits the 64 bits it is read into.
        const bool digits =
            !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "Value " + text + " is not a whole number from 0 to 18 digits";
    },
    "");

CLI::Option* RangedOption(CLI::App& app, const std::string& name, int& value, int low, int high,
                          const std::string& help) {
    return app.add_option(name, value, help)->type_name("N")->check(CLI::Range(low, high).description(""));
}

std::string MachineTypeHelp(const char* more) {
    std::string help = "Machine type " + std::to_string(Center) + " to " + std::to_string(Classic) + " (";
    for (const MachineTypeRow& type : machineTypes) help += std::string(type.type == Center ? "" : ", ") + type.name;
    return help + ")" + more;
}

std::string Counted(int64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// The help laid out so that help2man makes the manual page from it as it
// stands: a heading line for each command, its options one to a line (the
// options that exclude each other say so in their words, not in the name's
// column), and "Commands" for the list of them.
class StatsHelp : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option* option) const override {
        std::string out;
        if (option->get_type_size() != 0 && !option->get_type_name().empty()) out += " " + option->get_type_name();
        if (option->get_required()) out += " (required)";
        return out;
    }
    std::string make_expanded(const CLI::App* command) const override {
        std::string out = "\n" + command->get_display_name() + " command:\n  " + command->get_description() + "\n\n";
        for (const CLI::Option* option : command->get_options()) {
            if (option->get_name() == "--help" || option->get_name() == "--help-all") continue;
            out += make_option(option, false);
        }
        return out;
    }
};

int RunStats(int argc, const char* const* argv) {
    StatsRun run;
    CLI::App app{
        "zelvane-stats: odds, setting estimates, long runs of days, the balance book, the hall floor and its strategy lab, from "
        "the data folder the game plays "
        "(read only, never written)",
        "zelvane-stats"};
    app.formatter(std::make_shared<StatsHelp>());
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("zelvane-stats ") + ZELVANE_VERSION);
    // Every command's options at once: the manual page is made from it.
    app.set_help_all_flag("--help-all", "Print the options of every command and exit");
    CLI::Option* data = app.add_option("--data,--data-dir", run.dataFolder,
                                       "The game's data folder; by default the one the game uses (see below)")
                            ->type_name("DIR");
    std::string language;
    CLI::Option* lang =
        app.add_option("--lang", language,
                       "The language of the charts' texts: " + LanguageChoices() +
                           " (by default the locale's, as the game chooses it); what is printed stays English")
            ->type_name("LANG")
            ->check(CLI::IsMember(Languages()).description(""));
    app.footer(
        "The data folder is the game's: DIR when --data DIR is given; for an installed copy\n"
        "$XDG_DATA_HOME/zelvane/data (~/.local/share/zelvane/data when XDG_DATA_HOME is not set);\n"
        "for a build run where it was built, data/ in the working folder. The folder read is\n"
        "named on stderr (--data-dir, as the game calls it, is the same as --data). Each command has --help;\n"
        "--data and --lang may come before or after it.");
    AddOddsCommand(app, run);
    AddSimCommand(app, run);
    AddEstimateCommand(app, run);
    AddBookCommand(app, run);
    AddFloorCommand(app, run);
    AddLabCommand(app, run);
    for (CLI::App* command : app.get_subcommands({})) command->group("Commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& error) {
        // Help asked of a command and --version come here too, as a success.
        if (error.get_exit_code() == 0) return app.exit(error, std::cout, std::cerr);
        std::string line = error.what();
        for (char& c : line) {
            if (c == '\n') c = ' ';
        }
        std::fprintf(stderr, "zelvane-stats: %s (see --help)\n", line.c_str());
        return BadArguments;
    }
    run.dataFolderGiven = data->count() > 0;
    if (!run.command) return BadArguments;
    // The charts follow the language as the game does; the catalogs are found
    // beside the program as the game finds its own.
    const std::string chosen = lang->count() > 0 ? language : LocaleLanguage();
    if (chosen != Language::Japanese) LoadCatalogs(CatalogFolder(RunningProgram()), run.catalogProblem);
    SetLanguage(chosen);
    const int status = run.command();
    return status == 0 && SomeFileUnreadable() ? NoAnswer : status;
}
