// zelvane-stats run as the player runs it: bad arguments, a missing data
// folder, a data folder left exactly as it was, JSON and CSV read back, the
// same figures on any number of threads, the chart and the estimate.
#include <sys/stat.h>

#include <algorithm>
#include <sys/wait.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../support/hall_fixture.h"
#include "analysis/floor.h"
#include "files/files.h"

namespace {

struct Result {
    int status = -1;
    std::string out, err;
    std::vector<std::string> ErrLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

struct CommandLineTest : HallFixture {
    CommandLineTest() { startKit = false; }

    // Runs the program in the test's folder with `args` (a shell word list).
    static Result Run(const std::string& args) {
        const std::string command = std::string(ZELVANE_STATS_PROGRAM) + " " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        Result result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadBytes("out.txt");
        result.err = ReadBytes("err.txt");
        return result;
    }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            files[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<folder>";
        }
        return files;
    }
};

TEST_F(CommandLineTest, BadArgumentsExitWithTwoAndOneLine) {
    std::filesystem::create_directory("data");
    const char* cases[] = {
        "",
        "odds --type 5",
        "odds --type x",
        "odds --csv --json",
        "sim",
        "sim --type 1 --setting 7",
        "sim --type 1 --setting 2 --mix",
        "sim --type 1 --days 0",
        "sim --type 1 --games -5",
        "sim --type 1 --seed -1",
        "sim --type 1 --threads 0",
        "sim --type 1 --lend many",
        "estimate --type 1",
        "estimate --games 10",
        "estimate --type 1 --games 10 --grape -1",
        "estimate --type 1 --games 10 --grape 8 --single-big 3",
        "estimate --type 1 --games 99999999999999999999",
        "odds --colour",
        "book --csv --json",
        "book --since yesterday",
        "book --since 2026-13-01",
        "tally",
        // The rates the entrance takes: 3 to 1000 lent, 3 to 3000 taken back.
        "sim --type 1 --lend 2",
        "sim --type 1 --lend 1001",
        "sim --type 1 --exchange 2",
        "sim --type 1 --exchange 3001",
        // A chart that cannot be written ends the run before it starts: a
        // million days would not end within the test's time.
        "sim --type 1 --days 1000000 --chart no/such/folder/fan.png",
        "sim --type 1 --days 1000000 --chart fan.gif",
        "book --chart no/such/folder/book.svg",
        "sim --type 1 --days 1000000 --chart data",
        // The game's languages and no others.
        "--lang qaa book --chart qaa.png",
        "book --lang EN",
        "odds --type 1 --lang",
    };
    for (const char* args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        ASSERT_EQ(r.ErrLines().size(), 1u) << args << "\n" << r.err;
        EXPECT_EQ(r.ErrLines()[0].rfind("zelvane-stats: ", 0), 0u) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST_F(CommandLineTest, HelpOnEveryCommand) {
    for (const char* command : {"", "odds", "sim", "estimate", "book", "floor", "lab"}) {
        const Result r = Run(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("Usage: zelvane-stats"), std::string::npos) << command;
    }
    EXPECT_NE(Run("estimate --help").out.find("--middle-cherry-big N"), std::string::npos);
    EXPECT_NE(Run("sim --help").out.find("--chart FILE"), std::string::npos);
    EXPECT_NE(Run("book --help").out.find("--chart FILE"), std::string::npos);
    EXPECT_NE(Run("book --help").out.find("--since YYYY-MM-DD"), std::string::npos);
    EXPECT_NE(Run("--help").out.find("--data DIR"), std::string::npos);
    EXPECT_NE(Run("lab --help").out.find("--arrive WHEN"), std::string::npos);
    // Values named by what they are, never by the parser's types.
    for (const char* command : {"", "odds", "sim", "estimate", "book", "floor", "lab"}) {
        const std::string help = Run(std::string(command) + " --help").out;
        for (const char* type : {"INT", "TEXT", "UINT", "FLOAT"}) {
            EXPECT_EQ(help.find(type), std::string::npos) << command << ": " << type << "\n" << help;
        }
    }
    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("zelvane-stats ") + ZELVANE_VERSION + "\n");
}

TEST_F(CommandLineTest, AMissingDataFolderIsSaidInOneLine) {
    for (const char* args :
         {"odds", "odds --data nowhere", "sim --type 2 --data nowhere", "estimate --type 1 --games 5 --data nowhere",
          "book --data nowhere", "floor --data nowhere", "lab random --data nowhere"}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        ASSERT_EQ(r.ErrLines().size(), 1u) << args;
        EXPECT_NE(r.err.find("no data folder"), std::string::npos) << args;
    }
    EXPECT_FALSE(std::filesystem::exists("data"));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
}

// Missing files: one line each, their defaults used, nothing made. Files
// that are there are read and left as they are.
TEST_F(CommandLineTest, TheDataFolderIsNeverWritten) {
    std::filesystem::create_directory("data");
    Result r = Run("sim --type 3 --days 20 --setting 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ErrLines(), (std::vector<std::string>{
                                "zelvane-stats: reading the data folder data",
                                "zelvane-stats: data/settei_dai3.txt is missing; its defaults are used",
                                "zelvane-stats: data/settei3.txt is missing; its defaults are used",
                                "zelvane-stats: data/money.txt is missing; its defaults are used",
                            }));
    EXPECT_TRUE(std::filesystem::is_empty("data"));
    EXPECT_NE(r.out.find("lend 47 coins per 1000 yen, exchange 60 coins per 1000 yen"), std::string::npos);

