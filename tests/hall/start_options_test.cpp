// The command line and the choice of the data folder, up to a run that keeps
// every file of the player in the chosen folder.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "hall/hall.h"
#include "play/play.h"

namespace {

namespace fs = std::filesystem;

// What one command line led to. A status of -1 lets the run go on; 0 and 2 are the exit statuses
// of a run that ends here, after help or version and after a mistake.
struct Parsed {
    int status = 0;
    StartOptions options;
    std::string out, err;
};

// Takes the list by value, so putting the program's name in front as argv[0] leaves the caller's
// list alone. Unlike main's argv, this one has no null after its last entry, so the reader has to
// go by the count.
Parsed Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zelvane");
    Parsed parsed;
    // Each stream can have only one capture at a time, so both are fetched before returning; a way
    // out in between would break the next test that captures.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    parsed.status = ReadCommandLine(static_cast<int>(args.size()), args.data(), parsed.options);
    parsed.out = testing::internal::GetCapturedStdout();
    parsed.err = testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(CommandLine, OptionsAreReadIntoTheirFields) {
    Parsed none = Parse({});
    EXPECT_EQ(none.status, -1);
    EXPECT_FALSE(none.options.dataDirGiven);
    EXPECT_FALSE(none.options.seedGiven);
    EXPECT_EQ(none.options.scale, 1);
    EXPECT_EQ(none.out + none.err, "");

    // Both ways to give a value are covered: as the next argument and after an equals sign. The
    // folder's space stays inside one argument, and 4294967295 is the largest seed that 32 bits
    // hold; one more is among the mistakes below.
    Parsed all = Parse({"--data-dir", "my files", "--seed", "4294967295", "--scale=3"});
    EXPECT_EQ(all.status, -1);
    EXPECT_TRUE(all.options.dataDirGiven);
    EXPECT_EQ(all.options.dataDir, "my files");
    EXPECT_TRUE(all.options.seedGiven);
    EXPECT_EQ(all.options.seed, 4294967295u);
    EXPECT_EQ(all.options.scale, 3);

    Parsed zero = Parse({"--seed", "0"});
    EXPECT_TRUE(zero.options.seedGiven) << "seed 0 is a seed like any other";
    EXPECT_EQ(zero.options.seed, 0u);
}

TEST(CommandLine, HelpAndVersionEndTheRunWithStatusZero) {
    Parsed help = Parse({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Only pieces are looked for, so the help's wording around them may change, but the options
    // and the places of the data folder must stay named.
    for (const char* text : {"--data-dir DIR", "--seed N", "--scale N", "--version", "$XDG_DATA_HOME/zelvane/data",
                             "~/.local/share/zelvane/data", "data/ in the"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
    Parsed version = Parse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zelvane " ZELVANE_VERSION "\n");
}

// The help lists the keys of every screen from the screens' own tables, one
// line each, under headings that help2man makes sections of.
TEST(CommandLine, HelpListsTheKeysOfEveryScreen) {
    const std::string out = Parse({"--help"}).out;
    const struct {
        const char* heading;
        std::vector<KeyHelpLine> lines;
    } screens[] = {
        {"\nAt the entrance:\n", EntranceKeyHelp()},
        {"\nWhile playing:\n", PlayKeyHelp(PlayScreen::Playing)},
        {"\nIn the pause menu (SPACE while playing):\n", PlayKeyHelp(PlayScreen::PauseMenu)},
        {"\nWhen the coins run short (quick mode off):\n", PlayKeyHelp(PlayScreen::InvestmentPrompt)},
    };
    ASSERT_NE(out.find("\nKeys:\n"), std::string::npos) << out;
    for (const auto& screen : screens) {
        // Each heading ends with its own newline, so stepping over its length puts the position on
        // the first key line below it.
        size_t at = out.find(screen.heading);
        // This has to stop the test: a length added to npos would wrap round to a position near
        // the start of the text.
        ASSERT_NE(at, std::string::npos) << screen.heading;
        at += std::strlen(screen.heading);
        for (const KeyHelpLine& line : screen.lines) {
            // The keys stand after two spaces and are followed by at least two more. For keys of 5
            // characters the compared piece is 2 + 5 + 2 = 9 long, which leaves the description
            // free.
            EXPECT_EQ(out.compare(at, 2 + line.keys.size() + 2, "  " + line.keys + "  "), 0)
                << screen.heading << line.keys;
            at = out.find('\n', at) + 1;
        }
        // After the last key of the table the next line must be empty. A key missing from the
        // table, or a description broken over two lines, would put other text here.
        EXPECT_TRUE(out.compare(at, 1, "\n") == 0) << "one line a key: " << screen.heading;
    }
    // The data folder's rule in paragraphs and tagged items.
    EXPECT_NE(out.find("The data folder:\n"), std::string::npos);
    // The order is part of the check: --data-dir is the first rule of the numbered list and comes
    // right after a blank line.
    EXPECT_NE(out.find("\n\n  1.  DIR, when --data-dir DIR is given;\n  2.  "), std::string::npos);
}

TEST(CommandLine, AMistakeIsOneLineAndStatusTwo) {
    // Unknown options, a stray word, a missing value and values out of range or not whole. Seeds
    // fail just past both ends of 0 to 4294967295; scales fail at 0 and 17.
    const std::vector<std::vector<const char*>> mistakes = {
        {"--fullscreen"}, {"-x"},          {"extra"},         {"--data-dir"},     {"--seed", "abc"},
        {"--seed", "-1"}, {"--seed", "4294967296"}, {"--scale", "0"}, {"--scale", "17"}, {"--scale", "2.5"},
    };
    for (const std::vector<const char*>& args : mistakes) {
        Parsed parsed = Parse(args);
        // The command line as typed, such as "--seed abc", to tell the failing entry. No entry has
        // more than two words.
        const std::string shown = args[0] + std::string(args.size() > 1 ? std::string(" ") + args[1] : "");
        EXPECT_EQ(parsed.status, 2) << shown;
        EXPECT_EQ(parsed.out, "") << shown;
        // On an empty text the newline check below would pass by itself: find gives npos, and
        // size() - 1 wraps round to the same value.
        ASSERT_FALSE(parsed.err.empty()) << shown;
        // Searching backwards from position 0 can match only there, so the result is 0 exactly
        // when the text starts with the prefix.
        EXPECT_EQ(parsed.err.rfind("zelvane: ", 0), 0u) << parsed.err;
        EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << "one line: " << parsed.err;
    }
}

TEST(DataFolder, TheDefaultFollowsTheInstallAndTheXdgRule) {
    // A null pointer is a variable that is not set, "" one that is set but empty. Both make xdg
    // give way to home, and without a usable home the result is empty. The values are passed in,
    // so the table leaves the real environment alone.
    struct Case {
        bool installed;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {false, "/x", "/h", "data"},  // a build run in place keeps data/ in the working folder
        {true, "/x", "/h", "/x/zelvane/data"},
        {true, nullptr, "/h", "/h/.local/share/zelvane/data"},
        {true, "", "/h", "/h/.local/share/zelvane/data"},
        {true, "relative", "/h", "/h/.local/share/zelvane/data"},  // not absolute: ignored
        {true, nullptr, nullptr, ""},
        {true, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultDataFolder(c.installed, c.xdg, c.home), c.expected)
            << c.installed << " " << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

// A staged install: prefix/bin/zelvane beside prefix/share/zelvane with the
// default images and sound.
struct InstalledTree : ::testing::Test {
    void SetUp() override {
        // A fatal failure inside Enter() ends only Enter() itself. Without this check the set-up
        // would go on and write its tree into whatever folder is current.
        ASSERT_NO_FATAL_FAILURE(folder.Enter());
        root = folder.path;
        program = (root / "stage/usr/bin/zelvane").string();
        media = root / "stage/usr/share/zelvane";
        WriteBytes(program, "not run");
        WriteBytes(media / "lamp1.png", "lamp one");
        // The length is given because the bytes hold a zero: built from the bare literal, the
        // string would end after "RIFF". A copy that treats the sound as text would show up too.
        WriteBytes(media / "oto.wav", std::string("RIFF\0\1\2", 7));
        // A folder among the defaults, there to be passed over when the data folder is filled.
        fs::create_directories(media / "not-a-file");
    }
    void TearDown() override { folder.Leave(); }
    TempFolder folder;
    fs::path root, media;
    std::string program;
};

TEST_F(InstalledTree, TheMediaFolderIsFoundFromTheProgramsOwnPath) {
    EXPECT_EQ(fs::path(InstalledMediaFolder(program)), media);
    // From stage/usr/bin the media are found in stage/usr/share/zelvane; nothing like that stands
    // beside root/build, so the answer is empty.
    EXPECT_EQ(InstalledMediaFolder((root / "build/zelvane").string()), "") << "a build run in place";
    EXPECT_EQ(InstalledMediaFolder(""), "");
}

// The defaults of a build are the copy it keeps beside the program; that
// copy does not make the build an installed one.
TEST_F(InstalledTree, DefaultsComeFromTheInstallElseFromTheBuildsOwnCopy) {
    EXPECT_EQ(fs::path(DefaultMediaFolder(program)), media);
    const std::string build = (root / "build/zelvane").string();
    WriteBytes(build, "not run");
    EXPECT_EQ(DefaultMediaFolder(build), "") << "a build without its copy";
    WriteBytes(root / "build/zelvane-media/lamp1.png", "lamp one");
    EXPECT_EQ(fs::path(DefaultMediaFolder(build)), root / "build/zelvane-media");
    // The answer must stay empty even now that the copy exists, since an installed program uses
    // the folder in the player's home and a build uses data/ where it is started.
    EXPECT_EQ(InstalledMediaFolder(build), "");
    EXPECT_EQ(DefaultMediaFolder(""), "");
}

TEST_F(InstalledTree, PreparingCopiesOnlyWhatIsMissing) {
    // Not even root/home exists yet, so the whole chain of folders has to be made.
    const fs::path data = root / "home/.local/share/zelvane/data";
    // An empty result is success; otherwise it is the text of the problem.
    ASSERT_EQ(PrepareDataFolder(data.string(), media.string()), "");
    EXPECT_EQ(ReadBytes(data / "lamp1.png"), "lamp one");
    EXPECT_EQ(ReadBytes(data / "oto.wav"), std::string("RIFF\0\1\2", 7));
    EXPECT_FALSE(fs::exists(data / "not-a-file"));
    EXPECT_FALSE(fs::exists(data / "oto.wav.tmp"));

    // The player's own lamp stays; a deleted sound comes back.
    WriteBytes(data / "lamp1.png", "my lamp");
    fs::remove(data / "oto.wav");
    // Being there is what counts, not the contents: the changed lamp differs from the default and
    // is still left alone, while the removed sound is copied again.
    ASSERT_EQ(PrepareDataFolder(data.string(), media.string()), "");
    EXPECT_EQ(ReadBytes(data / "lamp1.png"), "my lamp");
    EXPECT_EQ(ReadBytes(data / "oto.wav"), std::string("RIFF\0\1\2", 7));

    // Without an install only the folder is made.
    const fs::path plain = root / "plain/data";
    ASSERT_EQ(PrepareDataFolder(plain.string(), ""), "");
    EXPECT_TRUE(fs::is_directory(plain));
    EXPECT_TRUE(fs::is_empty(plain));
}

TEST_F(InstalledTree, AFolderThatCannotBeMadeIsOneLineAndNothingElse) {
    WriteBytes(root / "a-file", "x");
    // Two ways to fail: the name itself is taken by a file, or a file stands where a parent folder
    // is needed.
    for (const fs::path& bad : {root / "a-file", root / "a-file/data"}) {
        const std::string problem = PrepareDataFolder(bad.string(), media.string());
        EXPECT_NE(problem.find(bad.string()), std::string::npos) << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
    }
    EXPECT_EQ(ReadBytes(root / "a-file"), "x");
}

// The whole start: an installed copy without --data-dir, started in an empty
// folder, keeps everything in $XDG_DATA_HOME/zelvane/data.
struct StartTest : HallFixture {
    // Set in the constructor, which runs before SetUp(), so that the base set-up already finds it.
    StartTest() { startKit = false; }
    void SetUp() override {
        HallFixture::SetUp();
        const char* old = getenv("XDG_DATA_HOME");
        hadXdg = old != nullptr;
        // Copied, because a later setenv may make the pointer from getenv invalid. The flag is
        // kept apart from the text so that an empty variable and an unset one are each put back as
        // they were.
        if (old) oldXdg = old;
        WriteBytes("stage/bin/zelvane", "not run");
        WriteBytes("stage/share/zelvane/lamp1.png", "lamp one");
        fs::create_directory("work");
    }
    void TearDown() override {
        if (hadXdg) {
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        // The data folder and the media folder are settings of the whole process that
        // ApplyStartOptions changes; left in place they would reach the tests that run afterwards.
        SetDataFolder("data");
        SetDefaultMediaFolder("");
        HallFixture::TearDown();
    }
    bool hadXdg = false;
    std::string oldXdg;
};

TEST_F(StartTest, AnInstalledCopyKeepsThePlayersFilesInTheXdgFolder) {
    const fs::path top = fs::current_path();
    setenv("XDG_DATA_HOME", (top / "xdg").c_str(), 1);
    fs::current_path(top / "work");
    // The program's path is absolute because the current folder is now work/, from where a
    // relative stage/ would not be found.
    ASSERT_TRUE(ApplyStartOptions(StartOptions{}, (top / "stage/bin/zelvane").string()));
    // Queued beforehand, since WinMain() returns only when the run is over; this one ESC ends it.
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(WinMain(), 0);
    fs::current_path(top);

    const fs::path data = top / "xdg/zelvane/data";
    EXPECT_EQ(ReadBytes(data / "lamp1.png"), "lamp one");
    EXPECT_TRUE(fs::exists(data / "money.txt"));
    EXPECT_TRUE(fs::is_empty(top / "work")) << "nothing in the working folder";
}

// A build run in place puts nothing but its lock in data/ before the kit has
// started; a second copy on the same folder stops there, before the kit.
TEST_F(StartTest, ABuildRunInPlaceLeavesDataToItsFirstFile) {
    ASSERT_TRUE(ApplyStartOptions(StartOptions{}, (fs::current_path() / "build/zelvane").string()));
    EXPECT_EQ(DataPath("money.txt"), "data/money.txt");
    std::vector<std::string> names;
    // The order of a directory listing is not fixed, but with a single name expected the lists can
    // be compared as they are.
    for (const auto& entry : fs::directory_iterator("data")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"zelvane.lock"});
}

TEST_F(StartTest, DataDirWinsAndAFolderThatCannotBeMadeStopsTheStart) {
    const fs::path top = fs::current_path();
    // Set although it should go unused: if the option were ignored, the xdg folder would appear
    // and the checks for it would fail.
    setenv("XDG_DATA_HOME", (top / "xdg").c_str(), 1);
    StartOptions options;
    options.dataDirGiven = true;
    options.dataDir = (top / "mine").string();
    ASSERT_TRUE(ApplyStartOptions(options, (top / "stage/bin/zelvane").string()));
    EXPECT_EQ(DataPath("money.txt"), (top / "mine/money.txt").string());
    EXPECT_EQ(ReadBytes(top / "mine/lamp1.png"), "lamp one");
    EXPECT_FALSE(fs::exists(top / "xdg"));

    WriteBytes(top / "a-file", "x");
    options.dataDir = (top / "a-file/data").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ApplyStartOptions(options, (top / "stage/bin/zelvane").string()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("zelvane: cannot create the data folder " + options.dataDir + ": ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    // A failed --data-dir must not fall back to the default place: the start ends with its message
    // and makes no other folder.
    EXPECT_FALSE(fs::exists(top / "xdg"));
}

// A build started with --data-dir on a new folder fills it from the copy of
// the defaults beside the program, as an installed copy does; the working
// folder stays as it was.
TEST_F(StartTest, ABuildFillsANewDataDirFromItsOwnDefaults) {
    const fs::path top = fs::current_path();
    WriteBytes(top / "build/zelvane", "not run");
    WriteBytes(top / "build/zelvane-media/oto.wav", "sound");
    StartOptions options;
    options.dataDirGiven = true;
    options.dataDir = (top / "new/data").string();
    ASSERT_TRUE(ApplyStartOptions(options, (top / "build/zelvane").string()));
    EXPECT_EQ(ReadBytes(top / "new/data/oto.wav"), "sound");
    // The current folder is top here, so a data/ made in passing by the start would show up in it.
    EXPECT_FALSE(fs::exists(top / "data"));

    // In place the build's data/ gets no image or sound at start; the
    // installation fills what it needs.
    fs::current_path(top / "work");
    ASSERT_TRUE(ApplyStartOptions(StartOptions{}, (top / "build/zelvane").string()));
    EXPECT_FALSE(fs::exists(top / "work/data/oto.wav"));
    // Fetches one named file on demand. An empty result means that nothing went wrong, which
    // includes the case below where the build's copy has no such file.
    EXPECT_EQ(FillFromDefaults("oto.wav"), "");
    EXPECT_EQ(ReadBytes(top / "work/data/oto.wav"), "sound");
    EXPECT_EQ(FillFromDefaults("lamp1.png"), "") << "no default: nothing to do";
    EXPECT_FALSE(fs::exists(top / "work/data/lamp1.png"));
    fs::current_path(top);
}

}  // namespace
