// The hall's data files: label lines and value lines in turn, Shift-JIS
// labels, CR LF line ends. The wallet, the machine table of each machine
// type and its setting odds are kept in this format.
#pragma once

#include <memory>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"
#include "core/floor_config.h"
#include "core/records.h"
#include "core/setting_odds.h"

// "The window is gone" as a result of its own: work that meets it stops
// where it stands, and its caller returns at once.
enum class Window { Open, Gone };
// Asked now and then while a long file is read, and after a file is written.
// The game passes GamePoll; the companion passes nullptr and is never asked.
using FilePoll = Window (*)();
// The game's poll: the kit's message pump (through fileSteps.pump).
Window GamePoll();

// The folder of the data files, lamp images and sound: "data" in the
// working folder unless start-up chooses another; kept for the whole run.
void SetDataFolder(std::string folder);
const std::string& CurrentDataFolder();
// The path of `name` inside the data folder.
std::string DataPath(const char* name);

// The default images and sound of an installed copy, found from the path of
// the program itself (share/zelvane beside its bin folder, so a staged
// install finds its own); empty for a build that was not installed.
std::string InstalledMediaFolder(const std::string& program);
// The data folder when none is given. An installed copy keeps the player's
// files in $XDG_DATA_HOME/zelvane/data, or `home`/.local/share/zelvane/data
// when XDG_DATA_HOME is unset or not absolute (empty when neither is known);
// a build run in place uses "data" in the working folder.
std::string DefaultDataFolder(bool installed, const char* xdgDataHome, const char* home);
// The program's own default images and sound: an installed copy's, else the
// copy a build keeps beside the program (zelvane-media); empty when neither
// is there.
std::string DefaultMediaFolder(const std::string& program);
// Told at start-up: where a missing image or sound is filled from.
void SetDefaultMediaFolder(std::string folder);
// Copies the default of `name` (a lamp image or the notice sound) into the
// data folder when the folder lacks it and a default exists. Empty when
// nothing had to be done or the copy is made, otherwise one line saying what
// failed.
std::string FillFromDefaults(const char* name);
// The program's own copy of `name`, to load when the data folder has none
// and none can be made there (a read-only folder); "" when there is none.
std::string DefaultMediaPath(const char* name);
// The path of the running program ("" when it cannot be told).
std::string RunningProgram();
// The data folder of the copy of the program at `program` when none is given:
// DefaultDataFolder for that copy, with $XDG_DATA_HOME and the login's home
// folder. The game and the companion both choose it here.
std::string ProgramDataFolder(const std::string& program);
// Makes `folder` and its parents, then copies into it each file of
// `mediaFolder` (none when empty) that it lacks. Empty when the folder is
// ready, otherwise one line saying what failed.
std::string PrepareDataFolder(const std::string& folder, const std::string& mediaFolder);

// The game's log, beside the player's files: from this call on, every line
// on stderr is also appended to it, each with the local time; the file is
// made at the first line (a log past 1 MiB starts afresh). One that cannot
// be opened (a read-only folder) leaves stderr alone, as before.
constexpr const char* LogFileName = "zelvane.log";
bool StartLogFile(const std::string& folder);

// One copy of the game per data folder. Makes `folder` when it is missing
// and takes the lock file in it for the rest of the run (a later call lets
// go of the earlier folder). HeldElsewhere: another copy plays on this
// folder now. NoFolder: the folder cannot be made; Failed: no lock could be
// taken. `error` says why.
enum class FolderLock { Taken, HeldElsewhere, NoFolder, Failed };
constexpr const char* LockFileName = "zelvane.lock";
FolderLock LockDataFolder(const std::string& folder, int& error);

// How a read or a write of a data file went.
struct FileOutcome {
    Window window = Window::Open;  // Gone: the caller returns at once
    bool unreadable = false;    // read: there, but unreadable; the targets took the defaults
    bool notSaved = false;      // write, or a missing file's making: the disk holds no new file
    int error = 0;              // errno of either
    int missing = 0;            // read: targets that no whole value line with a digit reached
    uint32_t missingMask = 0;   // read: bit n for target n (of the first 32) among the missing
};

// Reads the file at `path`, value n into *targets[n]. A missing file is made
// from `defaultLines` (UTF-8 without line ends) and read back; when it
// cannot be made, or the file cannot be read, the targets take the values of
// those lines instead. A target whose value the file lacks keeps its value:
// a value line without a digit, or at or after a line cut at 300 bytes,
// counts as lacking. With `byLabels` the even lines of `defaultLines` are
// the labels, and a file whose lines have moved is read by them
// (ReadValuesFrom in file_io.h).
FileOutcome ReadLabelledValues(const char* path, std::span<const char* const> defaultLines,
                               std::span<int* const> targets, FilePoll poll = GamePoll, bool byLabels = false);

