// The command line, and what it sets up before the kit starts: the folder of
// the player's files, a fixed seed for the random numbers, the settings file,
// the language, the window's size and the sound.
// A build whose program is started with no options (ZELVANE_NO_OPTIONS: the
// browser's page) leaves the parser out and takes the defaults.
#ifndef ZELVANE_NO_OPTIONS
#include <CLI/CLI.hpp>
#include <iostream>
#endif
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "play/play.h"
#include "files/file_io.h"
#include "files/files.h"
#include "hall/hall.h"
#include "kit/kit.h"
#include "text/text.h"

#ifndef ZELVANE_VERSION
#define ZELVANE_VERSION "unknown"
#endif

#ifndef ZELVANE_NO_OPTIONS
namespace {

constexpr int MaxScale = 16;

// Laid out so that help2man makes the manual page from it as it stands: a
// heading line, paragraphs apart, list items tagged with two spaces after.
constexpr const char* DataFolderRule =
    "The data folder:\n"
    "  The player's files (the wallet, the machine tables, the lamp images and the\n"
    "  notice sound) live in one folder, chosen in this order:\n"
    "\n"
    "  1.  DIR, when --data-dir DIR is given;\n"
    "  2.  for an installed copy, $XDG_DATA_HOME/zelvane/data\n"
    "      (~/.local/share/zelvane/data when XDG_DATA_HOME is not set);\n"
    "  3.  for a build run where it was built (as ./run.sh does), data/ in the\n"
    "      working folder, made when its first file is written.\n"
    "\n"
    "  The folder of 1. or 2. is made at start when it is missing; if it cannot be,\n"
    "  the program says so and ends. An installed copy puts a copy of each of its\n"
    "  default images and sounds that the folder lacks into it. A missing data file\n"
    "  is created with its defaults. Edit or replace any of them between runs.";

// The keys of every screen, from the screens' own key tables, in English
// when the build has its catalog (F1 shows the same in the run's language).
std::string KeysSection(const std::string& program) {
    Catalog english;
    std::string problem;
    ReadCatalog(CatalogFolder(program) + "/" + Language::English + "/LC_MESSAGES/zelvane.mo", english, problem);
    struct Screen {
        const char* name;
        std::vector<KeyHelpLine> lines;
    };
    const Screen screens[] = {
        {"At the entrance", EntranceKeyHelp()},
        {"At the entrance, while a machine kept from the last run waits", KeptMachineKeyHelp()},
        {"While playing", PlayKeyHelp(PlayScreen::Playing)},
        {"In the pause menu (SPACE while playing)", PlayKeyHelp(PlayScreen::PauseMenu)},
        {"When the coins run short (quick mode off)", PlayKeyHelp(PlayScreen::InvestmentPrompt)},
    };
    std::string text = "Keys:\n  F1 shows the keys of the screen on show, in the game's language.\n";
    for (const Screen& screen : screens) {
        text += std::string("\n") + screen.name + ":\n";
        for (const KeyHelpLine& line : screen.lines) {
            char what[200];
            std::snprintf(what, sizeof what, Translate(english, line.what), line.name ? Translate(english, line.name) : "");
            std::string keys = line.keys;
            keys.resize(std::max<size_t>(keys.size() + 2, 16), ' ');
            text += "  " + keys + what + "\n";
        }
    }
    text += "\nAnywhere:\n"
            "  F11, Alt+ENTER  window or whole screen\n"
            "  any key         ends a result screen, the lamp and the banners";
    return text;
}

}  // namespace

#endif

