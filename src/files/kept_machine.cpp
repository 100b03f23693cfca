// The kept machine: the machine being played, on disk in one file of ours,
// so that a run killed in the middle can go on where it stopped.
//
// The file is plain ASCII with CR LF line ends: a version line, a line with
// the length and the CRC-32 of what follows, then one "name values" line per
// field. One serialiser writes it, one reader takes it back and trusts
// nothing: a file that is not exactly a whole save of this version is no
// save at all, and every value is held to the range the hall gives it.
//
// [SECTION] the fields, as a table
// [SECTION] the serialiser
// [SECTION] the reader
// [SECTION] the file on disk
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/floor_config.h"
#include "core/outcomes.h"
#include "core/saturate.h"
#include "files/file_io.h"
#include "files/files.h"

namespace {

constexpr const char* VersionLine = "Zelvane kept machine 1";
constexpr const char* KeptName = "kept_machine.txt";
constexpr const char* KeptAsideName = "kept_machine.txt.bak";
// The machine's identity: installation time and generator word. Missing in
// a file kept before identities were; such a machine has none.
constexpr const char* IdentityName = "machine";

// [SECTION] the fields, as a table

// A scalar field and the range the reader holds it to.
struct KeptValue {
    const char* name;
    int MachineSession::*field;
    int min, max;
};

constexpr int Any = 0;  // with max Any as well: the whole range of an int
constexpr KeptValue sessionValues[] = {
    {"type", &MachineSession::machineType, 1, MachineTypeCount},
    {"setting", &MachineSession::setting, 0, 5},
    {"coins", &MachineSession::coins, Any, Any},
    {"difference", &MachineSession::difference, Any, Any},
    {"investment", &MachineSession::investment, 1, INT_MAX},
    {"games", &MachineSession::gamesPlayed, 0, DayGames},
    {"games-since-bonus", &MachineSession::gamesSinceBonus, 0, DayGames},
    {"big", &MachineSession::bigCount, 0, DayGames},
    {"reg", &MachineSession::regCount, 0, DayGames},
    {"single-big", &MachineSession::singleBigCount, 0, DayGames},
    {"cherry-big", &MachineSession::cherryBigCount, 0, DayGames},
    {"single-reg", &MachineSession::singleRegCount, 0, DayGames},
    {"cherry-reg", &MachineSession::cherryRegCount, 0, DayGames},
    {"grapes", &MachineSession::grapeCount, 0, DayGames},
    {"most-coins", &MachineSession::maxCoinsInHand, Any, Any},
    {"most-difference", &MachineSession::maxDifference, 0, INT_MAX},
    {"least-difference", &MachineSession::minDifference, INT_MIN, 0},
};

// The wallet's fields in the wallet file's order.
constexpr int Wallet::*walletFields[] = {
    &Wallet::funds,    &Wallet::gameOverCount, &Wallet::lendRate,        &Wallet::exchangeRate,   &Wallet::days,
    &Wallet::bestDays, &Wallet::bestFunds,     &Wallet::bestCoinsInHand, &Wallet::bestDifference,
};

// The table: every outcome's six weights in lottery order, then the lamp.
constexpr int TableValues = OutcomeCount * 6 + 2;
// The longest file a save can make, with room to spare; a larger one is no save.
constexpr size_t KeptLimit = 64 * 1024;

std::vector<int> TableOf(const MachineTable& table) {
    std::vector<int> values;
    for (const OutcomeRow& row : outcomeTable) {
        if (row.weights == nullptr) continue;
        for (int s = 0; s < 6; ++s) values.push_back((table.*row.weights)[s]);
    }
    values.push_back(table.lampX);
    values.push_back(table.lampY);
    return values;
}

// [SECTION] the serialiser

}  // namespace

std::string KeptMachineBytes(const KeptMachine& kept) {
    const MachineSession& m = kept.session;
    std::string body;
    for (const KeptValue& value : sessionValues) AppendValueLine(body, value.name, {m.*value.field});
    std::vector<long long> list;
    for (int value : TableOf(kept.table)) list.push_back(value);
    AppendValueLine(body, "table", list);
    list.assign(std::begin(m.slumpSamples), std::end(m.slumpSamples));
    AppendValueLine(body, "samples", list);
    list.clear();
    const int records = std::clamp(m.historyCount, 0, HistorySize);
    for (int i = 0; i < records; ++i) {
        list.push_back(m.history[i].kind);
        list.push_back(m.history[i].games);
    }
    AppendValueLine(body, "history", list);
    list.clear();
    for (int Wallet::*field : walletFields) list.push_back(kept.wallet.*field);
    AppendValueLine(body, "wallet", list);
    AppendValueLine(body, "modes", {kept.quickMode, kept.settingDisplay});
    list.assign(1, kept.randNext);
    list.insert(list.end(), std::begin(kept.randWords), std::end(kept.randWords));
    AppendValueLine(body, "random", list);
    AppendValueLine(body, IdentityName, {kept.identity.installedAt, kept.identity.generator});
    // Only a machine of the floor says so, so a machine of 1 to 4 is kept as before.
    if (kept.floorMachine != 0) AppendValueLine(body, "floor-machine", {kept.floorMachine, kept.floorGames});

    return SealValueLines(VersionLine, body);
}