    // A wallet with other rates, kept byte for byte.
    WriteBytes("data/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n50\r\nd\r\n56\r\n");
    WriteBytes("data/settei3.txt", "a\r\n100\r\n");
    const auto before = Snapshot("data");
    r = Run("sim --type 3 --days 20 --mix");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("lend 50 coins per 1000 yen, exchange 56 coins per 1000 yen"), std::string::npos);
    EXPECT_NE(r.out.find("6: 100.0 %"), std::string::npos) << r.out;  // the odds file: setting 6 always
    // Only the machine table is missing; the short files are noted as the game notes them.
    const std::vector<std::string> notes = r.ErrLines();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& line) { return line.find("is missing") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "zelvane-stats: data/settei_dai3.txt is missing; its defaults are used"),
              notes.end());
    r = Run("sim --type 3 --days 20 --lend 10 --exchange 10 --setting 1");
    EXPECT_NE(r.out.find("lend 10 coins per 1000 yen, exchange 10 coins per 1000 yen"), std::string::npos);
    EXPECT_EQ(Snapshot("data"), before);
}

// The wallet's rates are held to what the game's entrance accepts, as the
// options are: one outside is refused where it would be used.
TEST_F(CommandLineTest, AWalletsRateOutOfRangeIsRefusedAsTheOptionIs) {
    std::filesystem::create_directory("data");
    WriteBytes("data/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n0\r\nd\r\n99999\r\n");
    struct Case {
        const char* command;
        int status;
        const char* said;  // on stderr, or in the output for a run that plays
    } cases[] = {
        {"sim --type 3 --days 5 --setting 1", 2, "data/money.txt holds a lend rate of 0, outside 3..1000"},
        {"sim --type 3 --days 5 --setting 1 --lend 50", 2, "data/money.txt holds an exchange rate of 99999, outside 3..3000"},
        {"sim --type 3 --days 5 --setting 1 --lend 50 --exchange 60", 0, "lend 50 coins per 1000 yen, exchange 60"},
        {"estimate --type 1 --games 100 --more 100", 2, "holds a lend rate of 0"},
        {"estimate --type 1 --games 100", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Result r = Run(c.command);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.said), std::string::npos) << r.err;
    }
}

