// The hall's three kinds of data file: the wallet, and per machine type its
// machine table and setting odds. Each is a table of labels, defaults and
// the fields that receive the values.
//
// Every operation here takes the folder and what it writes as arguments and
// returns what it read with how it went; the game's record is filled from
// them on the caller's side (record/record.h).
//
// [SECTION] wallet
// [SECTION] machine table: eight blocks of six weights, setting 6 first
// [SECTION] setting odds: settings 6 down to 2, the rest goes to setting 1
// [SECTION] shared
// [SECTION] telling the player
// [SECTION] the end of a machine: wallet and book as one
// [SECTION] the journal: its layout and its checks
// [SECTION] the data folder
// [SECTION] the files themselves: what is read, and how it went
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/outcomes.h"
#include "core/records.h"
#include "core/saturate.h"
#include "files/file_io.h"
#include "files/files.h"
#include "text/text.h"

namespace {

// [SECTION] wallet

// The labels in file order; each value's default is DefaultWallet()'s.
struct WalletLine {
    const char* label;
    int Wallet::*field;
};

constexpr WalletLine walletLines[] = {
    {"現資金(千円単位)", &Wallet::funds},
    {"ゲームオーバー回数", &Wallet::gameOverCount},
    {"貸出枚数/千円", &Wallet::lendRate},
    {"交換率(50→等価、60→6枚交換)", &Wallet::exchangeRate},
    {"日数", &Wallet::days},
    {"過去最高日数", &Wallet::bestDays},
    {"過去最高資金残高", &Wallet::bestFunds},
    {"過去最高瞬間獲得枚数", &Wallet::bestCoinsInHand},
    {"過去最高瞬間差枚", &Wallet::bestDifference},
};
constexpr int WalletSize = sizeof walletLines / sizeof walletLines[0];
static_assert(WalletSize == WalletValueCount);
constexpr const char* WalletName = "money.txt";
constexpr const char* WalletBackupName = "money.txt.bak";
// The end of a machine on its way to the wallet and the book (SaveMachineEnd).
constexpr const char* PendingName = "money.txt.pending";

// [SECTION] machine table: eight blocks of six weights, setting 6 first

constexpr int BlockCount = OutcomeCount;

// The outcomes in the order of their blocks in the file.
std::array<const OutcomeRow*, BlockCount> RowsInFileOrder() {
    std::array<const OutcomeRow*, BlockCount> rows{};
    for (const OutcomeRow& row : outcomeTable) rows[row.fileBlock] = &row;
    return rows;
}

// [SECTION] setting odds: settings 6 down to 2, the rest goes to setting 1

constexpr const char* oddsLabels[SettingOddsValueCount] = {"設定6の確率", "設定5の確率", "設定4の確率", "設定3の確率", "設定2の確率"};
constexpr const char* OddsClosingLine = "設定1の確率は 100-（設定6～設定2までの確率）";

// [SECTION] shared

// Default lines of a file: each label with its value below it.
void AddPair(std::vector<std::string>& lines, std::string label, int value) {
    lines.push_back(std::move(label));
    lines.push_back(std::to_string(value));
}

FileOutcome Read(const std::string& path, const std::vector<std::string>& defaultLines,
                 std::span<int* const> targets, FilePoll poll, bool byLabels = false) {
    std::vector<const char*> lines;
    for (const std::string& line : defaultLines) lines.push_back(line.c_str());
    return ReadLabelledValues(path.c_str(), lines, targets, poll, byLabels);
}

std::string InFolder(const std::string& folder, const char* name) { return folder + "/" + name; }

// Every file name of the hall, for the sweep of a crashed run's temporaries.
std::vector<std::string> AllDataFiles(const std::string& folder) {
    std::vector<std::string> paths = {InFolder(folder, WalletName), InFolder(folder, WalletBackupName),
                                      InFolder(folder, PendingName), KeptMachinePath(folder),
                                      FloorConfigPath(folder), FloorStatePath(folder)};
    for (const MachineTypeRow& type : machineTypes) {
        paths.push_back(InFolder(folder, type.tableFile));
        paths.push_back(InFolder(folder, type.oddsFile));
    }
    return paths;
}

}  // namespace

// [SECTION] telling the player

void TellFile(const std::string& path, const char* what, int error, const char* consequence) {
    if (error != 0) {
        std::fprintf(stderr, "zelvane: %s %s (%s): %s\n", path.c_str(), what, DescribeError(error), consequence);
    } else {
        std::fprintf(stderr, "zelvane: %s %s: %s\n", path.c_str(), what, consequence);
    }
}

