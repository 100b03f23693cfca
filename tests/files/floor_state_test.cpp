// The floor's state file: the serialiser and the reader agree on every
// field, a file that is no whole floor of ours is refused, the values of an
// edited one are held to their ranges, and the game moves a refused file
// aside (never over an older one) and begins a new day.
#include <filesystem>
#include <string>

#include "../support/hall_fixture.h"
#include "analysis/floor.h"
#include "files/file_io.h"
#include "files/files.h"
#include "record/record.h"

namespace {

// Builds the floor with the default config and the same default machine table and setting odds for
// every type, so tests differ only in what they change themselves. ParseFloorState is given a
// model too, and a floor only reads back against one that matches it.
std::unique_ptr<FloorModel> Model() {
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    std::array<SettingOdds, MachineTypeCount> odds;
    odds.fill(DefaultSettingOdds());
    return BuildFloorModel(FloorConfig{}, tables, odds);
}

// A floor in the middle of its third day, the player at the first free machine.
std::unique_ptr<FloorState> MiddleOfADay(const FloorModel& model) {
    // The fixed seed gives each run the same floor. Two whole days are played first so that the
    // state holds past days as well as a running one, and each day has to be begun before it is
    // played.
    auto floor = std::make_unique<FloorState>();
    NewFloor(*floor, model, 0x123456789ABCDEFull);
    for (int d = 0; d < 2; ++d) {
        BeginFloorDay(*floor, model);
        FloorPlayUntil(*floor, model, DayGames);
    }
    BeginFloorDay(*floor, model);
    // Stopping at game 2500 leaves the counters and patrons in mid-day values, which a freshly
    // begun day would not have.
    FloorPlayUntil(*floor, model, 2500);
    // With no free machine the scan ends at machineCount, and the expectation on FloorSit is what
    // reports it.
    int free = 0;
    while (free < floor->machineCount && floor->counters[free].occupant != FreeSeat) ++free;
    EXPECT_TRUE(FloorSit(*floor, free));
    for (int g = 0; g < 300; ++g) FloorTick(*floor, model);
    return floor;
}

// The body's bytes replaced and the head's length and checksum made to match.
std::string Resealed(std::string bytes, const std::string& from, const std::string& to) {
    // Both offsets step past a CR LF: the first line "Zelvane floor 1" is 15 bytes, so the length
    // line starts at 17, and the body starts after that line's own end.
    const size_t head = bytes.find("\r\n") + 2;
    const size_t body = bytes.find("\r\n", head) + 2;
    std::string rest = bytes.substr(body);
    // Only the first match in the body is replaced. Text that is not there fails the test here, so
    // a case cannot pass on an unchanged file.
    const size_t at = rest.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) rest.replace(at, from.size(), to);
    char line[64];
    // Computed after the replacement, as the size may change: "machines twenty" is 4 bytes longer
    // than "machines 20". Without a matching head the file would be refused for its length or
    // checksum and the edited value would never be tested.
    std::snprintf(line, sizeof line, "length %zu crc32 %08x\r\n", rest.size(), static_cast<unsigned>(Crc32(rest)));
    return bytes.substr(0, head) + line + rest;
}

TEST(FloorStateFile, WhatIsWrittenIsReadBackWhole) {
    const auto model = Model();
    const auto floor = MiddleOfADay(*model);
    const std::string bytes = FloorStateBytes(*floor);
    const FloorStateRead read = ParseFloorState(bytes, *model);
    ASSERT_EQ(read.state, FloorStateState::Read) << read.problem;
    // Comparing the serialised bytes covers every written field at once, without naming them here.
    EXPECT_EQ(FloorStateBytes(*read.floor), bytes);
    EXPECT_GE(read.floor->seat, 0);
    EXPECT_EQ(read.floor->seat, floor->seat);
    // The same day goes on draw for draw.
    FloorState a = *floor, b = *read.floor;
    // Run on copies, tick by tick, so a random state that was not restored shows at the first
    // differing result.
    for (int g = 0; g < 500; ++g) ASSERT_EQ(FloorTick(a, *model), FloorTick(b, *model));
    EXPECT_EQ(FloorStateBytes(a), FloorStateBytes(b));
}

TEST(FloorStateFile, NoWholeFloorOfOursIsRefused) {
    const auto model = Model();
    const std::string bytes = FloorStateBytes(*MiddleOfADay(*model));
    FloorConfig other;
    other.machinesOfType = {5, 5, 5, 6};
    std::array<MachineTable, MachineTypeCount> tables;
    tables.fill(DefaultMachineTable());
    // The type counts add up to 21 machines where the default floor has 20, so a file that is
    // whole in itself still does not fit this model.
    const auto otherModel = BuildFloorModel(other, tables, {});
    struct Case {
        const char* what;
        std::string bytes;
        const FloorModel* model;
    } cases[] = {
        {"empty", "", model.get()},
        {"another version", "Zelvane floor 2" + bytes.substr(bytes.find("\r\n")), model.get()},
        {"cut short", bytes.substr(0, bytes.size() - 9), model.get()},
        {"longer than its head", bytes + "x 1\r\n", model.get()},
        {"a byte changed", std::string(bytes).replace(bytes.size() - 3, 1, "x"), model.get()},
        {"a line that is not a value", Resealed(bytes, "machines 20", "machines twenty"), model.get()},
        {"a machine missing", Resealed(bytes, "machine.19 ", "machinx.19 "), model.get()},
        {"a seed out of range", Resealed(bytes, "seed ", "seed -"), model.get()},
        {"another floor.txt", bytes, otherModel.get()},
        {"a machine of another type", Resealed(bytes, "machine.0 1 1 ", "machine.0 1 2 "), model.get()},
    };
    // The cases edited without Resealed disagree with their head or version line; the resealed
    // ones have a correct length and checksum, so only their contents can get them refused.
    for (const Case& c : cases) {
        const FloorStateRead read = ParseFloorState(c.bytes, *c.model);
        EXPECT_EQ(read.state, FloorStateState::Refused) << c.what;
        EXPECT_STRNE(read.problem, "") << c.what;
    }
}