TEST_F(CommandLineTest, JsonReadsBackWithTheExactRates) {
    std::filesystem::create_directory("data");
    const Result r = Run("odds --json");
    ASSERT_EQ(r.status, 0);
    const nlohmann::json all = nlohmann::json::parse(r.out);
    ASSERT_EQ(all["types"].size(), 4u);
    const nlohmann::json& center = all["types"][0];
    EXPECT_EQ(center["name"], "Center");
    ASSERT_EQ(center["settings"].size(), 6u);
    const nlohmann::json& first = center["settings"][0];
    EXPECT_EQ(first["setting"], 1);
    EXPECT_EQ(first["sharePercent"], 30);
    EXPECT_EQ(first["payoutRate"]["numerator"], 188615);
    EXPECT_EQ(first["payoutRate"]["denominator"], 196608);
    EXPECT_DOUBLE_EQ(first["payoutRate"]["percent"].get<double>(), 95.93);
    EXPECT_EQ(first["outcomes"][0]["name"], "single BIG");
    EXPECT_EQ(first["outcomes"][0]["weight"], 163);
    EXPECT_NEAR(first["big"]["oneIn"].get<double>(), 65536.0 / 228, 1e-9);
    EXPECT_EQ(center["settings"][5]["payoutRate"]["percent"], 111.09);
    EXPECT_EQ(center["mix"]["setting"], "mix");
    EXPECT_EQ(center["mix"]["draws"], 6553600);
    // Couple's corner cherry pays 4: its rate is above Center's at every setting.
    for (int s = 0; s < 6; ++s) {
        EXPECT_GT(all["types"][2]["settings"][s]["payoutRate"]["value"].get<double>(),
                  center["settings"][s]["payoutRate"]["value"].get<double>());
    }
}

TEST_F(CommandLineTest, CsvHasAHeaderAndARowPerSettingAndMix) {
    std::filesystem::create_directory("data");
    const Result r = Run("odds --type 4 --csv");
    ASSERT_EQ(r.status, 0);
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].rfind("type,name,setting,share_percent,single_big_weight,", 0), 0u);
    EXPECT_EQ(lines[1].rfind("4,Classic,1,30,163,163,", 0), 0u);
    EXPECT_EQ(lines[7].rfind("4,Classic,mix,100,,", 0), 0u);
    const auto columns = [](const std::string& line) { return std::count(line.begin(), line.end(), ','); };
    for (const std::string& line : lines) EXPECT_EQ(columns(line), columns(lines[0]));
}

// An edited table of zero, negative and huge weights: no crash, and the
// lottery's slices in place of the weights.
TEST_F(CommandLineTest, OddTablesAreReadAsTheGameReadsThem) {
    std::string table;
    const char* values[] = {"0", "-5000", "2147483647", "99999999999", "70000", "-2147483648"};
    for (int i = 0; i < 50; ++i) table += "label\r\n" + std::string(values[i % 6]) + "\r\n";
    WriteBytes("data/settei_dai1.txt", table);
    for (const char* args : {"odds --type 1", "odds --type 1 --json", "odds --type 1 --csv",
                             "sim --type 1 --days 30 --chart odd.png", "estimate --type 1 --games 100 --grape 3"}) {
        const Result r = Run(args);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << args << "\n" << r.err;
    }
    const nlohmann::json odd = nlohmann::json::parse(Run("odds --type 1 --json").out);
    for (const nlohmann::json& setting : odd["types"][0]["settings"]) {
        int64_t draws = 0;
        for (const nlohmann::json& outcome : setting["outcomes"]) draws += outcome["draws"].get<int64_t>();
        EXPECT_EQ(draws, 65536);
    }
    EXPECT_NE(Run("odds --type 1").out.find("*"), std::string::npos);  // marked: not the file's weight
}

TEST_F(CommandLineTest, SimFiguresDoNotDependOnThreads) {
    std::filesystem::create_directory("data");
    auto body = [](const std::string& out) { return out.substr(out.find('\n')); };  // past the header line
    const Result one = Run("sim --type 2 --days 300 --seed 42 --threads 1");
    const Result three = Run("sim --type 2 --days 300 --seed 42 --threads 3");
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(body(one.out), body(three.out));
    EXPECT_NE(body(one.out), body(Run("sim --type 2 --days 300 --seed 43").out));
    // Six settings, each with its five quantiles of three figures.
    for (int s = 1; s <= 6; ++s) EXPECT_NE(one.out.find("setting " + std::to_string(s)), std::string::npos);
    EXPECT_NE(one.out.find("money result (1000 yen)"), std::string::npos);
}

TEST_F(CommandLineTest, ChartsArePngOrSvgByTheirName) {
    std::filesystem::create_directory("data");
    Result r = Run("sim --type 1 --days 50 --games 800 --chart fan.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes("fan.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    r = Run("sim --type 1 --days 50 --games 800 --setting 2 --chart Fan.SVG");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadBytes("Fan.SVG").find("<svg"), std::string::npos);
}

