// Whole outputs of zelvane-stats against files kept in tests/stats/golden:
// odds, a small simulation, an estimate and the balance book, as a table,
// CSV and JSON, run in a copy of the fixture folder (a book whose lend and
// exchange rates differ, dates whose month and day differ, the other files
// missing so that the default tables and the wallet's 47 and 60 stand). CSV
// and JSON are read back by column name too, so that a swapped column fails
// even where a golden file was written anew. The README's examples are run
// the same way and must print what the README shows.
//
// ZELVANE_UPDATE_GOLDEN=1 writes the golden files from the program instead.
#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "../support/hall_fixture.h"

namespace {

const std::filesystem::path Golden = std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests/stats/golden";

// stdout of a shell command run in the working folder, with
// "zelvane-stats" standing for the program under test.
std::string Shell(std::string command, int* status = nullptr) {
    const std::regex program(R"(^zelvane-stats|(\| *)zelvane-stats)");
    command = std::regex_replace(command, program, std::string("$1") + ZELVANE_STATS_PROGRAM);
    const int raw = std::system((command + " >out.txt 2>err.txt").c_str());
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return ReadBytes("out.txt");
}

struct GoldenTest : HallFixture {
    GoldenTest() { startKit = false; }
    void SetUp() override {
        HallFixture::SetUp();
        std::filesystem::copy(Golden / "data", "data", std::filesystem::copy_options::recursive);
    }

    // The output against its golden file (or the file written anew).
    static void ExpectGolden(const std::string& args, const std::string& file) {
        int status = -1;
        const std::string out = Shell("zelvane-stats " + args, &status);
        EXPECT_EQ(status, 0) << args << "\n" << ReadBytes("err.txt");
        const char* update = std::getenv("ZELVANE_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::ofstream(Golden / file, std::ios::binary) << out;
            return;
        }
        EXPECT_EQ(out, ReadBytes(Golden / file)) << args << " against " << file;
    }
};

// A CSV text as rows of named fields: the header names the columns.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        if (!line.empty() && line.back() == ',') fields.push_back("");
        if (header.empty()) {
            header = fields;
            continue;
        }
        EXPECT_EQ(fields.size(), header.size()) << line;
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

TEST_F(GoldenTest, Odds) {
    ExpectGolden("odds --type 4", "odds_type4.txt");
    ExpectGolden("odds --type 1 --csv", "odds_type1.csv");
    ExpectGolden("odds --type 1 --json", "odds_type1.json");

    // Read by name: setting 1's share is the first of the setting odds, its
    // single BIG weight the table's, the mix's payout the share-weighted one.
    const auto rows = ReadCsv(Shell("zelvane-stats odds --type 1 --csv"));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].at("setting"), "1");
    EXPECT_EQ(rows[0].at("share_percent"), "30");
    EXPECT_EQ(rows[5].at("share_percent"), "3");
    EXPECT_EQ(rows[0].at("single_big_weight"), "163");
    EXPECT_EQ(rows[0].at("payout_numerator"), "188615");
    EXPECT_EQ(rows[0].at("payout_denominator"), "196608");
    EXPECT_EQ(rows[6].at("setting"), "mix");
    EXPECT_EQ(rows[6].at("payout_percent"), "99.92");
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats odds --type 1 --json"));
    EXPECT_EQ(json["types"][0]["settings"][5]["sharePercent"], 3);
    EXPECT_EQ(json["types"][0]["settings"][5]["payoutRate"]["percent"], 111.09);
}