// [SECTION] the reader

namespace {

int Held(long long value, int min, int max) {
    if (min == Any && max == Any) return ClampToInt(value);
    return static_cast<int>(std::clamp<long long>(value, min, max));
}

KeptRead Refused(const char* problem) {
    KeptRead read;
    read.state = KeptState::Refused;
    read.problem = problem;
    return read;
}

}  // namespace

KeptRead ParseKeptMachine(std::string_view bytes) {
    ValueLines fields;
    switch (ReadValueLines(bytes, VersionLine, true, fields)) {
        case ValueLinesProblem::None: break;
        case ValueLinesProblem::NotOfThisVersion: return Refused("is not a kept machine of this version");
        case ValueLinesProblem::CutShort: return Refused("is cut short");
        case ValueLinesProblem::Checksum: return Refused("does not match its checksum");
        case ValueLinesProblem::NotAValue: return Refused("holds a line that is not a value");
        case ValueLinesProblem::GivenTwice: return Refused("gives a value twice");
    }
    auto field = [&fields](const char* name, size_t count, bool exact) { return ValuesOf(fields, name, count, exact); };

    KeptRead read;
    MachineSession& m = read.kept.session;
    for (const KeptValue& value : sessionValues) {
        const std::vector<long long>* one = field(value.name, 1, true);
        if (one == nullptr) return Refused("lacks a value of the machine");
        m.*value.field = Held((*one)[0], value.min, value.max);
    }
    // A type that is not one of the hall's has no table to go with it.
    if ((*field("type", 1, true))[0] != m.machineType) return Refused("is from a table that no longer matches");
    const std::vector<long long>* table = field("table", TableValues, true);
    if (table == nullptr) return Refused("is from a table that no longer matches");
    int next = 0;
    for (const OutcomeRow& row : outcomeTable) {
        if (row.weights == nullptr) continue;
        for (int s = 0; s < 6; ++s) (read.kept.table.*row.weights)[s] = ClampToInt((*table)[next++]);
    }
    read.kept.table.lampX = ClampToInt((*table)[next++]);
    read.kept.table.lampY = ClampToInt((*table)[next++]);

    const std::vector<long long>* samples = field("samples", SlumpSampleCount, true);
    const std::vector<long long>* history = field("history", 2 * HistorySize, false);
    const std::vector<long long>* wallet = field("wallet", std::size(walletFields), true);
    const std::vector<long long>* modes = field("modes", 2, true);
    const std::vector<long long>* random = field("random", KeptRandWords + 1, true);
    if (!samples || !history || !wallet || !modes || !random || history->size() % 2 != 0)
        return Refused("lacks a value of the machine");
    for (int i = 0; i < SlumpSampleCount; ++i) m.slumpSamples[i] = ClampToInt((*samples)[i]);
    m.historyCount = static_cast<int>(history->size() / 2);
    for (int i = 0; i < m.historyCount; ++i) {
        m.history[i].kind = Held((*history)[2 * i], 1, 3);
        m.history[i].games = Held((*history)[2 * i + 1], 0, DayGames);
    }
    for (size_t i = 0; i < std::size(walletFields); ++i) read.kept.wallet.*walletFields[i] = ClampToInt((*wallet)[i]);
    read.kept.quickMode = Held((*modes)[0], 0, 1);
    read.kept.settingDisplay = Held((*modes)[1], 0, 1);
    read.kept.randNext = Held((*random)[0], 0, KeptRandWords);
    bool anyWord = false;
    for (int i = 0; i < KeptRandWords; ++i) {
        const long long word = (*random)[i + 1];
        if (word < 0 || word > 0xFFFFFFFFll) return Refused("holds a random state out of range");
        read.kept.randWords[i] = static_cast<uint32_t>(word);
        anyWord = anyWord || word != 0;
    }
    if (!anyWord) return Refused("holds a random state out of range");
    if (const std::vector<long long>* identity = field(IdentityName, 2, true)) {
        if ((*identity)[0] < 0 || (*identity)[1] < 0 || (*identity)[1] > 0xFFFFFFFFll)
            return Refused("holds a machine identity out of range");
        read.kept.identity = {(*identity)[0], static_cast<uint32_t>((*identity)[1])};
    } else if (fields.count(IdentityName) != 0) {
        return Refused("holds a machine identity out of range");
    }
    // Figures that no play reaches are no save of ours: more bonuses than
    // games, money put in beyond the funds it came from, rates the entrance
    // never takes.
    const Wallet& w = read.kept.wallet;
    if (int64_t{m.bigCount} + m.regCount > m.gamesPlayed || m.grapeCount > m.gamesPlayed ||
        int64_t{m.singleBigCount} + m.cherryBigCount > m.bigCount ||
        int64_t{m.singleRegCount} + m.cherryRegCount > m.regCount || m.coins < 0)
        return Refused("holds figures that no play reaches");
    if (m.investment > w.funds) return Refused("holds money put in beyond its funds");
    if (w.lendRate < RateMin || w.lendRate > LendRateMax || w.exchangeRate < RateMin || w.exchangeRate > ExchangeRateMax)
        return Refused("holds a rate out of range");
    if (const std::vector<long long>* floor = field("floor-machine", 2, true)) {
        read.kept.floorMachine = Held((*floor)[0], 0, FloorMachinesMax);
        read.kept.floorGames = Held((*floor)[1], 0, DayGames);
    }
    // The figures hold together as play leaves them.
    m.gamesSinceBonus = std::min(m.gamesSinceBonus, m.gamesPlayed);
    m.maxDifference = std::max(m.maxDifference, m.difference);
    m.minDifference = std::min(m.minDifference, m.difference);
    read.state = KeptState::Read;
    return read;
}