TEST_F(CommandLineTest, EstimateFromCountsTypedIn) {
    std::filesystem::create_directory("data");
    const Result r =
        Run("estimate --type 1 --games 3000 --single-big 9 --cherry-big 3 --single-reg 8 --cherry-reg 3 "
            "--grape 490");
    ASSERT_EQ(r.status, 0);
    double total = 0;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        int setting = 0;
        double percent = 0;
        if (std::sscanf(line.c_str(), "setting %d %lf %%", &setting, &percent) == 2) total += percent;
    }
    EXPECT_NEAR(total, 100, 0.05);
    // A middle-cherry BIG on a table without one: no setting can.
    std::string table;
    for (int v = 0; v < 50; ++v) table += "label\r\n" + std::string(v >= 24 && v < 30 ? "0" : "100") + "\r\n";
    WriteBytes("data/settei_dai1.txt", table);
    const Result none = Run("estimate --type 1 --games 100 --middle-cherry-big 1");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("no setting"), std::string::npos);
}

}  // namespace

namespace {

// A small book worked out by hand: two Center machines and a Classic one,
// on three days; one row of another program's making that is not a row.
constexpr const char* HandMadeBook =
    "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,lend_rate,"
    "exchange_rate,end,quick_mode,setting_display\n"
    "2026-12-14T20:00:00,1,1,Center,6,1000,5,2,160,2,1000,20,48,50,50,abandon,0,0\n"
    "2026-12-15T21:00:00,2,1,Center,1,500,1,0,80,3,0,0,45,50,50,quit,0,0\n"
    "not,a,row\n"
    "2026-12-16T22:00:00,3,4,Classic,6,300,0,1,50,1,700,14,58,50,50,abandon,1,0\n";

TEST_F(CommandLineTest, BookTotalsAgainstAHandMadeBook) {
    WriteBytes("data/book.csv", HandMadeBook);
    const auto before = Snapshot("data");

    Result r = Run("book --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json all = nlohmann::json::parse(r.out);
    // Net coins 900, -150 and 650 on 5400 coins bet.
    EXPECT_EQ(all["all"]["machines"], 3);
    EXPECT_EQ(all["all"]["games"], 1800);
    EXPECT_EQ(all["all"]["moneyIn"], 6);
    EXPECT_EQ(all["all"]["moneyOut"], 34);
    EXPECT_EQ(all["all"]["resultYen"], 28000);
    EXPECT_EQ(all["all"]["coinsOut"], 6800);
    EXPECT_DOUBLE_EQ(all["all"]["payoutPercent"].get<double>(), 125.92);
    EXPECT_EQ(all["types"][0]["machines"], 2);
    EXPECT_EQ(all["types"][3]["resultYen"], 13000);
    EXPECT_EQ(all["settings"][5]["machines"], 2);
    EXPECT_EQ(all["settings"][0]["resultYen"], -3000);
    EXPECT_NE(r.err.find("data/book.csv: line 4 is not a row of the book and is skipped"), std::string::npos) << r.err;

    r = Run("book --csv --since 2026-12-15");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
              "group,name,machines,games,big,reg,money_in,money_out,result_yen,coins_in,coins_out,payout_percent\n"
              "all,all,2,800,1,1,4,14,10000,2400,2900,120.83\n");

    r = Run("book");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("data/book.csv: 3 machines"), std::string::npos) << r.out;
    EXPECT_NE(Run("book --since 2026-12-16").out.find("data/book.csv: 1 machine\n"), std::string::npos);

    r = Run("book --chart balance.png");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes("balance.png").substr(1, 3), "PNG");
    EXPECT_EQ(Snapshot("data"), before);
}

