// The hall's data files: label lines and value lines in turn, Shift-JIS
// labels, CR LF line ends. The wallet, the machine table of each machine
// type and its setting odds are kept in this format.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/book.h"
#include "core/hall_state.h"

// The percentages from which an installation draws the setting, by setting
// index like every table in memory. The file holds those of settings 6 down
// to 2; setting 1 (index 0, always 0 here) takes what is left of 100.
struct SettingOdds {
    int weight[6] = {};
};

// The folder of the data files, lamp images and sound: "data" in the
// working folder unless start-up chooses another; kept for the whole run.
void SetDataFolder(std::string folder);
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
// Makes `folder` and its parents, then copies into it each file of
// `mediaFolder` (none when empty) that it lacks. Empty when the folder is
// ready, otherwise one line saying what failed.
std::string PrepareDataFolder(const std::string& folder, const std::string& mediaFolder);

// How a read or a write of a data file went.
struct FileOutcome {
    bool windowClosed = false;  // the caller returns at once
    bool unreadable = false;    // read: there, but unreadable; the targets took the defaults
    bool notSaved = false;      // write, or a missing file's making: the disk holds no new file
    int error = 0;              // errno of either
    int missing = 0;            // read: targets that no whole value line with a digit reached
};

// Reads the file at `path`, value n into *targets[n]. A missing file is made
// from `defaultLines` (UTF-8 without line ends) and read back; when it
// cannot be made, or the file cannot be read, the targets take the values of
// those lines instead. A target whose value the file lacks keeps its value:
// a value line without a digit, or at or after a line cut at 300 bytes,
// counts as lacking.
FileOutcome ReadLabelledValues(const char* path, std::span<const char* const> defaultLines,
                               std::span<int* const> targets);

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
FileOutcome WriteLabelledValues(const char* path, std::span<const LabelledValue> values);

// The wallet file "data/money.txt". Each reports a closed window. A wallet
// that cannot be read is left alone for the whole run; after a failed save
// the values in memory stand until a save succeeds (hall.files).
bool ReadWallet();
bool WriteWallet();

// The machine table and setting odds files of `hall.session.machineType`.
// Each reports a closed window.
bool ReadMachineTable();
bool ReadSettingOdds(SettingOdds& odds);

// The settings file: the player's language, window size, full screen and
// sound, as "name=value" lines. An installed copy keeps it in
// $XDG_CONFIG_HOME/zelvane (or `home`/.config/zelvane); a build run in place,
// beside its data, in `dataFolder`.
std::string SettingsFilePath(bool installed, const char* xdgConfigHome, const char* home,
                             const std::string& dataFolder);
// Where ReadSettings and SaveSettings look for the rest of the run; "" (as at
// the start) reads and writes nothing.
void SetSettingsFile(std::string path);
// A missing file leaves `settings` as they are. False, after one line on
// stderr, when the file is there but cannot be read; never fatal.
bool ReadSettings(PlayerSettings& settings);
// Replaces the file safely. False, after one line on stderr, when it cannot.
bool SaveSettings(const PlayerSettings& settings);
// The player switches the sound off (1) or on (0): the kit is told, and the
// choice is remembered in the settings file.
void ChooseMute(int mute);
// The file's text, and the values read from one (unknown names and bad
// values are passed over).
std::string SettingsText(const PlayerSettings& settings);
void ParseSettings(std::string_view text, PlayerSettings& settings);

// The balance book "book.csv" in the data folder. A row is appended as one
// whole line and synced; false (with one line on stderr) when it could not
// be written, which never stops the game.
bool AppendBookRow(const BookRow& row);
// Every row of the book at `path`; a line cut short or not a row is skipped
// with a note on stderr. `found` is false when there is no book to read.
std::vector<BookRow> ReadBook(const std::string& path, bool& found);
// One row as its CSV line (with its line end), and a CSV line split into
// fields (false when a quote is left open).
std::string BookLine(const BookRow& row);
bool SplitCsvLine(std::string_view line, std::vector<std::string>& fields);
