// What the game's reads of the data files leave in `hall`, and the saves of
// what it holds: the status of each file for the entrance to tell, and the
// lines on stderr in the order the files were met.
//
// [SECTION] the wallet
// [SECTION] the end of a machine
// [SECTION] the machine files
// [SECTION] the settings
#include "record/record.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "files/file_io.h"
#include "files/files.h"
#include "kit/kit.h"
#include "text/text.h"

namespace {

bool KnownMachineType() { return IsMachineType(hall.session.machineType); }

// Keeps the wallet file before it is first saved over, when a read found it
// lacking values. False (told, and the wallet counts as not saved) when the
// backup cannot be made: the file is then not to be saved over.
bool KeepBackupWhenDue() {
    FileStatus& status = hall.files;
    if (!status.walletBackupDue) return true;
    const std::string& folder = CurrentDataFolder();
    if (!KeepWalletBackup(folder)) {
        const int error = errno;
        status.walletSaveFailed = true;
        TellFile(WalletBackupPath(folder), "cannot be made", error,
                 "the wallet is not saved over; the next save tries again");
        return false;
    }
    status.walletBackupDue = false;
    status.walletBackupMade = true;
    return true;
}

// Reports a machine file's read on stderr and for the next entrance.
void TellMachineFile(const std::string& path, const FileOutcome& outcome, int total, const char* lacking) {
    FileStatus& status = hall.files;
    if (outcome.unreadable || outcome.notSaved) {
        status.machineFileUnreadable = true;
        TellFile(path, outcome.unreadable ? "cannot be read" : "is missing and cannot be made", outcome.error,
                 "this machine plays with its default values");
    } else if (outcome.missing > 0) {
        status.machineValuesMissing += outcome.missing;
        TellMissingValues(path, outcome.missing, total, lacking);
    }
}

// A settled machine whose file stays is never offered in this run.
void NoteKeptRemoved(bool removed) {
    if (removed) return;
    hall.kept.notRemoved = true;
    TellFile(KeptMachinePath(CurrentDataFolder()), "cannot be removed", errno,
             "the machine is settled; remove the file before the next start, or it is offered again");
}

}  // namespace

// [SECTION] the wallet

bool ReadWallet() {
    FileStatus& status = hall.files;
    const std::string& folder = CurrentDataFolder();
    if (!status.temporariesSwept && !LeavingMissingFiles()) {
        const LeftOverSave left = TidyDataFolder(folder);
        status.temporariesSwept = true;
        status.journalSetAside = left.setAside;
        status.journalKept = left.journalKept;
        // The killed run's wallet, which the file could not take, is the
        // one played with; every save tries again.
        if (left.walletNotSaved) {
            hall.wallet = left.wallet;
            status.walletSaveFailed = true;
        }
    }
    // The values in memory stand while the file cannot be read at all or is
    // behind them after a failed save.
    if (status.walletUnreadable || status.walletSaveFailed) return GamePoll() == Window::Gone;

    const WalletRead read = ReadWalletFile(folder, GamePoll);
    const FileOutcome& outcome = read.outcome;
    if (outcome.window == Window::Gone) return true;
    const std::string path = WalletPath(folder);
    hall.wallet = read.wallet;
    status.walletValuesMissing = outcome.missing;
    status.walletMissingMask = outcome.missingMask;
    status.walletRatesRefused = (read.refusedLend ? WalletLendBit : 0u) | (read.refusedExchange ? WalletExchangeBit : 0u);
    if (outcome.unreadable) {
        status.walletUnreadable = true;
        TellFile(path, "cannot be read", outcome.error,
                 "playing with the default values; nothing is saved over it in this run");
    } else if (outcome.notSaved) {
        status.walletSaveFailed = true;
        TellFile(path, "is missing and cannot be made", outcome.error,
                 "playing with the default values; every save tries again");
    } else if (outcome.missing > 0) {
        const std::string consequence = "they take their defaults; the file is kept as " +
                                        WalletBackupPath(folder) + " before it is first saved over";
        std::string names;
        for (int n = 0; n < WalletValueCount; ++n)
            if (outcome.missingMask & (uint32_t{1} << n)) names += std::string(names.empty() ? "" : ", ") + WalletValueLabel(n);
        const std::string what = "lacks " + std::to_string(outcome.missing) + " of " +
                                 std::to_string(WalletValueCount) + " values (" + names + ")";
        TellFile(path, what.c_str(), 0, consequence.c_str());
        if (!status.walletBackupMade) status.walletBackupDue = true;
    }
    if (!outcome.unreadable && !outcome.notSaved) {
        const std::string kept = "; the file is kept as " + WalletBackupPath(folder) + " before it is first saved over";
        if (read.refusedLend) {
            const std::string what = "holds a lend rate of " + std::to_string(*read.refusedLend) + ", outside " +
                                     std::to_string(RateMin) + ".." + std::to_string(LendRateMax);
            TellFile(path, what.c_str(), 0, ("it takes its default " + std::to_string(hall.wallet.lendRate) + kept).c_str());
        }
        if (read.refusedExchange) {
            const std::string what = "holds an exchange rate of " + std::to_string(*read.refusedExchange) +
                                     ", outside " + std::to_string(RateMin) + ".." + std::to_string(ExchangeRateMax);
            TellFile(path, what.c_str(), 0,
                     ("it takes its default " + std::to_string(hall.wallet.exchangeRate) + kept).c_str());
        }
        if (status.walletRatesRefused && !status.walletBackupMade) status.walletBackupDue = true;
    }
    return false;
}