// Rows at the ends of what a row can hold: every figure stays a figure in
// its own column, saturated where it is too wide, never malformed.
TEST_F(CommandLineTest, ExtremeRowsPrintAsSaturatedFiguresInTheirColumns) {
    std::string book = std::string(HandMadeBook).substr(0, std::string(HandMadeBook).find('\n') + 1);
    for (int i = 0; i < 40; ++i) {
        book += "2026-12-14T20:00:00,1,1,Center,6,2147483647,2147483647,1,0,-2147483648,-2147483648,2147483647,"
                "-2147483648,1000,3,abandon,0,0\n";
        book += "2026-12-14T20:00:00,1,2,Ladies,1,1,0,0,0,2147483647,2147483647,-2147483648,2147483647,3,1000,"
                "quit,0,0\n";
    }
    WriteBytes("data/book.csv", book);
    const Result r = Run("book");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);  // the book and its machines
    std::getline(lines, line);  // blank
    std::getline(lines, line);  // the headings
    const size_t width = line.size();
    int rows = 0;
    for (; std::getline(lines, line) && line.compare(0, 2, "  ") != 0; ++rows) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.size(), width);
        EXPECT_EQ(line.find(".-"), std::string::npos);
        // The label, then eight figures with blanks between them.
        std::istringstream cells(line.substr(12));
        std::vector<std::string> figures;
        for (std::string cell; cells >> cell;) figures.push_back(cell);
        EXPECT_EQ(figures.size(), 8u);
    }
    EXPECT_EQ(rows, 11);
    EXPECT_NE(r.out.find(">"), std::string::npos) << r.out;  // some figure did saturate
    EXPECT_EQ(Run("book --chart extreme.svg").status, 0);
}

TEST_F(CommandLineTest, NoBookYetIsSaidAndCountsNothing) {
    std::filesystem::create_directory("data");
    const Result r = Run("book --json");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.ErrLines(), (std::vector<std::string>{"zelvane-stats: reading the data folder data",
                                                       "zelvane-stats: no balance book at data/book.csv yet"}));
    EXPECT_EQ(nlohmann::json::parse(r.out)["all"]["machines"], 0);
    EXPECT_TRUE(std::filesystem::is_empty("data"));
}

// What cannot be read is told by name, headed by the companion's own, and
// the run ends with a failure status: a folder in the book's place is no
// empty book, and a wallet that is a FIFO is neither read nor waited on.
TEST_F(CommandLineTest, UnreadableFilesAreToldAndEndWithAFailureStatus) {
    std::filesystem::create_directories("data/book.csv");
    Result r = Run("book");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.ErrLines(), (std::vector<std::string>{"zelvane-stats: reading the data folder data",
                                                      "zelvane-stats: the balance book data/book.csv is a folder, "
                                                      "not a file; nothing is read from it"}));

    ASSERT_EQ(mkfifo("data/money.txt", 0600), 0);
    r = Run("sim --type 1 --setting 6 --days 2 --games 100");
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> told = r.ErrLines();
    EXPECT_NE(std::find(told.begin(), told.end(),
                        "zelvane-stats: data/money.txt cannot be read (not a regular file: a FIFO, a device or a "
                        "socket); its defaults are used"),
              told.end());
}

}  // namespace

namespace {

// A copy of the program laid out as an installed one (bin/ beside
// share/zelvane) reads the game's folder: $XDG_DATA_HOME/zelvane/data, else
// ~/.local/share/zelvane/data; --data still wins. It says which it read.
TEST_F(CommandLineTest, AnInstalledCopyReadsTheGamesFolder) {
    const std::filesystem::path root = std::filesystem::current_path();
    std::filesystem::create_directories("prefix/bin");
    std::filesystem::create_directories("prefix/share/zelvane");
    std::filesystem::copy_file(ZELVANE_STATS_PROGRAM, "prefix/bin/zelvane-stats");
    WriteBytes("xdg/zelvane/data/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n52\r\nd\r\n61\r\n");
    WriteBytes("home/.local/share/zelvane/data/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n44\r\nd\r\n66\r\n");
    WriteBytes("mine/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n71\r\nd\r\n73\r\n");
    struct Case {
        std::string environment, options, folder, rates;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME=" + (root / "xdg").string() + " HOME=" + (root / "home").string(), "",
         (root / "xdg/zelvane/data").string(), "lend 52 coins per 1000 yen, exchange 61"},
        {"XDG_DATA_HOME=relative HOME=" + (root / "home").string(), "",
         (root / "home/.local/share/zelvane/data").string(), "lend 44 coins per 1000 yen, exchange 66"},
        {"XDG_DATA_HOME=" + (root / "xdg").string(), "--data mine", "mine", "lend 71 coins per 1000 yen, exchange 73"},
    };
    for (const Case& c : cases) {
        // Run from elsewhere, so that no ./data is near; --data is relative to the test's folder.
        const std::string full = "cd " + (c.options.empty() ? std::string("/") : root.string()) + " && env " +
                                 c.environment + " " + (root / "prefix/bin/zelvane-stats").string() + " " + c.options +
                                 " sim --type 1 --days 2 --games 100 --threads 1";
        const int raw = std::system((full + " >" + (root / "out.txt").string() + " 2>" + (root / "err.txt").string()).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << full << "\n" << ReadBytes(root / "err.txt");
        const std::string err = ReadBytes(root / "err.txt");
        EXPECT_EQ(err.substr(0, err.find('\n')), "zelvane-stats: reading the data folder " + c.folder) << full;
        EXPECT_NE(ReadBytes(root / "out.txt").find(c.rates), std::string::npos) << full;
    }
    EXPECT_FALSE(std::filesystem::exists("prefix/bin/data"));
}

}  // namespace

