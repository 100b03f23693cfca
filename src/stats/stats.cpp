// The program's parser: the shared options, the commands, and the exit
// statuses (2 and one line for arguments it cannot use).
#include "stats/stats.h"

#include <cstdio>

const CLI::Validator WholeNumber(
    [](std::string& text) {
        // Up to 18 digits: every such number fits the 64 bits it is read into.
        const bool digits =
            !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
        return digits ? std::string() : "Value " + text + " is not a whole number from 0 to 18 digits";
    },
    "0 OR MORE");

int RunStats(int argc, const char* const* argv) {
    StatsRun run;
    CLI::App app{
        "zelvane-stats: odds, setting estimates, long runs of days and the balance book, from the data folder the game plays "
        "(read only, never written)",
        "zelvane-stats"};
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--data", run.dataFolder, "The game's data folder (default ./data)");
    AddOddsCommand(app, run);
    AddSimCommand(app, run);
    AddEstimateCommand(app, run);
    AddBookCommand(app, run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& error) {
        // Help asked of a command comes here too, as a success.
        if (error.get_exit_code() == 0) return app.exit(error);
        std::fprintf(stderr, "zelvane-stats: %s (see --help)\n", error.what());
        return BadArguments;
    }
    if (!run.command) return BadArguments;
    const int status = run.command();
    return status == 0 && SomeFileUnreadable() ? NoAnswer : status;
}