bool WriteWallet() {
    FileStatus& status = hall.files;
    // Saves go nowhere rather than over a file that may still hold the
    // player's values.
    if (status.walletUnreadable) return GamePoll() == Window::Gone;
    if (!KeepBackupWhenDue()) return GamePoll() == Window::Gone;
    const std::string& folder = CurrentDataFolder();
    const FileOutcome outcome = WriteWalletFile(folder, hall.wallet, GamePoll);
    status.walletSaveFailed = outcome.notSaved;
    if (outcome.notSaved) {
        TellFile(WalletPath(folder), "cannot be saved", outcome.error,
                 "the values stay in memory; the next save tries again");
    } else if (status.journalKept) {
        status.journalKept = !FinishKeptJournal(folder, hall.wallet);
    }
    return outcome.window == Window::Gone;
}

// [SECTION] the end of a machine

namespace {

// A machine of the floor is left: the player stands up, the floor is kept,
// and the player goes back to the floor.
void StandUpFromTheFloor() {
    if (!hall.floor.playing) return;
    hall.floor.playing = false;
    hall.floor.backToFloor = true;
    // What came of the last choice: the player's games there.
    if (hall.floor.choiceCount > 0) {
        FloorChoice& choice = hall.floor.choices[hall.floor.choiceCount - 1];
        const MachineCounter& c = hall.floor.state.counters[choice.machine];
        if (choice.machine == hall.floor.state.seat) {
            choice.games = c.games - choice.gamesAt;
            choice.net = c.net - choice.netAt;
        }
    }
    FloorStand(hall.floor.state);
    KeepFloor();
}

}  // namespace

bool SaveMachineEnd(const BookRow& row, const Wallet& before) {
    FileStatus& status = hall.files;
    hall.kept.playing = false;
    hall.kept.notSettled = false;
    StandUpFromTheFloor();
    const std::string& folder = CurrentDataFolder();
    bool settled = false;
    if (status.walletUnreadable || !KeepBackupWhenDue()) {
        // The book alone: the wallet on disk is not to be saved over.
        status.bookNotWritten = !SaveBookRow(folder, row);
        status.bookError = status.bookNotWritten ? errno : 0;
        settled = !status.bookNotWritten;
        if (settled) NoteKeptRemoved(RemoveKeptMachineFile(folder));
    } else {
        const MachineEndSave save = SaveMachineEndFiles(folder, row, hall.wallet);
        settled = save.settled;
        if (settled) {
            status.bookNotWritten = !save.bookWritten;
            status.bookError = save.bookError;
            status.walletSaveFailed = !save.walletSaved;
            NoteKeptRemoved(save.keptRemoved);
            status.journalKept = save.journalKept;
        }
    }
    if (!settled) {
        // Nothing of this end is saved: the machine stays kept and is offered
        // at the entrance, with the wallet as it was before it.
        hall.wallet = before;
        hall.kept.notSettled = true;
        std::fprintf(stderr, "zelvane: the end of this machine could not be saved; it stays kept and is offered again\n");
    }
    return GamePoll() == Window::Gone;
}

