// The floor's state: the hall floor as it stands (the day, its kind, every
// machine's setting and counter, the patrons, the clock and the generator's
// key), on disk in one file of ours, so that a run killed in the middle of a
// day goes on with the same day.
//
// The file is plain ASCII with CR LF line ends, as the kept machine's: a
// version line, a line with the length and the CRC-32 of what follows, then
// one "name values" line per field; a machine's and a patron's lines carry
// their index after the name. One serialiser writes it; one reader takes it
// back, trusts nothing and holds every value to its range.
//
// [SECTION] the serialiser
// [SECTION] the reader
// [SECTION] the file on disk
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/floor.h"
#include "core/saturate.h"
#include "files/file_io.h"
#include "files/files.h"

namespace {

// Written at the head by SealValueLines and asked for again by ReadValueLines. When the names,
// order or number of values in a line change, this text has to change too, so that older files are
// refused by version and not misread.
constexpr const char* VersionLine = "Zelvane floor 1";
constexpr const char* FloorStateName = "floor_state.txt";
// The longest file a floor can make (200 machines with full counters), with room.
constexpr size_t FloorStateLimit = 2 * 1024 * 1024;

// [SECTION] the serialiser

std::string Indexed(const char* name, int index) { return std::string(name) + "." + std::to_string(index); }

}  // namespace

std::string FloorStateBytes(const FloorState& floor) {
    std::string body;
    // The held counts are both written and used as loop bounds, so the number in the file agrees
    // with the lines that follow and neither loop runs past its array.
    const int machines = std::clamp(floor.machineCount, 0, FloorMachinesMax);
    const int patrons = std::clamp(floor.patronCount, 0, FloorPatronsMax);
    // The seed goes as two halves, each within a long long.
    AppendValueLine(body, "seed", {static_cast<long long>(floor.seed >> 32), static_cast<long long>(floor.seed & 0xFFFFFFFFu)});
    AppendValueLine(body, "day", {floor.day, floor.kind, floor.clock, floor.seat});
    AppendValueLine(body, "machines", {machines});
    AppendValueLine(body, "patrons", {patrons, static_cast<long long>(floor.patronDraws)});
    for (int m = 0; m < machines; ++m) {
        const MachineCounter& c = floor.counters[m];
        AppendValueLine(body, Indexed("machine", m),
             {c.number, c.type, floor.settings[m], c.games, c.big, c.reg, c.gamesSinceBonus, c.net, c.occupant,
              c.pastDays});
        // One list serves three lines in turn, so it is refilled each time. The bonuses go as
        // pairs of kind and games: 3 bonuses make 6 values. No count is written, as the reader
        // takes it from the length. A machine without bonuses still gets its line, because the
        // reader refuses a machine that lacks one.
        std::vector<long long> list;
        for (int i = 0; i < std::clamp(c.historyCount, 0, FloorHistoryMax); ++i) {
            list.push_back(c.history[i].kind);
            list.push_back(c.history[i].games);
        }
        AppendValueLine(body, Indexed("bonuses", m), list);
        list.assign(c.slump.begin(), c.slump.end());
        AppendValueLine(body, Indexed("slump", m), list);
        list.clear();
        for (const DayCount& day : c.past) list.insert(list.end(), {day.games, day.big, day.reg});
        AppendValueLine(body, Indexed("past", m), list);
    }
    for (int p = 0; p < patrons; ++p) {
        const Patron& patron = floor.patrons[p];
        AppendValueLine(body, Indexed("patron", p),
             {patron.habit, patron.comesBack, patron.machine, patron.arriveAt, patron.limit, patron.lossLimit,
              patron.games, patron.net, static_cast<long long>(patron.draws)});
    }
    return SealValueLines(VersionLine, body);
}

// [SECTION] the reader

namespace {

int Held(long long value, long long min, long long max) { return static_cast<int>(std::clamp(value, min, max)); }

// The floor is a new, empty one, so a caller finds an object behind the pointer even after a
// refusal, and nothing half read from the file gets out.
FloorStateRead Refused(const char* problem) {
    FloorStateRead read;
    read.floor = std::make_shared<FloorState>();
    read.state = FloorStateState::Refused;
    read.problem = problem;
    return read;
}

}  // namespace