namespace {

// The bash completion offers what the programs' own help lists: the
// commands, each command's options, and folders after --data.
TEST_F(CommandLineTest, BashCompletionOffersTheProgramsOwnOptions) {
    std::filesystem::create_directories("folder/inner");
    const std::string script = std::string(ZELVANE_SOURCE_DIR) + "/packaging/bash-completion/zelvane";
    const std::string bin = std::filesystem::path(ZELVANE_STATS_PROGRAM).parent_path().string();
    auto complete = [&](const std::string& words) {
        WriteBytes("complete.sh", "source '" + script + "'\nPATH='" + bin + "':$PATH\nCOMP_WORDS=(" + words +
                                      ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_zelvane_stats zelvane-stats\n"
                                      "for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done | sort | tr '\\n' ' '\n");
        EXPECT_EQ(std::system("bash complete.sh >complete.txt 2>&1"), 0) << words;
        return ReadBytes("complete.txt");
    };
    EXPECT_EQ(complete("zelvane-stats ''"),
              "--data --data-dir --help --help-all --lang --version book estimate floor lab odds sim ");
    EXPECT_EQ(complete("zelvane-stats s"), "sim ");
    EXPECT_EQ(complete("zelvane-stats sim --ch"), "--chart ");
    EXPECT_EQ(complete("zelvane-stats lab --ar"), "--arrive ");
    // A command takes the program's own options too.
    EXPECT_EQ(complete("zelvane-stats book --"), "--chart --csv --data --help --help-all --json --lang --since ");
    EXPECT_EQ(complete("zelvane-stats estimate --middle"), "--middle-cherry-big ");
    EXPECT_EQ(complete("zelvane-stats --data fol"), "folder ");
    EXPECT_EQ(complete("zelvane-stats sim --days ''"), "");
}

}  // namespace

namespace {

// Two machines of the floor (an event day and a collection day) beside one
// of 1 to 4: the totals by kind of day count the floor's rows alone.
TEST_F(CommandLineTest, BookTotalsByTheKindOfDayOfTheFloorsMachines) {
    WriteBytes("data/book.csv",
               "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,lend_rate,"
               "exchange_rate,end,quick_mode,setting_display\n"
               "2026-12-14T20:00:00,1,1,Center,6,1000,5,2,160,2,1000,20,48,50,50,abandon,0,0,,3,7,event,0.0500,0.0800\n"
               "2026-12-15T21:00:00,2,1,Center,1,500,1,0,80,3,0,0,45,50,50,quit,0,0\n"
               "2026-12-16T22:00:00,3,4,Classic,6,300,0,1,50,1,700,14,58,50,50,abandon,1,0,,19,8,collection\n");
    const Result table = Run("book");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("hall floor machines by the kind of their day"), std::string::npos) << table.out;
    const Result json = Run("book --json");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto out = nlohmann::json::parse(json.out);
    ASSERT_EQ(out["dayKinds"].size(), 3u);
    EXPECT_EQ(out["dayKinds"][0]["kind"], "ordinary");
    EXPECT_EQ(out["dayKinds"][0]["machines"], 0);
    EXPECT_EQ(out["dayKinds"][1]["machines"], 1);
    EXPECT_EQ(out["dayKinds"][1]["games"], 1000);
    EXPECT_EQ(out["dayKinds"][1]["resultYen"], 18000);
    EXPECT_EQ(out["dayKinds"][2]["games"], 300);
    EXPECT_EQ(out["dayKinds"][2]["resultYen"], 13000);
    EXPECT_EQ(out["all"]["machines"], 3);
    // The one row with its choice's worth: 1000 games at +0.05 a game chosen, +0.08 the best then, and
    // 1000 coins at the end of 2 x 50 lent.
    EXPECT_EQ(out["choices"]["machines"], 1);
    EXPECT_EQ(out["choices"]["games"], 1000);
    EXPECT_NEAR(out["choices"]["chosenNet"].get<double>(), 50, 1e-9);
    EXPECT_NEAR(out["choices"]["bestNet"].get<double>(), 80, 1e-9);
    EXPECT_EQ(out["choices"]["actualNet"], 900);
    EXPECT_NE(table.out.find("the choices were worth 30 coins less than the best the floor offered; luck gave +850"),
              std::string::npos)
        << table.out;
    // A book without the floor's machines has no such table.
    WriteBytes("data/book.csv", HandMadeBook);
    EXPECT_EQ(Run("book").out.find("kind of their day"), std::string::npos);
    EXPECT_FALSE(nlohmann::json::parse(Run("book --json").out).contains("dayKinds"));
}