void TellMissingValues(const std::string& path, int missing, int total, const char* consequence) {
    const std::string what = "lacks " + std::to_string(missing) + " of " + std::to_string(total) + " values";
    TellFile(path, what.c_str(), 0, consequence);
}

bool KeepWalletBackup(const std::string& folder) {
    const std::string path = WalletPath(folder);
    FILE* file = fileSteps.openToRead(path.c_str());
    if (file == nullptr) return errno == ENOENT;
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) {
        errno = error;
        return false;
    }
    return ReplaceFile(WalletBackupPath(folder).c_str(), bytes);
}

// [SECTION] the end of a machine: wallet and book as one

namespace {

std::string WalletBytes(const Wallet& wallet) {
    LabelledValue values[WalletSize];
    for (int i = 0; i < WalletSize; ++i) values[i] = {walletLines[i].label, wallet.*walletLines[i].field};
    return LabelledValueBytes(values);
}

// The book gets `line` unless it already ends with it (a run killed after
// the append); true when the book holds it.
bool BringBookUpTo(const std::string& folder, const std::string& line) {
    const std::string path = InFolder(folder, BookName);
    if (BookEndsWith(path, line)) return true;
    const BookWrite write = WriteBookLine(path, line);
    if (!write.written) TellFile(path, "cannot take the row of this machine", write.error, "play goes on");
    return write.written;
}

// The wallet file gets `bytes`; false (told) when the old file stays.
bool BringWalletUpTo(const std::string& folder, const std::string& bytes) {
    const std::string path = WalletPath(folder);
    if (ReplaceFileThroughLink(path.c_str(), bytes)) return true;
    TellFile(path, "cannot be saved", errno, "the values stay in memory; the next save tries again");
    return false;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fileSteps.syncFolder(fd);
        close(fd);
    }
}

void RemovePending(const std::string& path) {
    if (fileSteps.remove(path.c_str()) != 0) return;
    // The removal too must last, or the next start would apply it again
    // over a later save.
    SyncFolderOf(path);
    fileSteps.saved(path.c_str());  // a change of the folder, kept like a save
}

// [SECTION] the journal: its layout and its checks
//
// "zelvane-journal <bytes> <crc32>\n" (the count and the CRC-32, eight hex
// digits, of everything after this line), then the book's line, then the
// wallet's bytes exactly as the wallet file holds them.

constexpr std::string_view JournalMark = "zelvane-journal ";
// Ours holds one row and a wallet: far less than this.
constexpr size_t JournalLimit = 64 * 1024;

std::string JournalBytes(const std::string& line, const std::string& wallet) {
    const std::string body = line + wallet;
    char head[64];
    std::snprintf(head, sizeof head, "%s%zu %08x\n", JournalMark.data(), body.size(),
                  static_cast<unsigned>(Crc32(body)));
    return head + body;
}

// A journal taken apart: the book's line (with its line end), the row it
// holds, and the wallet's bytes and values.
struct Journal {
    std::string line;
    BookRow row;
    std::string walletBytes;
    Wallet wallet;
};

// Empty when `bytes` is a whole journal of ours, otherwise what is wrong.
std::string CheckJournal(const std::string& bytes, Journal& journal) {
    const size_t headEnd = bytes.find('\n');
    if (bytes.compare(0, JournalMark.size(), JournalMark) != 0 || headEnd == std::string::npos)
        return "is no journal of this game";
    unsigned long long length = 0;
    unsigned crc = 0;
    char extra = 0;
    const std::string head = bytes.substr(JournalMark.size(), headEnd - JournalMark.size());
    if (std::sscanf(head.c_str(), "%llu %8x%c", &length, &crc, &extra) != 2) return "is no journal of this game";
    const std::string_view body = std::string_view(bytes).substr(headEnd + 1);
    if (body.size() != length) return "is cut short or lengthened";
    if (Crc32(body) != crc) return "its checksum does not match";
    const size_t lineEnd = body.find('\n');
    if (lineEnd == std::string_view::npos || !ParseBookLine(body.substr(0, lineEnd), journal.row))
        return "its row is no row of the book";
    journal.line = std::string(body.substr(0, lineEnd + 1));
    journal.walletBytes = std::string(body.substr(lineEnd + 1));
    // The wallet must read whole: every value, and the very bytes a save
    // of those values gives.
    int* targets[WalletSize];
    journal.wallet = DefaultWallet();
    for (int i = 0; i < WalletSize; ++i) targets[i] = &(journal.wallet.*walletLines[i].field);
    FILE* file = journal.walletBytes.empty()
                     ? nullptr
                     : fmemopen(journal.walletBytes.data(), journal.walletBytes.size(), "rb");
    if (file == nullptr) return "its wallet is missing";
    const ValuesRead read = ReadValuesFrom(file, targets, nullptr);
    std::fclose(file);
    if (read.error != 0 || read.missing != 0 || WalletBytes(journal.wallet) != journal.walletBytes)
        return "its wallet does not read whole";
    // Both halves are of one end: the row's funds are the wallet's. (Its
    // rates may be later ones: a save of the wallet while the book cannot
    // take the row keeps that wallet in the journal.)
    if (journal.row.fundsAfter != journal.wallet.funds) return "its wallet and its row disagree";
    return "";
}