int ReadCommandLine(int argc, const char* const* argv, StartOptions& options) {
#ifdef ZELVANE_NO_OPTIONS
    (void)argc;
    (void)argv;
    (void)options;
    return -1;
#else
    CLI::App app{"Zelvane: a complete-notice pachislot machine in a small hall.", "zelvane"};
    app.set_version_flag("--version", std::string("zelvane ") + ZELVANE_VERSION);
    CLI::Option* dataDir =
        app.add_option("--data-dir", options.dataDir, "the folder of the player's files (see below)")
            ->type_name("DIR");
    CLI::Option* seed =
        app.add_option("--seed", options.seed, "a fixed seed for the random numbers, to play a run again")
            ->type_name("N");
    app.add_option("--scale", options.scale,
                   "the window's first size: N times 640 x 480 (1 to " + std::to_string(MaxScale) + ")")
        ->type_name("N")
        ->check(CLI::Range(1, MaxScale).description(""));
    CLI::Option* scale = app.get_option("--scale");
    app.add_option("--lang", options.language, "the language of the screens for this run: " + LanguageChoices())
        ->type_name("LANG")
        ->check(CLI::IsMember(Languages()).description(""));
    app.add_flag("--mute", options.mute, "no sound for this run");
    const std::string program = argc > 0 && argv[0] ? argv[0] : "zelvane";
    app.footer([program] { return std::string(DataFolderRule) + "\n\n" + KeysSection(program); });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here with status 0, printed on stdout.
        if (error.get_exit_code() == 0) return app.exit(error, std::cout, std::cerr);
        std::string line = error.what();
        for (char& c : line) {
            if (c == '\n') c = ' ';
        }
        std::fprintf(stderr, "zelvane: %s (see --help)\n", line.c_str());
        return 2;
    }
    options.dataDirGiven = dataDir->count() > 0;
    options.seedGiven = seed->count() > 0;
    options.scaleGiven = scale->count() > 0;
    return -1;
#endif
}

bool ApplyStartOptions(const StartOptions& options, const std::string& program) {
    const std::string media = InstalledMediaFolder(program);
    const std::string folder = options.dataDirGiven ? options.dataDir : ProgramDataFolder(program);
    if (folder.empty()) {
        std::fprintf(stderr, "zelvane: no home folder for the player's files: set HOME or use --data-dir\n");
        return false;
    }
    // One copy per data folder: taken before anything in it is touched.
    int error = 0;
    switch (LockDataFolder(folder, error)) {
    case FolderLock::Taken: break;
    case FolderLock::HeldElsewhere:
        std::fprintf(stderr, "zelvane: another copy is already running on the data folder %s\n", folder.c_str());
        return false;
    case FolderLock::NoFolder:
        std::fprintf(stderr,
                     "zelvane: cannot create the data folder %s: %s: remove or rename what stands there, or choose "
                     "another folder with --data-dir DIR\n",
                     folder.c_str(), DescribeError(error));
        return false;
    case FolderLock::Failed:
        std::fprintf(stderr, "zelvane: cannot lock the data folder %s: %s\n", folder.c_str(), DescribeError(error));
        return false;
    }
    // A build run in place puts nothing in data/ but the lock before its
    // first file. Every copy fills a missing image or sound from its own
    // defaults: here a folder of its own, and a build's data/ at each
    // installation.
    const bool inPlace = !options.dataDirGiven && media.empty();
    const std::string defaults = DefaultMediaFolder(program);
    const std::string problem = inPlace ? "" : PrepareDataFolder(folder, defaults);
    if (!problem.empty()) {
        std::fprintf(stderr, "zelvane: %s\n", problem.c_str());
        return false;
    }
    SetDataFolder(folder);
    SetDefaultMediaFolder(defaults);
    if (options.seedGiven) SetRandomSeed(options.seed);

    // What the player chose before; a file that cannot be read costs a line.
    SetSettingsFile(ProgramSettingsFile(program, folder));
    ReadSettings(hall.settings);
    std::string catalogProblem;
    if (!LoadCatalogs(CatalogFolder(program), catalogProblem)) {
        std::fprintf(stderr, "zelvane: %s; the texts stay Japanese\n", catalogProblem.c_str());
    }
    SetLanguage(StartLanguage(options.language, hall.settings.language, LocaleLanguage()));
    const int scale = options.scaleGiven || hall.settings.scale < 1 ? options.scale : hall.settings.scale;
    SetWindowScale(scale);
    hall.mute = options.mute || hall.settings.mute == 1 ? 1 : 0;
    hall.quickSpeed = hall.settings.quickSpeed > 0 ? hall.settings.quickSpeed - 1 : 0;
    SetSoundMute(hall.mute);
    return true;
}

std::string StartLanguage(const std::string& given, const std::string& remembered, const std::string& locale) {
    if (IsLanguage(given)) return given;
    if (IsLanguage(remembered)) return remembered;
    return locale;
}