// Two kinds of trouble are treated differently. A broken envelope, an absent line, a seed out of
// range or machines unlike the model's refuse the whole floor; other numbers out of range are
// pulled to the nearest allowed value and reading goes on. The seats are settled last, since they
// need all machines and patrons in place.
FloorStateRead ParseFloorState(std::string_view bytes, const FloorModel& model) {
    ValueLines fields;
    switch (ReadValueLines(bytes, VersionLine, false, fields)) {
        case ValueLinesProblem::None: break;
        case ValueLinesProblem::NotOfThisVersion: return Refused("is not a floor of this version");
        case ValueLinesProblem::CutShort: return Refused("is cut short");
        case ValueLinesProblem::Checksum: return Refused("does not match its checksum");
        case ValueLinesProblem::NotAValue:
        case ValueLinesProblem::GivenTwice: return Refused("holds a line that is not a value");
    }
    // A null result means the line cannot be used, and each caller refuses on it. Only the bonuses
    // are asked for with exact false, as their number varies with the day.
    auto field = [&fields](const std::string& name, size_t count, bool exact) {
        return ValuesOf(fields, name, count, exact);
    };

    FloorStateRead read;
    read.floor = std::make_shared<FloorState>();
    FloorState& floor = *read.floor;
    const auto* seed = field("seed", 2, true);
    const auto* day = field("day", 4, true);
    const auto* machines = field("machines", 1, true);
    const auto* patrons = field("patrons", 2, true);
    if (!seed || !day || !machines || !patrons) return Refused("lacks a value of the floor");
    // The seed is refused, not clamped, since a clamped seed would be a different seed. The check
    // also protects the joining below: a low half above 32 bits, or a negative one, would spill
    // into the high half.
    if ((*seed)[0] < 0 || (*seed)[0] > 0xFFFFFFFFll || (*seed)[1] < 0 || (*seed)[1] > 0xFFFFFFFFll)
        return Refused("holds a seed out of range");
    // Halves 1 and 2 give 4294967296 + 2 = 4294967298, undoing the split in FloorStateBytes.
    floor.seed = static_cast<uint64_t>((*seed)[0]) << 32 | static_cast<uint64_t>((*seed)[1]);
    floor.day = std::max<long long>(0, (*day)[0]);
    floor.kind = Held((*day)[1], 0, DayKindCount - 1);
    floor.clock = Held((*day)[2], 0, DayGames);
    // A floor of other machines than floor.txt now stands is no floor of this hall.
    const int machineCount = static_cast<int>(model.typeOfMachine.size());
    if ((*machines)[0] != machineCount) return Refused("is from a floor that no longer matches floor.txt");
    floor.machineCount = machineCount;
    floor.patronCount = Held((*patrons)[0], 0, FloorPatronsMax);
    floor.patronDraws = static_cast<uint64_t>(std::max<long long>(0, (*patrons)[1]));
    for (int m = 0; m < machineCount; ++m) {
        MachineCounter& c = floor.counters[m];
        // The ten values stand in the order FloorStateBytes writes them; a field added there needs
        // its index here and a new count.
        const auto* head = field(Indexed("machine", m), 10, true);
        const auto* bonuses = field(Indexed("bonuses", m), 2 * FloorHistoryMax, false);
        const auto* slump = field(Indexed("slump", m), SlumpSampleCount, true);
        const auto* past = field(Indexed("past", m), 3 * FloorPastDays, true);
        // An odd number of bonus values would leave a kind without its games.
        if (!head || !bonuses || !slump || !past || bonuses->size() % 2 != 0)
            return Refused("lacks a value of a machine");
        // The total alone does not prove the same floor: 10 machines of one type and 20 of another
        // make 30, and so do 20 and 10. The type is therefore compared machine by machine.
        if ((*head)[1] != model.typeOfMachine[m]) return Refused("is from a floor that no longer matches floor.txt");
        // The number follows from the index and the type from the model; the number in the file is
        // not used.
        c.number = m + 1;
        c.type = model.typeOfMachine[m];
        floor.settings[m] = static_cast<int8_t>(Held((*head)[2], 0, SettingCount - 1));
        // Order matters here: games limits big, and what big leaves limits reg. With games at 10,
        // a big of 7 and a reg of 5 become 7 and 3, so the bonuses never exceed the games. The
        // past days below keep the same rule.
        c.games = Held((*head)[3], 0, DayGames);
        c.big = Held((*head)[4], 0, c.games);
        c.reg = Held((*head)[5], 0, c.games - c.big);
        c.gamesSinceBonus = Held((*head)[6], 0, c.games);
        c.net = ClampToInt((*head)[7]);
        c.occupant = Held((*head)[8], PlayerSeat, FloorPatronsMax - 1);
        c.pastDays = Held((*head)[9], 0, FloorPastDays);
        c.historyCount = static_cast<int>(bonuses->size() / 2);
        for (int i = 0; i < c.historyCount; ++i) {
            c.history[i].kind = static_cast<int8_t>(Held((*bonuses)[2 * i], 1, 2));
            c.history[i].games = static_cast<int16_t>(Held((*bonuses)[2 * i + 1], 0, DayGames));
        }
        for (int i = 0; i < SlumpSampleCount; ++i) c.slump[i] = ClampToInt((*slump)[i]);
        for (int d = 0; d < FloorPastDays; ++d) {
            DayCount& count = c.past[d];
            count.games = Held((*past)[3 * d], 0, DayGames);
            count.big = Held((*past)[3 * d + 1], 0, count.games);
            count.reg = Held((*past)[3 * d + 2], 0, count.games - count.big);
        }
    }
    for (int p = 0; p < floor.patronCount; ++p) {
        const auto* one = field(Indexed("patron", p), 9, true);
        if (!one) return Refused("lacks a value of a patron");
        Patron& patron = floor.patrons[p];
        patron.habit = static_cast<int8_t>(Held((*one)[0], 0, PatronHabitCount - 1));
        patron.comesBack = static_cast<int8_t>(Held((*one)[1], 0, 100));
        patron.machine = Held((*one)[2], FreeSeat, machineCount - 1);
        patron.arriveAt = Held((*one)[3], -1, DayGames);
        patron.limit = Held((*one)[4], 0, 1000000);
        patron.lossLimit = Held((*one)[5], 0, 1000000);
        patron.games = Held((*one)[6], 0, DayGames);
        patron.net = ClampToInt((*one)[7]);
        patron.draws = static_cast<uint64_t>(std::clamp<long long>((*one)[8], 0, 1000000));
    }
    // Who sits where holds together: a machine's occupant is a patron who sits
    // there, or the player at the seat; anything else is a free machine.
    for (int m = 0; m < machineCount; ++m) floor.counters[m].occupant = FreeSeat;
    // The patrons' own lines decide, in index order, and replace the occupants read above. If
    // patrons 3 and 7 both name machine 12, patron 3 keeps it and patron 7 is left without a seat.
    for (int p = 0; p < floor.patronCount; ++p) {
        Patron& patron = floor.patrons[p];
        if (patron.machine < 0) continue;
        if (floor.counters[patron.machine].occupant != FreeSeat) {
            patron.machine = FreeSeat;
            continue;
        }
        floor.counters[patron.machine].occupant = p;
    }
    // The player comes after the patrons and gets the seat only if none of them holds it;
    // otherwise the player is left at no machine. Seat and occupant are set together, so the two
    // agree.
    const int seat = Held((*day)[3], FreeSeat, machineCount - 1);
    floor.seat = FreeSeat;
    if (seat >= 0 && floor.counters[seat].occupant == FreeSeat) {
        floor.seat = seat;
        floor.counters[seat].occupant = PlayerSeat;
    }
    read.state = FloorStateState::Read;
    return read;
}