// True when the journal's row can be the next of the book: the book ends
// with it already, or its funds follow from the book's last row's (a game
// over starts them again).
bool FollowsTheBook(const std::string& folder, const Journal& journal) {
    const std::string book = InFolder(folder, BookName);
    if (BookEndsWith(book, journal.line)) return true;
    BookRow last;
    if (!LastBookRow(book, last)) return true;  // no row to follow
    const BookRow& row = journal.row;
    if (row.end == "gameover" && row.fundsAfter == StartingFunds) return true;
    return row.fundsAfter == ClampToInt(int64_t{last.fundsAfter} + row.moneyOut - row.moneyIn);
}

// The journal is put aside, never applied: under the first free name of
// "<journal>.bak", "<journal>.bak-2", ... False when it stays where it is.
bool SetJournalAside(const std::string& path, std::string& aside) {
    for (int attempt = 1; attempt <= 100; ++attempt) {
        aside = path + ".bak" + (attempt == 1 ? "" : "-" + std::to_string(attempt));
        struct stat taken;
        if (lstat(aside.c_str(), &taken) == 0) continue;
        if (fileSteps.rename(path.c_str(), aside.c_str()) != 0) return false;
        SyncFolderOf(path);
        fileSteps.saved(aside.c_str());
        return true;
    }
    errno = EEXIST;
    return false;
}

enum class JournalRead { None, Whole, Refused };

// Reads the journal at `path` into `journal`, with every check but the
// book's. None: there is none. Refused: `why` says what is wrong.
JournalRead ReadJournal(const std::string& path, Journal& journal, std::string& why, int& error) {
    error = 0;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return JournalRead::None;
        error = errno;
        why = "cannot be read";
        return JournalRead::Refused;
    }
    // Only a regular file of ours is ever there: never read through a link.
    if (!S_ISREG(info.st_mode)) {
        why = S_ISLNK(info.st_mode) ? "is a symbolic link" : S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
        return JournalRead::Refused;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = fd < 0 ? errno : NotARegularFile;
        if (fd >= 0) close(fd);
        why = "cannot be read";
        return JournalRead::Refused;
    }
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while (bytes.size() <= JournalLimit && (got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            close(fd);
            why = "cannot be read";
            return JournalRead::Refused;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    why = bytes.size() > JournalLimit ? "is far too long" : CheckJournal(bytes, journal);
    return why.empty() ? JournalRead::Whole : JournalRead::Refused;
}

// The end of a machine that the last run saved only in part: the book and
// the wallet are brought up to it now, once it has passed every check.
LeftOverSave FinishPendingSave(const std::string& folder) {
    LeftOverSave left;
    const std::string path = InFolder(folder, PendingName);
    Journal journal;
    std::string why;
    int error = 0;
    JournalRead read = ReadJournal(path, journal, why, error);
    if (read == JournalRead::None) return left;
    if (read == JournalRead::Whole && !FollowsTheBook(folder, journal)) {
        read = JournalRead::Refused;
        why = "its row does not follow the book's last row";
    }
    if (read == JournalRead::Refused) {
        left.setAside = true;
        std::string aside;
        const std::string what = "is not applied: " + (why.rfind("its ", 0) == 0 ? why : "it " + why);
        if (SetJournalAside(path, aside)) {
            TellFile(path, what.c_str(), error, ("it is kept as " + aside + "; the wallet and the book stay as they are").c_str());
        } else {
            TellFile(path, what.c_str(), errno, "it cannot be moved aside and is left as it is");
        }
        return left;
    }
    std::fprintf(stderr, "zelvane: the last run ended in the middle of saving a machine's end; it is finished now\n");
    // The machine it ends is settled: it is never offered again. A kept file
    // of another machine (installed after this one's end was saved) stays.
    const KeptRead kept = ReadKeptMachineFile(folder);
    const std::string keptMachine = MachineIdentityText(kept.kept.identity);
    if (kept.state != KeptState::Read || keptMachine.empty() || journal.row.machine.empty() ||
        keptMachine == journal.row.machine)
        RemoveKeptMachineFile(folder);
    const bool book = BringBookUpTo(folder, journal.line);
    const bool saved = BringWalletUpTo(folder, journal.walletBytes);
    // Kept until both hold it: the next start finishes the work.
    if (book && saved) RemovePending(path);
    left.walletNotSaved = !saved;
    left.journalKept = !(book && saved);
    left.wallet = journal.wallet;
    return left;
}

}  // namespace