// [SECTION] the machine files

bool ReadMachineTable() {
    // A type outside 1..4 has no files; the table keeps what it holds.
    if (!KnownMachineType()) return false;
    FileStatus& status = hall.files;
    const std::string& folder = CurrentDataFolder();
    status.machineType = hall.session.machineType;
    status.machineFileUnreadable = false;
    status.machineValuesMissing = 0;

    // A value the file lacks keeps the previous machine's, or the default
    // while no machine has been read yet.
    const TableRead read = ReadMachineTableFile(folder, hall.session.machineType,
                                                status.tableRead ? hall.table : DefaultMachineTable(), GamePoll);
    if (read.outcome.window == Window::Gone) return true;
    TellMachineFile(MachineTablePath(folder, hall.session.machineType), read.outcome, read.values,
                    status.tableRead ? "they keep the previous machine's values" : "they take their defaults");
    hall.table = read.table;
    status.tableRead = true;
    return false;
}

bool ReadSettingOdds(SettingOdds& odds) {
    const std::string& folder = CurrentDataFolder();
    const OddsRead read = ReadSettingOddsFile(folder, hall.session.machineType, GamePoll);
    odds = read.odds;
    if (!KnownMachineType()) return false;
    if (read.outcome.window == Window::Gone) return true;
    TellMachineFile(SettingOddsPath(folder, hall.session.machineType), read.outcome, SettingOddsValueCount,
                    "they count as 0");
    return false;
}

// [SECTION] the settings

const char* ReasonOf(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return TrLater("空きなし");
    case EACCES:
    case EPERM:
    case EROFS: return TrLater("書込禁止");
    case EIO: return TrLater("読み書き失敗");
    default: return TrLater("失敗");
    }
}

void ChooseQuickSpeed(int speed) {
    hall.quickSpeed = speed >= 0 && speed < QuickSpeedCount ? speed : 0;
    hall.settings.quickSpeed = hall.quickSpeed + 1;
    SaveSettings(hall.settings);
}

const char* QuickSpeedName(int speed) {
    constexpr const char* names[QuickSpeedCount] = {TrLater("1ゲーム/コマ"), TrLater("10ゲーム/コマ"),
                                                    TrLater("100ゲーム/コマ"), TrLater("最大")};
    return names[speed >= 0 && speed < QuickSpeedCount ? speed : 0];
}

void ChooseMute(int mute) {
    hall.mute = mute;
    SetSoundMute(mute);
    hall.settings.mute = mute;
    SaveSettings(hall.settings);
}

// [SECTION] the kept machine

namespace {

static_assert(KeptRandWords == RandStateWords);
constexpr int KeepEveryMs = 1000;

// One line on stderr and one at the entrance, and the file moved aside.
void SetAside(const std::string& folder, const KeptRead& read) {
    const std::string path = KeptMachinePath(folder);
    hall.kept.setAside = true;
    std::string aside;
    if (SetKeptMachineAside(folder, aside)) {
        const std::string consequence = "it is moved aside as " + aside + " and play goes on";
        TellFile(path, read.problem, read.error, consequence.c_str());
    } else {
        const int error = errno;
        TellFile(path, read.problem, read.error, "play goes on without it");
        TellFile(path, "cannot be moved aside", error, "no machine can be kept until it is removed");
    }
}

// The file as it stands: a machine that waits, none, or one set aside. A
// machine the book already holds was settled: it is never offered again.
KeptRead ReadKept() {
    const std::string& folder = CurrentDataFolder();
    if (hall.kept.notRemoved) return KeptRead{};
    KeptRead read = ReadKeptMachineFile(folder);
    if (read.state == KeptState::Read && BookHoldsMachine(folder + "/" + BookName, read.kept.identity)) {
        read.state = KeptState::Refused;
        read.problem = "is a machine the book already holds as settled";
    }
    if (read.state == KeptState::Refused) {
        SetAside(folder, read);
        read.state = KeptState::Missing;
    }
    return read;
}

}  // namespace