// For a program that must leave the data folder as it is: from now on a
// missing file is not made; its default lines are read as if they had been
// written, and `report` hears the file's path. nullptr, as at the start, is
// the game's rule: a missing file is made from its defaults.
void LeaveMissingFiles(void (*report)(const char* path));
// True once LeaveMissingFiles was called: nothing in the data folder is touched.
bool LeavingMissingFiles();

struct LabelledValue {
    const char* label;  // UTF-8
    int value;
};
// Replaces the file with one label line and one value line per pair.
FileOutcome WriteLabelledValues(const char* path, std::span<const LabelledValue> values,
                                FilePoll poll = GamePoll);
// The bytes WriteLabelledValues puts on disk: Shift-JIS, CR LF.
std::string LabelledValueBytes(std::span<const LabelledValue> values);

// [SECTION] the hall's files, read and written with explicit inputs

std::string WalletPath(const std::string& folder);
std::string MachineTablePath(const std::string& folder, int type);
std::string SettingOddsPath(const std::string& folder, int type);

// What a read of each file gives: the values, and how the read went. None of
// these touches the hall's record; the caller puts what it wants into it.
struct WalletRead {
    Wallet wallet;  // the file's values; what it lacks (or all, unreadable) take the defaults
    FileOutcome outcome;
    // A rate outside what the entrance accepts (RateMin..LendRateMax,
    // RateMin..ExchangeRateMax), as the file held it; `wallet` has the
    // default in its place. Unset: the file's rate stands (or its default).
    std::optional<int> refusedLend, refusedExchange;
};
// The wallet's value `index` (file order) by a short name for the screen
// (Japanese, translated where drawn), and by its label in the file (UTF-8).
const char* WalletValueName(int index);
constexpr uint32_t WalletLendBit = 1u << 2, WalletExchangeBit = 1u << 3;  // in a mask of values by file order
const char* WalletValueLabel(int index);
WalletRead ReadWalletFile(const std::string& folder, FilePoll poll);
FileOutcome WriteWalletFile(const std::string& folder, const Wallet& wallet, FilePoll poll);

struct TableRead {
    MachineTable table;  // `previous` with what the file holds put over it
    int values = 0;      // values in the file
    FileOutcome outcome;
};
// A type outside 1..4 has no files and gives back `previous` untouched.
TableRead ReadMachineTableFile(const std::string& folder, int type, const MachineTable& previous, FilePoll poll);

struct OddsRead {
    SettingOdds odds;  // a weight the file lacks is 0
    FileOutcome outcome;
};
OddsRead ReadSettingOddsFile(const std::string& folder, int type, FilePoll poll);

// The floor file: the hall floor's machines, kinds of day and their mixes.
// A missing file is made with the defaults; each value missing or out of its
// range takes its default and its label (UTF-8) is listed in `defaulted`.
struct FloorConfigRead {
    FloorConfig config;
    std::vector<std::string> defaulted;
    FileOutcome outcome;
};
std::string FloorConfigPath(const std::string& folder);
FloorConfigRead ReadFloorConfigFile(const std::string& folder, FilePoll poll);
// The bytes of a floor file holding `config`, as a missing one is made.
std::string FloorConfigBytes(const FloorConfig& config);

// [SECTION] the game's saves, with explicit inputs
// The game's record is filled from these and saved through them on the
// caller's side (record/record.h); none of them touches it.

// The values a wallet file holds, and a setting odds file (settings 6 to 2).
constexpr int WalletValueCount = 9;
constexpr int SettingOddsValueCount = 5;

// One line on stderr for a data file that went wrong, headed "zelvane:":
// the path, what went wrong (with the words for `error` unless it is 0), and
// what follows from it. The entrance shows the same in Japanese.
void TellFile(const std::string& path, const char* what, int error, const char* consequence);
// The same for a file that lacks `missing` of its `total` values.
void TellMissingValues(const std::string& path, int missing, int total, const char* consequence);

// Where a wallet file that lacked values is kept before it is first saved over.
std::string WalletBackupPath(const std::string& folder);
// Keeps the wallet file of `folder`, as it stands on disk, at WalletBackupPath.
// True when it is kept or there is no file to keep; false with errno set.
bool KeepWalletBackup(const std::string& folder);

