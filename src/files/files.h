// The hall's data files: label lines and value lines in turn, Shift-JIS
// labels, CR LF line ends. The wallet, the machine table of each machine
// type and its setting odds are kept in this format.
#pragma once

#include <span>
#include <string>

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

// Reads the file at `path` (creating it from `defaultLines`, UTF-8 without
// line ends, when it is missing); value n goes to *targets[n]. True when the
// window was closed during the work: the caller then returns at once.
bool ReadLabelledValues(const char* path, std::span<const char* const> defaultLines, std::span<int* const> targets);

struct LabelledValue {
    const char* label;  // UTF-8
    int value;
};
// Replaces the file with one label line and one value line per pair.
// True when the window was closed.
bool WriteLabelledValues(const char* path, std::span<const LabelledValue> values);

// The wallet file "data/money.txt".
bool ReadWallet();
bool WriteWallet();

// The machine table and setting odds files of `hall.session.machineType`.
bool ReadMachineTable();
bool ReadSettingOdds(SettingOdds& odds);