void KeepMachine() {
    KeptStatus& status = hall.kept;
    if (!status.playing) return;
    KeptMachine kept;
    kept.floorMachine = hall.floor.playing ? hall.floor.state.seat + 1 : 0;
    kept.floorGames = hall.floor.playing ? hall.floor.state.counters[hall.floor.state.seat].games : 0;
    kept.session = hall.session;
    kept.table = hall.table;
    kept.wallet = hall.wallet;
    kept.quickMode = hall.quickMode;
    kept.settingDisplay = hall.settingDisplay;
    GetRandState(kept.randWords, &kept.randNext);
    kept.identity = status.identity;
    status.keptAtMs = GetNowCount();
    status.keptHistoryCount = hall.session.historyCount;
    const std::string& folder = CurrentDataFolder();
    const bool written = WriteKeptMachineFile(folder, kept);
    const int error = errno;
    // The floor after the machine: a kill between the two leaves the floor
    // behind the machine, and the floor catches up when the machine goes on.
    if (hall.floor.playing) KeepFloor();
    errno = error;
    if (written) {
        status.saveFailed = false;
        return;
    }
    status.saveError = errno;
    if (!status.saveFailed) {
        TellFile(KeptMachinePath(folder), "cannot be saved", errno,
                 "play goes on; a kill now would lose this machine; the next keep tries again");
    }
    status.saveFailed = true;
}

void KeepMachineWhenDue(bool everyRecord) {
    const KeptStatus& status = hall.kept;
    if ((everyRecord && hall.session.historyCount != status.keptHistoryCount) ||
        GetNowCount() - status.keptAtMs >= KeepEveryMs)
        KeepMachine();
}

void ReadKeptMachine() {
    KeptStatus& status = hall.kept;
    const KeptRead read = ReadKept();
    status.waiting = read.state == KeptState::Read;
    status.machineType = read.kept.session.machineType;
    status.gamesPlayed = read.kept.session.gamesPlayed;
    status.coins = read.kept.session.coins;
    status.investment = read.kept.session.investment;
}

bool TakeKeptMachine() {
    const KeptRead read = ReadKept();
    hall.kept.waiting = false;
    if (read.state != KeptState::Read) return false;
    const KeptMachine& kept = read.kept;
    hall.session = kept.session;
    hall.table = kept.table;
    // The wallet as it stands today (an edit or an import since is kept),
    // with what the machine carries of its own: its rates and its day; the
    // bests that play raised stay raised.
    Wallet& w = hall.wallet;
    w.lendRate = kept.wallet.lendRate;
    w.exchangeRate = kept.wallet.exchangeRate;
    w.days = kept.wallet.days;
    w.bestDays = std::max(w.bestDays, kept.wallet.bestDays);
    w.bestCoinsInHand = std::max(w.bestCoinsInHand, kept.wallet.bestCoinsInHand);
    w.bestDifference = std::max(w.bestDifference, kept.wallet.bestDifference);
    hall.kept.identity = kept.identity;
    hall.quickMode = kept.quickMode;
    hall.settingDisplay = kept.settingDisplay;
    SetRandState(kept.randWords, kept.randNext);
    hall.files.tableRead = true;
    if (kept.floorMachine > 0) {
        // The floor's machine goes on at its seat of the same day.
        if (OpenFloor()) return false;
        hall.floor.playing = hall.floor.ready && hall.floor.state.seat == kept.floorMachine - 1 &&
                             hall.floor.state.counters[hall.floor.state.seat].type == hall.session.machineType;
        // A floor kept a little behind its machine plays the games it lacks:
        // the draws the machine already had.
        FloorState& floor = hall.floor.state;
        while (hall.floor.playing && floor.counters[floor.seat].games < kept.floorGames && !FloorClosed(floor))
            FloorTick(floor, *hall.floor.model);
        if (!hall.floor.playing) {
            std::fprintf(stderr,
                         "zelvane: %s: machine %d is no longer the player's on the floor: it goes on as a machine "
                         "of its own\n",
                         KeptMachinePath(CurrentDataFolder()).c_str(), kept.floorMachine);
        }
    }
    hall.kept.playing = true;
    hall.kept.keptAtMs = GetNowCount();
    hall.kept.keptHistoryCount = hall.session.historyCount;
    return true;
}