// What a run killed half way can leave in `folder`: the temporary files of
// every data file are removed, and the end of a machine that was saved only
// in part is finished (the book and the wallet brought up to it, told on
// stderr). That save, the journal `money.txt.pending`, is applied only when
// it passes every check: its length and checksum, a wallet that reads whole,
// a row that follows the book's last row. One that fails any is moved aside
// as `money.txt.pending.bak` (told on stderr) and not applied.
struct LeftOverSave {
    bool setAside = false;        // a journal failed its checks and was moved aside
    bool journalKept = false;     // applied in part: it stays until the book and the wallet hold it
    bool walletNotSaved = false;  // the wallet file is behind `wallet` (told)
    Wallet wallet;                // the journal's wallet, when one was applied
};
LeftOverSave TidyDataFolder(const std::string& folder);

// The end of a machine, saved as one: the wallet as it now stands and the
// machine's row in the book. Both are first put together in one file beside
// the wallet, the journal, written and synced: from then on the machine is
// settled, its kept file (kept_machine.txt) goes, and the book and the wallet
// are brought up to the journal, which is removed once both hold it (the
// next TidyDataFolder, or the next save of the wallet, finishes the work of
// a run killed half way or of a save that failed in part). When the journal
// cannot be written the wallet is saved first and the row after it; the
// machine is settled only when the wallet holds its end (the row too, unless
// the old wallet cannot be put back), and otherwise nothing is saved and the
// kept file stays, so the machine is offered again. The book never holds a
// row its wallet lacks. Each part that fails is told on stderr.
struct MachineEndSave {
    bool settled = false;      // the end is durable: the machine is not to be offered again
    bool bookWritten = false;  // the book holds the row
    int bookError = 0;         // errno of a book that could not take it
    bool walletSaved = false;  // the wallet file holds `wallet`
    bool keptRemoved = false;  // the kept machine's file is gone (kept_machine.txt)
    bool journalKept = false;  // the journal stays: the book or the wallet lacks it
};
MachineEndSave SaveMachineEndFiles(const std::string& folder, const BookRow& row, const Wallet& wallet);
// After a later save of the wallet (`wallet`, now on disk) while a journal
// is kept: the book gets its row again, and the journal goes once the book
// holds it; otherwise it keeps the row with this wallet. True when it is gone.
bool FinishKeptJournal(const std::string& folder, const Wallet& wallet);
// The row alone, for a wallet that is not to be saved over: appended unless
// the book already ends with it. False (told) when the book cannot take it.
bool SaveBookRow(const std::string& folder, const BookRow& row);

// [SECTION] the kept machine

// The machine being played, kept in the data folder as it is played
// (kept_machine.txt), and where one that is no save of ours is moved aside.
std::string KeptMachinePath(const std::string& folder);
std::string KeptMachineAsidePath(const std::string& folder);
// The file's bytes: a version line, the length and CRC-32 of the rest, then
// one "name values" line per field (ASCII, CR LF).
std::string KeptMachineBytes(const KeptMachine& kept);
enum class KeptState {
    Missing,  // no kept machine
    Read,     // `kept` holds it, every value held to its range
    Refused,  // there, but no whole save of ours (`problem`, `error`): never played
};
struct KeptRead {
    KeptState state = KeptState::Missing;
    KeptMachine kept;
    const char* problem = "";  // what is wrong with a refused file, for the terminal
    int error = 0;             // errno when it could not be read at all
};
KeptRead ParseKeptMachine(std::string_view bytes);
// The file of `folder`: a link, a folder, a FIFO, a file cut short, too
// large, of another version or table, or whose checksum fails is refused.
KeptRead ReadKeptMachineFile(const std::string& folder);
// Replaces the file through the safe replace; false with errno set.
bool WriteKeptMachineFile(const std::string& folder, const KeptMachine& kept);
// Removes it for good (the folder synced); true when none is left.
bool RemoveKeptMachineFile(const std::string& folder);
// Moves a refused file aside under the first free name of
// KeptMachineAsidePath, then "<that>-2", "-3", ... (`aside`); false with
// errno set.
bool SetKeptMachineAside(const std::string& folder, std::string& aside);
// The identity as the book's "machine" column holds it: "" when it has none.
std::string MachineIdentityText(const MachineIdentity& identity);
// True when a row of the book at `path` is the machine of `identity`.
bool BookHoldsMachine(const std::string& path, const MachineIdentity& identity);

// [SECTION] the floor's state

struct FloorState;
struct FloorModel;