// The game's name for the data folder works here too; --games stops at the
// closing; a --since after every machine says why nothing is counted.
TEST_F(CommandLineTest, DataDirGamesAtTheClosingAndAnEmptySince) {
    std::filesystem::create_directory("mine");
    WriteBytes("mine/money.txt", "a\r\n30\r\nb\r\n0\r\nc\r\n52\r\nd\r\n61\r\n");
    Result r = Run("--data-dir mine sim --type 1 --days 3 --setting 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("lend 52 coins per 1000 yen, exchange 61"), std::string::npos);
    EXPECT_EQ(Run("--data mine estimate --type 1 --games 8000").status, 0);
    r = Run("--data mine estimate --type 1 --games 8001");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--games"), std::string::npos) << r.err;

    WriteBytes("mine/book.csv", ReadBytes(std::string(ZELVANE_SOURCE_DIR) + "/tests/stats/golden/data/book.csv"));
    r = Run("--data mine book --since 2999-01-01");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("was played on or after 2999-01-01 (the last on "), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Today's floor of the game as the player sees it: the day, its kind, the
// clock and every counter as the floor's state file holds them, and no
// setting anywhere; no floor yet, or a damaged one, is said and answers 1.
TEST_F(CommandLineTest, TheFloorOfTodayShowsTheCountersAndNoSetting) {
    std::filesystem::create_directories("data");
    EXPECT_EQ(Run("floor --today").status, 1);
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds{};
    for (SettingOdds& o : odds) o.weight[1] = 26, o.weight[2] = 20, o.weight[3] = 14, o.weight[4] = 7, o.weight[5] = 3;
    const auto model = BuildFloorModel(FloorConfig{}, tables, odds);
    auto floor = std::make_unique<FloorState>();
    NewFloor(*floor, *model, 77);
    for (int d = 0; d < 2; ++d) {
        BeginFloorDay(*floor, *model);
        FloorPlayUntil(*floor, *model, d == 0 ? DayGames : 3000);
    }
    WriteBytes("data/floor_state.txt", FloorStateBytes(*floor));
    const Result r = Run("floor --today --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("setting"), std::string::npos) << r.out;
    const auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["day"], 2);
    EXPECT_EQ(out["kind"], DayKindName(floor->kind));
    EXPECT_EQ(out["clock"], 3000);
    ASSERT_EQ(out["machines"].size(), 20u);
    for (int m = 0; m < 20; ++m) {
        const MachineCounter& c = floor->counters[m];
        EXPECT_EQ(out["machines"][m]["games"], c.games) << m;
        EXPECT_EQ(out["machines"][m]["big"], c.big) << m;
        EXPECT_EQ(out["machines"][m]["reg"], c.reg) << m;
        EXPECT_EQ(out["machines"][m]["daysBefore"][0]["games"], c.past[0].games) << m;
    }
    const Result table = Run("floor --today");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("hall day 2, "), std::string::npos) << table.out;
    EXPECT_EQ(table.out.find("setting "), std::string::npos) << table.out;
    WriteBytes("data/floor_state.txt", "Zelvane floor 1\r\nlength 3 crc32 00000000\r\nabc");
    const Result damaged = Run("floor --today");
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("floor_state.txt"), std::string::npos) << damaged.err;
}

}  // namespace