TEST_F(GoldenTest, SmallSimulation) {
    const std::string args = "sim --type 1 --setting 5 --days 40 --games 1500 --seed 7 --threads 1";
    ExpectGolden(args, "sim_small.txt");
    ExpectGolden(args + " --csv", "sim_small.csv");
    ExpectGolden("sim --type 3 --mix --days 40 --games 1500 --seed 7 --threads 2 --lend 52 --exchange 61 --json",
                 "sim_mix.json");

    // The wallet's rates where none are given: lend 47, exchange 60, each in its column.
    const auto rows = ReadCsv(Shell("zelvane-stats " + args + " --csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("lend_rate"), "47");
    EXPECT_EQ(rows[0].at("exchange_rate"), "60");
    EXPECT_EQ(rows[0].at("setting"), "5");
    EXPECT_EQ(rows[0].at("days"), "40");
    EXPECT_EQ(rows[0].at("games"), "1500");
    // The CSV and the table are the same run: the median net coins agree.
    const std::string table = Shell("zelvane-stats " + args);
    std::smatch net;
    ASSERT_TRUE(std::regex_search(table, net, std::regex(R"(net coins +(-?\d+) +(-?\d+) +(-?\d+))")));
    EXPECT_EQ(rows[0].at("net_coins_p50"), net[3].str());
    EXPECT_EQ(rows[0].at("net_coins_p5"), net[1].str());
    const nlohmann::json mix = nlohmann::json::parse(Shell(
        "zelvane-stats sim --type 3 --mix --days 40 --games 1500 --seed 7 --threads 2 --lend 52 --exchange 61 --json"));
    EXPECT_EQ(mix["lendRate"], 52);
    EXPECT_EQ(mix["exchangeRate"], 61);
    EXPECT_EQ(mix["runs"][0]["setting"], nullptr);
    EXPECT_EQ(mix["runs"][0]["settingsDrawnPercent"].size(), 6u);
}

TEST_F(GoldenTest, Estimate) {
    const std::string args =
        "estimate --type 2 --games 4200 --single-big 12 --cherry-big 4 --middle-cherry-big 1 --single-reg 9 "
        "--cherry-reg 5 --grape 702";
    ExpectGolden(args, "estimate.txt");
    ExpectGolden(args + " --csv", "estimate.csv");
    ExpectGolden(args + " --json", "estimate.json");

    const auto rows = ReadCsv(Shell("zelvane-stats " + args + " --csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("single_big"), "12");
    EXPECT_EQ(rows[0].at("cherry_big"), "4");
    EXPECT_EQ(rows[0].at("single_reg"), "9");
    EXPECT_EQ(rows[0].at("cherry_reg"), "5");
    EXPECT_EQ(rows[0].at("middle_cherry_big"), "1");
    EXPECT_EQ(rows[0].at("grape"), "702");
    // No games yet: the estimate is the setting odds themselves (30, 26, 20,
    // 14, 7 and 3 % by default), setting 1 first.
    const auto prior = ReadCsv(Shell("zelvane-stats estimate --type 2 --games 0 --csv"));
    ASSERT_EQ(prior.size(), 1u);
    const char* shares[] = {"30.0000", "26.0000", "20.0000", "14.0000", "7.0000", "3.0000"};
    for (int s = 1; s <= 6; ++s) {
        EXPECT_EQ(prior[0].at("setting_" + std::to_string(s) + "_percent"), shares[s - 1]) << s;
    }
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats " + args + " --json"));
    EXPECT_EQ(json["counts"]["middleCherryBig"], 1);
    EXPECT_EQ(json["settings"][0]["setting"], 1);
}

// Counts left out are unknown: the table names them, CSV leaves their
// fields empty and JSON gives null. Playing on: the machine 2000 games
// before the closing, 1000 more and the 2000 to the closing.
TEST_F(GoldenTest, EstimateWithCountsLeftOutAndPlayingOn) {
    const std::string unknown = "estimate --type 1 --games 3000 --single-big 9 --single-reg 9";
    ExpectGolden(unknown, "estimate_unknown.txt");
    ExpectGolden(unknown + " --csv", "estimate_unknown.csv");
    const auto rows = ReadCsv(Shell("zelvane-stats " + unknown + " --csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("single_big"), "9");
    EXPECT_EQ(rows[0].at("grape"), "");
    EXPECT_EQ(rows[0].at("cherry_big"), "");
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats " + unknown + " --grape 0 --json"));
    EXPECT_EQ(json["counts"]["grape"], 0);  // given as 0: a count
    EXPECT_EQ(json["counts"]["cherryReg"], nullptr);

    const std::string more =
        "estimate --type 1 --games 6000 --single-big 20 --single-reg 18 --grape 980 --more --coins 400 --days 100 "
        "--seed 3";
    ExpectGolden(more, "estimate_more.txt");
    ExpectGolden(more + " --csv", "estimate_more.csv");
    ExpectGolden(more + " --json", "estimate_more.json");
    const auto horizons = ReadCsv(Shell("zelvane-stats " + more + " --csv"));
    ASSERT_EQ(horizons.size(), 2u);
    EXPECT_EQ(horizons[0].at("games"), "6000");
    EXPECT_EQ(horizons[0].at("moreGames"), "1000");
    EXPECT_EQ(horizons[0].at("coins"), "400");
    EXPECT_EQ(horizons[1].at("lendRate"), "47");
    const nlohmann::json playOn = nlohmann::json::parse(Shell("zelvane-stats " + more + " --json"))["playOn"];
    ASSERT_EQ(playOn["horizons"].size(), 2u);
    EXPECT_EQ(playOn["horizons"][0]["moreGames"], 1000);
    EXPECT_EQ(playOn["horizons"][1]["moreGames"], 2000);  // to the closing
    EXPECT_EQ(playOn["simulatedDays"], 100);
    EXPECT_EQ(playOn["exchangeRate"], 60);
    EXPECT_LT(playOn["horizons"][0]["netCoinsP5"], playOn["horizons"][0]["netCoinsP95"]);
}

TEST_F(GoldenTest, Book) {
    ExpectGolden("book", "book.txt");
    ExpectGolden("book --csv", "book.csv");
    ExpectGolden("book --json --since 2026-12-03", "book_since.json");

    // Money in and out, coins in and out, each in its own column: the first
    // machine put in 2 (94 coins at 47) and ended with 1200 coins.
    const auto rows = ReadCsv(Shell("zelvane-stats book --csv --since 2026-11-28"));
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0].at("machines"), "4");
    EXPECT_EQ(rows[0].at("money_in"), "18");
    EXPECT_EQ(rows[0].at("money_out"), "33");
    EXPECT_EQ(rows[0].at("result_yen"), "15000");
    EXPECT_EQ(rows[0].at("coins_in"), "12600");
    // Coins out: the bets plus each machine's coins at the end less the
    // coins its money bought at 47 a thousand yen.
    EXPECT_EQ(rows[0].at("coins_out"), std::to_string(12600 + 1200 + 0 + 700 + 140 - 47 * 18));
    EXPECT_EQ(rows[1].at("name"), "Center");
    EXPECT_EQ(rows[1].at("coins_out"), std::to_string(4500 + 1200 - 47 * 5));
    EXPECT_EQ(rows[3].at("name"), "Couple");
    EXPECT_EQ(rows[3].at("payout_percent"), "");  // nothing played: no payout
    EXPECT_EQ(rows[6].at("name"), "2");           // setting 2: the Ladies machine
    EXPECT_EQ(rows[6].at("games"), "2400");
    // From December 3rd: the machine of November 28th is left out; read
    // with month and day swapped, the 10th of December would be October 12th.
    const nlohmann::json since = nlohmann::json::parse(Shell("zelvane-stats book --json --since 2026-12-03"));
    EXPECT_EQ(since["all"]["machines"], 3);
    EXPECT_EQ(since["since"], "2026-12-03");
    EXPECT_EQ(since["types"][2]["payoutPercent"], nullptr);
    EXPECT_EQ(nlohmann::json::parse(Shell("zelvane-stats book --json --since 2026-12-10"))["all"]["machines"], 1);
}

// Luck against expectation, from the fixture's book and the default
// tables: the Classic machine of setting 6 played 300 games, whose expected
// net coins are the table's payouts summed over its draws, by hand here.
TEST_F(GoldenTest, BookLuck) {
    const nlohmann::json luck = nlohmann::json::parse(Shell("zelvane-stats book --json"))["luck"];
    EXPECT_EQ(luck["all"]["machines"], 4);
    EXPECT_EQ(luck["unknownMachines"], 0);
    const nlohmann::json& classic = luck["types"][3];
    EXPECT_EQ(classic["name"], "Classic");
    // Setting 6: single BIG 196 and cherry BIG 56 and middle 20 pay 311; REGs
    // 196 and 76 pay 116; grape 10743 pays 7, corner cherry 1840 pays 2,
    // replay 8977 pays 3; every game bets 3.
    const double paid = (196 + 56 + 20) * 311.0 + (196 + 76) * 116.0 + 10743 * 7.0 + 1840 * 2.0 + 8977 * 3.0;
    EXPECT_NEAR(classic["expectedNetCoins"].get<double>(), 300 * (paid / 65536 - 3), 1e-4);
    EXPECT_EQ(classic["actualNetCoins"], 700 - 47);
    EXPECT_EQ(classic["actualMoney"], 10);
    // 47 coins lent plus the 116 expected, exchanged at 60: 2 thousand yen back for 1 put in.
    EXPECT_EQ(classic["expectedMoney"], (47 + 116) / 60 - 1);
    EXPECT_GT(classic["luckierThanPercent"].get<double>(), 50);
    EXPECT_EQ(luck["types"][2]["luckierThanPercent"], nullptr);  // no Couple machine
}

// The hall's mix as played, against a hand count: two Center machines of
// settings 1 and 6 under odds of 30, 26, 20, 14, 7 and 3 %. The pair has
// the chance 2 x 0.30 x 0.03 = 0.018; the pairs no likelier (5-6, 6-6, 5-5,
// 4-6, 3-6, 2-6 and 1-6) add up to 0.064. With --prior book, the estimate
// starts from the odds as 100 machines plus those two.
TEST_F(GoldenTest, TheHallsMixAndThePriorFromTheBook) {
    const nlohmann::json mix = nlohmann::json::parse(Shell("zelvane-stats book --json"))["mix"];
    ASSERT_EQ(mix.size(), 3u);  // no Couple machine
    EXPECT_EQ(mix[0]["name"], "Center");
    EXPECT_EQ(mix[0]["met"], nlohmann::json::parse("[1, 0, 0, 0, 0, 1]"));
    EXPECT_EQ(mix[0]["test"], "exact multinomial");
    EXPECT_NEAR(mix[0]["pValue"].get<double>(), 0.064, 1e-9);
    EXPECT_EQ(mix[0]["inWords"],
              "chance alone gives a mix this far from the files' odds 1 time in 20 or more; settings 4 to 6: 1 met, "
              "0.48 from the odds (more high settings than the files give)");
    EXPECT_EQ(mix[0]["metHigh"], 1);
    EXPECT_NEAR(mix[2]["pValue"].get<double>(), 0.03, 1e-9);  // one Classic machine of setting 6

    const std::string args = "estimate --type 1 --games 3000 --single-big 9 --single-reg 9 --prior book";
    ExpectGolden(args, "estimate_prior_book.txt");
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats " + args + " --json"));
    EXPECT_EQ(json["prior"]["machines"], 2);
    EXPECT_NEAR(json["prior"]["percent"][0].get<double>(), 100 * 31.0 / 102, 1e-4);
    EXPECT_NEAR(json["prior"]["percent"][5].get<double>(), 100 * 4.0 / 102, 1e-4);
    // The files' prior without the option: the same counts, the same as ever.
    EXPECT_EQ(nlohmann::json::parse(Shell("zelvane-stats estimate --type 1 --games 3000 --single-big 9 --single-reg 9 --json"))
                  .count("prior"),
              0u);
}

// The floor file's model as read (the fixture has none: the defaults, and
// the ordinary day's mix from the default setting odds), days played on it,
// and a small lab run whose rules are read back by name.
TEST_F(GoldenTest, FloorAndLab) {
    ExpectGolden("floor", "floor.txt");
    ExpectGolden("floor --json", "floor.json");
    ExpectGolden("floor --days 2 --seed 4 --csv", "floor_days.csv");
    const nlohmann::json model = nlohmann::json::parse(Shell("zelvane-stats floor --json"));
    EXPECT_EQ(model["machines"], 20);
    EXPECT_EQ(model["keepPercent"], 30);
    EXPECT_EQ(model["kinds"][0]["kind"], "ordinary");
    EXPECT_EQ(model["kinds"][0]["daysIn30"], 20);
    EXPECT_EQ(model["kinds"][0]["mixes"][3]["settingPercent"], nlohmann::json::parse("[30, 26, 20, 14, 7, 3]"));
    EXPECT_EQ(model["kinds"][2]["mixes"][0]["settingPercent"], nlohmann::json::parse("[70, 20, 8, 1, 1, 0]"));
    const nlohmann::json days = nlohmann::json::parse(Shell("zelvane-stats floor --days 3 --seed 4 --json"));
    ASSERT_EQ(days["days"].size(), 3u);
    const nlohmann::json& machine = days["days"][2]["machines"][19];
    EXPECT_EQ(machine["number"], 20);
    EXPECT_EQ(machine["type"], 4);
    EXPECT_GE(machine["setting"].get<int>(), 1);
    EXPECT_LE(machine["big"].get<int>() + machine["reg"].get<int>(), machine["games"].get<int>());
    EXPECT_EQ(days["days"][0]["kind"], nlohmann::json::parse(Shell("zelvane-stats floor --days 1 --seed 4 --json"))["days"][0]["kind"]);

    const std::string lab = "lab random \"due:drought 300:move\" estimate:estimate=20:home --days 30 --seed 2 --threads 2";
    ExpectGolden(lab, "lab_small.txt");
    ExpectGolden(lab + " --csv", "lab_small.csv");
    ExpectGolden(lab + " --json --lend 50 --exchange 56", "lab_small.json");
    const auto rows = ReadCsv(Shell("zelvane-stats " + lab + " --csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].at("rule"), "due:drought 300:move");
    EXPECT_EQ(rows[2].at("rule"), "estimate:estimate 20:home");
    EXPECT_EQ(rows[0].at("lend_rate"), "47");
    EXPECT_EQ(rows[0].at("difference_per_day"), "");
    // The same figures on one thread.
    EXPECT_EQ(ReadCsv(Shell("zelvane-stats lab random \"due:drought 300:move\" estimate:estimate=20:home --days 30 --seed 2 "
                            "--threads 1 --csv")),
              rows);
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats " + lab + " --json --lend 50 --exchange 56"));
    EXPECT_EQ(json["lendRate"], 50);
    EXPECT_EQ(json["exchangeRate"], 56);
    EXPECT_EQ(json["rules"][0]["differencePerDay"], nullptr);
    EXPECT_EQ(json["rules"][1]["rule"], "due:drought 300:move");
    // Rules and rates the lab cannot take.
    for (const char* bad : {"lab best:best=3", "lab random:drought", "lab random --lend 2", "lab random --exchange 3001",
                            "lab random --arrive midnight", "lab"}) {
        int status = -1;
        Shell(std::string("zelvane-stats ") + bad, &status);
        EXPECT_EQ(status, 2) << bad;
    }
}

// The start a kind of day gives: the floor file's mix for that type, said in
// the output; with no games the chances are that mix; the ordinary day's is
// the setting odds file's, the same as without the option.
TEST_F(GoldenTest, EstimateFromAKindOfDay) {
    const nlohmann::json event =
        nlohmann::json::parse(Shell("zelvane-stats estimate --type 2 --games 0 --day event --json"));
    EXPECT_EQ(event["prior"]["from"], "day");
    EXPECT_EQ(event["prior"]["kind"], "event");
    const double mix[] = {15, 40, 25, 15, 2, 3};
    for (int s = 0; s < 6; ++s) {
        EXPECT_NEAR(event["prior"]["percent"][s].get<double>(), mix[s], 1e-9) << s;
        EXPECT_NEAR(event["settings"][s]["percent"].get<double>(), mix[s], 1e-3) << s;
    }
    const std::string counts = "estimate --type 1 --games 3000 --big 13 --reg 6";
    const nlohmann::json ordinary = nlohmann::json::parse(Shell("zelvane-stats " + counts + " --day ordinary --json"));
    const nlohmann::json files = nlohmann::json::parse(Shell("zelvane-stats " + counts + " --json"));
    EXPECT_EQ(ordinary["settings"], files["settings"]);
    const std::string table = Shell("zelvane-stats " + counts + " --day collection");
    EXPECT_NE(table.find("prior from the floor file: the mix of a collection day for this type: 70.00 20.00 8.00 1.00 "
                         "1.00 0.00 %"),
              std::string::npos)
        << table;
    int status = -1;
    Shell("zelvane-stats " + counts + " --day holiday", &status);
    EXPECT_EQ(status, 2);
    Shell("zelvane-stats " + counts + " --day event --prior book", &status);
    EXPECT_EQ(status, 2);
}

// A data counter's totals: the table and JSON as kept, the totals read back
// by name, and the high settings' chances the sums of the settings' own.
TEST_F(GoldenTest, EstimateFromTotals) {
    const std::string args = "estimate --type 1 --games 3000 --big 13 --reg 6 --grape 480";
    ExpectGolden(args, "estimate_totals.txt");
    ExpectGolden(args + " --json", "estimate_totals.json");
    const nlohmann::json json = nlohmann::json::parse(Shell("zelvane-stats " + args + " --json"));
    EXPECT_EQ(json["counts"]["bigTotal"], 13);
    EXPECT_EQ(json["counts"]["regTotal"], 6);
    EXPECT_EQ(json["counts"]["singleBig"], nullptr);
    double atLeast4 = 0;
    for (int s = 3; s < 6; ++s) atLeast4 += json["settings"][s]["percent"].get<double>();
    EXPECT_NEAR(json["atLeast4"].get<double>(), atLeast4, 2e-4);
    EXPECT_EQ(json["setting6"], json["settings"][5]["percent"]);
    const auto rows = ReadCsv(Shell("zelvane-stats " + args + " --csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("big_total"), "13");
    EXPECT_EQ(rows[0].at("single_big"), "");
    // A count given apart past its total is the arguments' fault.
    int status = -1;
    Shell("zelvane-stats estimate --type 1 --games 3000 --big 3 --single-big 5", &status);
    EXPECT_EQ(status, 2);
}

// Each fenced example of the README that starts with "$ " is run in the
// fixture folder in the README's order, and prints exactly what follows it.
TEST_F(GoldenTest, TheReadmeShowsWhatTheProgramPrints) {
    const std::string readme = ReadBytes(std::filesystem::path(ZELVANE_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(readme.empty());
    const std::regex block("```\\n\\$ ([^\\n]*)\\n([\\s\\S]*?)```");
    int examples = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block); it != std::sregex_iterator(); ++it) {
        const std::string command = (*it)[1];
        if (command.rfind("zelvane-stats", 0) != 0 && command.rfind("cat ", 0) != 0) continue;
        ++examples;
        int status = -1;
        EXPECT_EQ(Shell(command, &status), (*it)[2].str()) << command;
        EXPECT_EQ(status, 0) << command << "\n" << ReadBytes("err.txt");
    }
    EXPECT_GE(examples, 5);  // odds, sim, estimate, the book and its table: none went missing
}

}  // namespace