// [SECTION] the file on disk

std::string FloorStatePath(const std::string& folder) { return folder + "/" + FloorStateName; }

// Only picks a name and moves nothing: floor_state.txt.bak first, then floor_state.txt.2.bak,
// floor_state.txt.3.bak and so on. The limit on n makes the search end.
std::string FloorStateAsidePath(const std::string& folder) {
    const std::string base = FloorStatePath(folder);
    std::error_code error;
    if (!std::filesystem::exists(base + ".bak", error)) return base + ".bak";
    for (int n = 2;; ++n) {
        const std::string path = base + "." + std::to_string(n) + ".bak";
        if (!std::filesystem::exists(path, error) || n >= 1000) return path;
    }
}

FloorStateRead ReadFloorStateFile(const std::string& folder, const FloorModel& model) {
    const std::string path = FloorStatePath(folder);
    struct stat info {};
    // lstat looks at the name itself; stat would follow a link, and the link test below could then
    // never be true.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            // No file is not a refusal: the state keeps its initial value, so the caller can tell
            // a first start from a damaged floor.
            FloorStateRead missing;
            missing.floor = std::make_shared<FloorState>();
            return missing;
        }
        FloorStateRead read = Refused("cannot be read");
        read.error = errno;
        return read;
    }
    if (S_ISLNK(info.st_mode)) return Refused("is a symbolic link, not a floor");
    FILE* file = fileSteps.openToRead(path.c_str());
    if (file == nullptr) {
        FloorStateRead read = Refused("cannot be read");
        read.error = errno;
        return read;
    }
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    size_t got;
    // The size is tested before each read, so at most one buffer (65536 bytes) is taken beyond the
    // limit. That excess is what lets the size check below recognise a file that is too long.
    while (bytes.size() <= FloorStateLimit && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
        bytes.append(buffer.data(), got);
    const bool failed = std::ferror(file) != 0;
    // Kept before fclose, which may change errno.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        FloorStateRead read = Refused("cannot be read");
        read.error = error;
        return read;
    }
    if (bytes.size() > FloorStateLimit) return Refused("is far larger than a floor");
    return ParseFloorState(bytes, model);
}

bool WriteFloorStateFile(const std::string& folder, const FloorState& floor) {
    return ReplaceFile(FloorStatePath(folder).c_str(), FloorStateBytes(floor));
}

// On false the file is still under its old name, and aside holds the name that was tried.
bool SetFloorStateAside(const std::string& folder, std::string& aside) {
    const std::string path = FloorStatePath(folder);
    aside = FloorStateAsidePath(folder);
    if (fileSteps.rename(path.c_str(), aside.c_str()) != 0) return false;
    fileSteps.saved(path.c_str());
    return true;
}