TEST(FloorStateFile, EditedValuesAreHeldToTheirRanges) {
    const auto model = Model();
    const auto floor = MiddleOfADay(*model);
    std::string bytes = FloorStateBytes(*floor);
    const MachineCounter& c = floor->counters[0];
    // Index, number and type are kept as they were, because a changed type refuses the whole file
    // instead of being held to a range.
    const std::string head = "machine.0 " + std::to_string(c.number) + " " + std::to_string(c.type) + " ";
    const size_t at = bytes.find(head);
    ASSERT_NE(at, std::string::npos);
    // Taken without its CR LF, so the replacement leaves the line end in place.
    const std::string line = bytes.substr(at, bytes.find("\r\n", at) - at);
    // Setting 99, a million games, more bonuses than games, a patron that is none.
    bytes = Resealed(bytes, line, head + "99 1000000 5000 5000 -7 0 150 -3");
    const FloorStateRead read = ParseFloorState(bytes, *model);
    ASSERT_EQ(read.state, FloorStateState::Read) << read.problem;
    const MachineCounter& held = read.floor->counters[0];
    // Settings are stored as an index from 0, so 99 is held to 5, the highest.
    EXPECT_EQ(read.floor->settings[0], 5);
    EXPECT_EQ(held.games, DayGames);
    EXPECT_LE(held.big + held.reg, held.games);
    EXPECT_EQ(held.gamesSinceBonus, 0);
    EXPECT_EQ(held.pastDays, 0);
    // An occupant that no patron or the player stands for leaves the machine free.
    EXPECT_NE(held.occupant, 150);
    // Dropping an occupant must not leave a one-sided link: a patron index has to point back to
    // its machine, and the player's seat has to be the machine marked with PlayerSeat.
    for (int m = 0; m < read.floor->machineCount; ++m) {
        const int o = read.floor->counters[m].occupant;
        if (o >= 0) {
            EXPECT_EQ(read.floor->patrons[o].machine, m);
        }
        if (o == PlayerSeat) {
            EXPECT_EQ(read.floor->seat, m);
        }
    }
}

// [SECTION] the game's read

struct FloorOpenTest : HallFixture {
    // GoogleTest constructs the fixture before it calls SetUp, so the flag is already set by then.
    FloorOpenTest() { dataFolder = true; }
};

TEST_F(FloorOpenTest, ARefusedFileGoesAsideBesideAnOlderOneAndANewDayBegins) {
    // The plain .bak name is taken beforehand, which forces the refused file on to .2.bak.
    WriteBytes("data/floor_state.txt.bak", "an older one");
    // The length 5 is right for "hello", so it is the checksum that does not match.
    WriteBytes("data/floor_state.txt", "Zelvane floor 1\r\nlength 5 crc32 00000000\r\nhello");
    testing::internal::CaptureStderr();
    // False is expected although the file is refused; the refusal shows in setAside and in the
    // single line on stderr.
    ASSERT_FALSE(OpenFloor());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("floor_state.txt"), std::string::npos) << told;
    EXPECT_NE(told.find("floor_state.txt.2.bak"), std::string::npos) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(ReadBytes("data/floor_state.txt.bak"), "an older one");
    EXPECT_EQ(ReadBytes("data/floor_state.txt.2.bak").substr(0, 15), "Zelvane floor 1");
    EXPECT_TRUE(hall.floor.ready);
    EXPECT_TRUE(hall.floor.setAside);
    EXPECT_EQ(hall.floor.state.day, 1);
    EXPECT_EQ(hall.floor.state.clock, 0);
    // The new floor is kept at once, and read back as it stands.
    const FloorStateRead read = ReadFloorStateFile("data", *hall.floor.model);
    // Reading from disk proves the new floor was saved during OpenFloor, with no tick or later
    // save needed.
    ASSERT_EQ(read.state, FloorStateState::Read) << read.problem;
    EXPECT_EQ(FloorStateBytes(*read.floor), FloorStateBytes(hall.floor.state));
}

TEST_F(FloorOpenTest, AFolderOrALinkInTheFilesPlaceIsRefusedWithoutACrash) {
    for (int form = 0; form < 2; ++form) {
        Restart();
        // Cleared for each form, so nothing the first round left in the folder can affect the
        // second.
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        // Form 0 puts a folder at the file's name, form 1 a link to an existing file outside the
        // data folder. Either way the game must name the file and begin day 1.
        if (form == 0) std::filesystem::create_directory("data/floor_state.txt");
        else std::filesystem::create_symlink("/etc/passwd", "data/floor_state.txt");
        testing::internal::CaptureStderr();
        ASSERT_FALSE(OpenFloor());
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("floor_state.txt"), std::string::npos) << form;
        EXPECT_TRUE(hall.floor.ready) << form;
        EXPECT_EQ(hall.floor.state.day, 1) << form;
    }
}

}  // namespace