// [SECTION] the file on disk

std::string KeptMachinePath(const std::string& folder) { return folder + "/" + KeptName; }
std::string KeptMachineAsidePath(const std::string& folder) { return folder + "/" + KeptAsideName; }

std::string MachineIdentityText(const MachineIdentity& identity) {
    if (identity.installedAt == 0 && identity.generator == 0) return "";
    char text[48];
    std::snprintf(text, sizeof text, "%lld-%08x", identity.installedAt, static_cast<unsigned>(identity.generator));
    return text;
}

KeptRead ReadKeptMachineFile(const std::string& folder) {
    const std::string path = KeptMachinePath(folder);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return KeptRead{};
        KeptRead read = Refused("cannot be read");
        read.error = errno;
        return read;
    }
    // Ours is always a plain file: a link is somebody else's doing.
    if (S_ISLNK(info.st_mode)) return Refused("is a symbolic link, not a kept machine");
    FILE* file = fileSteps.openToRead(path.c_str());
    if (file == nullptr) {
        KeptRead read = Refused("cannot be read");
        read.error = errno;
        return read;
    }
    std::string bytes;
    char buffer[8192];
    size_t got;
    while (bytes.size() <= KeptLimit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        KeptRead read = Refused("cannot be read");
        read.error = error;
        return read;
    }
    if (bytes.size() > KeptLimit) return Refused("is far larger than a kept machine");
    return ParseKeptMachine(bytes);
}

bool WriteKeptMachineFile(const std::string& folder, const KeptMachine& kept) {
    return ReplaceFile(KeptMachinePath(folder).c_str(), KeptMachineBytes(kept));
}

namespace {

void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fileSteps.syncFolder(fd);
    close(fd);
}

}  // namespace

bool RemoveKeptMachineFile(const std::string& folder) {
    const std::string path = KeptMachinePath(folder);
    if (fileSteps.remove(path.c_str()) != 0) return errno == ENOENT;
    // The removal must last: a machine settled once is never offered again.
    SyncFolderOf(path);
    fileSteps.saved(path.c_str());
    return true;
}

bool SetKeptMachineAside(const std::string& folder, std::string& aside) {
    const std::string path = KeptMachinePath(folder);
    // Under the first free name, as the journal's: an earlier one stays.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        aside = KeptMachineAsidePath(folder) + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        struct stat taken;
        if (lstat(aside.c_str(), &taken) == 0) continue;
        if (fileSteps.rename(path.c_str(), aside.c_str()) != 0) return false;
        SyncFolderOf(path);
        fileSteps.saved(path.c_str());
        return true;
    }
    errno = EEXIST;
    return false;
}