LeftOverSave TidyDataFolder(const std::string& folder) {
    for (const std::string& path : AllDataFiles(folder)) RemoveStaleTemporaries(path.c_str());
    return FinishPendingSave(folder);
}

bool SaveBookRow(const std::string& folder, const BookRow& row) { return BringBookUpTo(folder, BookLine(row)); }

namespace {

// The wallet file's bytes as they stand, to put back; false when unreadable.
bool WalletFileBytes(const std::string& folder, std::string& bytes) {
    FILE* file = fileSteps.openToRead(WalletPath(folder).c_str());
    if (file == nullptr) return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}  // namespace

MachineEndSave SaveMachineEndFiles(const std::string& folder, const BookRow& row, const Wallet& wallet) {
    const std::string line = BookLine(row);
    // First the two together in one file, which replaces atomically; from
    // then on the end of this machine is saved, and what follows only brings
    // the book and the wallet up to it.
    const std::string pending = InFolder(folder, PendingName);
    const std::string bytes = WalletBytes(wallet);
    MachineEndSave save;
    // A journal kept from an earlier end still waits for the book: its row
    // goes first, or this end is not saved over it (the row would be lost).
    Journal earlier;
    std::string why;
    int error = 0;
    if (ReadJournal(pending, earlier, why, error) == JournalRead::Whole && !BringBookUpTo(folder, earlier.line)) {
        TellFile(pending, "holds the end of an earlier machine that the book cannot take yet", 0,
                 "this machine's end is not saved over it");
        return save;
    }
    if (ReplaceFile(pending.c_str(), JournalBytes(line, bytes))) {
        // Settled from here on: the machine is no longer kept.
        save.settled = true;
        save.keptRemoved = RemoveKeptMachineFile(folder);
        save.bookWritten = BringBookUpTo(folder, line);
        if (!save.bookWritten) save.bookError = errno;
        save.walletSaved = BringWalletUpTo(folder, bytes);
        // Removed once the book and the wallet both hold it; otherwise it
        // stays for the next save of the wallet, or the next start, to finish.
        if (save.bookWritten && save.walletSaved) RemovePending(pending);
        save.journalKept = !(save.bookWritten && save.walletSaved);
        return save;
    }
    TellFile(pending, "cannot be written", errno, "the wallet and then the book are saved one after the other");
    // Without the journal the wallet goes first and the row only after it, so
    // that the book never holds a row its wallet lacks. The machine is
    // settled only once both hold it; until then it stays kept.
    std::string before;
    const bool hadWallet = WalletFileBytes(folder, before);
    save.walletSaved = BringWalletUpTo(folder, bytes);
    if (save.walletSaved) save.bookWritten = BringBookUpTo(folder, line);
    if (save.walletSaved && !save.bookWritten) save.bookError = errno;
    if (save.walletSaved && !save.bookWritten) {
        // The old wallet back, and the machine stays kept. When even that
        // fails, the wallet holds the end and the machine is settled without
        // its row.
        if (hadWallet && ReplaceFileThroughLink(WalletPath(folder).c_str(), before)) {
            save.walletSaved = false;
            TellFile(WalletPath(folder), "is put back as it was", 0, "the machine stays kept");
        } else {
            TellFile(InFolder(folder, BookName), "lacks the row of this machine", 0,
                     "the wallet holds its end and the machine is settled");
        }
    }
    save.settled = save.walletSaved;
    if (save.settled) save.keptRemoved = RemoveKeptMachineFile(folder);
    return save;
}

bool FinishKeptJournal(const std::string& folder, const Wallet& wallet) {
    const std::string path = InFolder(folder, PendingName);
    Journal journal;
    std::string why;
    int error = 0;
    if (ReadJournal(path, journal, why, error) != JournalRead::Whole) return true;  // nothing of ours left
    // The row still waits for the book; the wallet's part is what was just saved.
    if (BringBookUpTo(folder, journal.line)) {
        RemovePending(path);
        return true;
    }
    if (!ReplaceFile(path.c_str(), JournalBytes(journal.line, WalletBytes(wallet))))
        TellFile(path, "cannot be written", errno, "the row waits in the old one");
    return false;
}

// [SECTION] the data folder

namespace {
std::string dataFolder = "data";
}  // namespace

void SetDataFolder(std::string folder) { dataFolder = std::move(folder); }

const std::string& CurrentDataFolder() { return dataFolder; }

std::string DataPath(const char* name) { return dataFolder + "/" + name; }

// [SECTION] the files themselves: what is read, and how it went

std::string WalletPath(const std::string& folder) { return InFolder(folder, WalletName); }
std::string WalletBackupPath(const std::string& folder) { return InFolder(folder, WalletBackupName); }
std::string MachineTablePath(const std::string& folder, int type) {
    return folder + "/" + MachineTypeOf(type).tableFile;
}
std::string SettingOddsPath(const std::string& folder, int type) { return folder + "/" + MachineTypeOf(type).oddsFile; }

WalletRead ReadWalletFile(const std::string& folder, FilePoll poll) {
    WalletRead read;
    const Wallet defaults = DefaultWallet();
    read.wallet = defaults;  // what the file lacks takes its default
    std::vector<std::string> lines;
    int* targets[WalletSize];
    for (int i = 0; i < WalletSize; ++i) {
        AddPair(lines, walletLines[i].label, defaults.*walletLines[i].field);
        targets[i] = &(read.wallet.*walletLines[i].field);
    }
    read.outcome = Read(WalletPath(folder), lines, targets, poll, true);
    // A rate the entrance would refuse takes its default.
    Wallet& w = read.wallet;
    if (w.lendRate < RateMin || w.lendRate > LendRateMax) {
        read.refusedLend = w.lendRate;
        w.lendRate = defaults.lendRate;
    }
    if (w.exchangeRate < RateMin || w.exchangeRate > ExchangeRateMax) {
        read.refusedExchange = w.exchangeRate;
        w.exchangeRate = defaults.exchangeRate;
    }
    return read;
}

const char* WalletValueName(int index) {
    static constexpr const char* names[WalletSize] = {
        TrLater("資金"),     TrLater("ゲームオーバー回数"), TrLater("貸出枚数"),   TrLater("交換率"),
        TrLater("日数"),     TrLater("最高日数"),           TrLater("最高資金"),   TrLater("最高獲得枚数"),
        TrLater("最高差枚")};
    return index >= 0 && index < WalletSize ? names[index] : "";
}

const char* WalletValueLabel(int index) { return index >= 0 && index < WalletSize ? walletLines[index].label : ""; }

FileOutcome WriteWalletFile(const std::string& folder, const Wallet& wallet, FilePoll poll) {
    // Through a link the player made, as the only replaced file that may be one.
    FileOutcome outcome;
    if (!ReplaceFileThroughLink(WalletPath(folder).c_str(), WalletBytes(wallet))) {
        outcome.notSaved = true;
        outcome.error = errno;
    }
    if (poll != nullptr) outcome.window = poll();
    return outcome;
}

TableRead ReadMachineTableFile(const std::string& folder, int type, const MachineTable& previous, FilePoll poll) {
    TableRead read;
    read.table = previous;
    if (!IsMachineType(type)) return read;  // no files: the table stays
    std::vector<std::string> lines;
    std::vector<int*> targets;
    for (const OutcomeRow* row : RowsInFileOrder()) {
        for (int setting = 6; setting >= 1; --setting) {
            std::string label = "設定" + std::to_string(setting) + "の" + row->fileName + "確率";
            if (setting == 6) label += "/65536";
            AddPair(lines, std::move(label), row->defaultWeights[setting - 1]);
            targets.push_back(&(read.table.*row->weights)[setting - 1]);
        }
    }
    AddPair(lines, "ランプのX座標", DefaultLampX);
    targets.push_back(&read.table.lampX);
    AddPair(lines, "ランプのY座標", DefaultLampY);
    targets.push_back(&read.table.lampY);
    read.values = static_cast<int>(targets.size());
    read.outcome = Read(MachineTablePath(folder, type), lines, targets, poll);
    return read;
}

OddsRead ReadSettingOddsFile(const std::string& folder, int type, FilePoll poll) {
    // A weight whose line is missing counts as 0, not as the last machine's.
    OddsRead read;
    if (!IsMachineType(type)) return read;
    std::vector<std::string> lines;
    int* targets[SettingOddsValueCount];
    for (int i = 0; i < SettingOddsValueCount; ++i) {
        AddPair(lines, oddsLabels[i], DefaultSettingOdds().weight[5 - i]);
        targets[i] = &read.odds.weight[5 - i];
    }
    lines.push_back(OddsClosingLine);
    read.outcome = Read(SettingOddsPath(folder, type), lines, targets, poll);
    return read;
}