void NameMachine() {
    DATEDATA date{};
    GetDateTime(&date);
    MachineIdentity& identity = hall.kept.identity;
    identity.installedAt = ((((date.Year * 100LL + date.Mon) * 100 + date.Day) * 100 + date.Hour) * 100 + date.Min) * 100 +
                           date.Sec;
    uint32_t words[KeptRandWords];
    int next = 0;
    GetRandState(words, &next);
    identity.generator = Crc32(std::string_view(reinterpret_cast<const char*>(words), sizeof words)) ^
                         static_cast<uint32_t>(next);
}

// [SECTION] the hall floor

namespace {

uint64_t NewFloorSeed() {
    return static_cast<uint64_t>(GetRand(0x7FFFFFFF)) << 32 ^ static_cast<uint64_t>(GetRand(0x7FFFFFFF)) << 1 ^
           static_cast<uint64_t>(GetRand(1));
}

// A new floor and its first day.
void BeginNewFloor() {
    auto& floor = hall.floor;
    NewFloor(floor.state, *floor.model, NewFloorSeed());
    BeginFloorDay(floor.state, *floor.model);
}

}  // namespace

bool OpenFloor() {
    auto& floor = hall.floor;
    if (floor.ready) return false;
    const std::string& folder = CurrentDataFolder();
    const FloorConfigRead config = ReadFloorConfigFile(folder, GamePoll);
    if (config.outcome.window == Window::Gone) return true;
    const std::string configPath = FloorConfigPath(folder);
    if (config.outcome.unreadable || config.outcome.notSaved) {
        TellFile(configPath, config.outcome.unreadable ? "cannot be read" : "is missing and cannot be made",
                 config.outcome.error, "the floor stands with its default values");
    } else if (!config.defaulted.empty()) {
        std::string labels;
        for (const std::string& label : config.defaulted) labels += (labels.empty() ? "" : ", ") + label;
        std::fprintf(stderr, "zelvane: %s: %zu values missing or out of range take their defaults: %s\n",
                     configPath.c_str(), config.defaulted.size(), labels.c_str());
    }
    std::array<MachineTable, MachineTypeCount> tables{};
    std::array<SettingOdds, MachineTypeCount> odds{};
    for (int type = Center; type <= Classic; ++type) {
        const TableRead table = ReadMachineTableFile(folder, type, DefaultMachineTable(), GamePoll);
        if (table.outcome.window == Window::Gone) return true;
        tables[type - 1] = table.table;
        const OddsRead read = ReadSettingOddsFile(folder, type, GamePoll);
        if (read.outcome.window == Window::Gone) return true;
        odds[type - 1] = read.odds;
    }
    floor.model = BuildFloorModel(config.config, tables, odds);
    const FloorStateRead read = ReadFloorStateFile(folder, *floor.model);
    switch (read.state) {
    case FloorStateState::Read:
        floor.state = *read.floor;
        if (floor.state.day == 0) BeginFloorDay(floor.state, *floor.model);
        break;
    case FloorStateState::Missing:
        BeginNewFloor();
        break;
    case FloorStateState::Refused: {
        floor.setAside = true;
        std::string aside;
        if (SetFloorStateAside(folder, aside)) {
            const std::string consequence = "it is moved aside as " + aside + " and a new day begins";
            TellFile(FloorStatePath(folder), read.problem, read.error, consequence.c_str());
        } else {
            const int error = errno;
            TellFile(FloorStatePath(folder), read.problem, read.error, "a new day begins");
            TellFile(FloorStatePath(folder), "cannot be moved aside", error, "the new floor is saved over it");
        }
        BeginNewFloor();
        break;
    }
    }
    floor.ready = true;
    KeepFloor();
    return false;
}

void KeepFloor() {
    auto& floor = hall.floor;
    if (!floor.ready) return;
    const std::string& folder = CurrentDataFolder();
    if (WriteFloorStateFile(folder, floor.state)) {
        floor.saveFailed = false;
        return;
    }
    const int error = errno;
    if (!floor.saveFailed) {
        TellFile(FloorStatePath(folder), "cannot be saved", error,
                 "play goes on; a kill now would lose the floor's day since the last keep; the next keep tries again");
    }
    floor.saveFailed = error != 0 ? error : EIO;
}

int FloorPlayerDraw() { return FloorTick(hall.floor.state, *hall.floor.model); }