// The hall floor as it stands (floor_state.txt): its day, kind, settings,
// counters, patrons, clock and generator key, kept at every change of seat,
// at the closing and once a second of play. The bytes: a version line, the
// length and CRC-32 of the rest, then "name values" lines (ASCII, CR LF).
std::string FloorStatePath(const std::string& folder);
// Where a refused file goes: floor_state.txt.bak, or the first of
// floor_state.txt.2.bak, .3.bak, ... not yet there (an older one is kept).
std::string FloorStateAsidePath(const std::string& folder);
std::string FloorStateBytes(const FloorState& floor);
enum class FloorStateState {
    Missing,  // no floor yet
    Read,     // `floor` holds it, every value held to its range
    Refused,  // there, but no whole floor of ours for this floor.txt (`problem`, `error`)
};
struct FloorStateRead {
    FloorStateState state = FloorStateState::Missing;
    std::shared_ptr<FloorState> floor;  // always there after a read
    const char* problem = "";
    int error = 0;
};
// A floor of another count or order of machines than `model` is refused.
FloorStateRead ParseFloorState(std::string_view bytes, const FloorModel& model);
FloorStateRead ReadFloorStateFile(const std::string& folder, const FloorModel& model);
// Through the safe replace; false with errno set.
bool WriteFloorStateFile(const std::string& folder, const FloorState& floor);
// Moves a refused file to FloorStateAsidePath (`aside`); false with errno set.
bool SetFloorStateAside(const std::string& folder, std::string& aside);

// [SECTION] the settings file

// The player's language, window size, full screen and sound, as
// "name=value" lines. An installed copy keeps them in
// $XDG_CONFIG_HOME/zelvane (or `home`/.config/zelvane); a build run in place,
// beside its data, in `dataFolder`.
std::string SettingsFilePath(bool installed, const char* xdgConfigHome, const char* home,
                             const std::string& dataFolder);
// The same for the running `program` from its environment: the one place
// that says where the settings live.
std::string ProgramSettingsFile(const std::string& program, const std::string& dataFolder);
// Where ReadSettings and SaveSettings look for the rest of the run; "" (as at
// the start) reads and writes nothing.
void SetSettingsFile(std::string path);
// A missing file leaves `settings` as they are. False, after one line on
// stderr, when the file is there but cannot be read; never fatal.
bool ReadSettings(PlayerSettings& settings);
// Replaces the file safely. False, after one line on stderr, when it cannot.
bool SaveSettings(const PlayerSettings& settings);
// The file's text, and the values read from one (unknown names and bad
// values are passed over).
std::string SettingsText(const PlayerSettings& settings);
void ParseSettings(std::string_view text, PlayerSettings& settings);

// [SECTION] the balance book

// The book's file name in the data folder.
constexpr const char* BookName = "book.csv";

// How an append of a row went.
struct BookWrite {
    bool written = false;
    int error = 0;  // errno when not written
};
// Appends `row` to the book at `path` as one whole line and syncs it (a
// header first when the book is new). A row that cannot be written whole
// leaves the book as it was.
BookWrite WriteBookRow(const std::string& path, const BookRow& row);
// The same for a row's line as BookLine gives it.
BookWrite WriteBookLine(const std::string& path, std::string_view line);
// True when the last line of the book at `path` is `line` (with its line end).
bool BookEndsWith(const std::string& path, std::string_view line);

// What a read of the book found.
enum class BookState {
    Read,        // a book, read to its end
    Missing,     // no book yet
    Folder,      // a folder in the book's place
    NotAFile,    // a FIFO, a device or a socket in the book's place
    Unreadable,  // there, but a read failed (error)
};
enum class SkipReason { CutShort, TooLong, NotARow };
struct SkippedRow {
    int line;  // from 1; line 1 is the header
    SkipReason reason;
};
struct BookRead {
    BookState state = BookState::Missing;
    int error = 0;
    std::vector<BookRow> rows;
    std::vector<SkippedRow> skipped;  // each costs its own line alone
};
// The longest line a row may take: far beyond any row the game writes.
constexpr size_t BookLineLimit = 4096;

// Every row of the book at `path`, line by line: a line cut short, longer
// than BookLineLimit or not a row is skipped alone. Prints nothing.
BookRead ReadBookFile(const std::string& path);
// One line on stderr, headed by `program`, for the state of a read that is
// not a plain book or no book, and one for every skipped line.
void TellBookRead(const char* program, const std::string& path, const BookRead& read);
// The game's read: the rows, with what went wrong told on stderr. `found` is
// false when there is no book to read.
std::vector<BookRow> ReadBook(const std::string& path, bool& found);
// One row as its CSV line (with its line end), and a CSV line split into
// fields (false when a quote is left open).
std::string BookLine(const BookRow& row);
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);
// A line of the book (without its line end) as a row; false when it is none.
bool ParseBookLine(std::string_view line, BookRow& row);
// The last whole row of the book at `path`: false when the book is missing
// or its last whole line is no row (the header alone, say).
bool LastBookRow(const std::string& path, BookRow& row);
