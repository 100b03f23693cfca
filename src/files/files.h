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

// Reads the file at `path` (creating it from `defaultLines`, UTF-8 without
// line ends, when it is missing); value n goes to *targets[n]. True when the
// window was closed during the work: the caller then returns at once.
bool ReadLabelledValues(const char* path, std::span<const char* const> defaultLines, std::span<int* const> targets);

// For a program that must leave the data folder as it is: from now on a
// missing file is not made; its default lines are read as if they had been
// written, and `report` hears the file's path. nullptr, as at the start, is
// the game's rule: a missing file is made from its defaults.
void LeaveMissingFiles(void (*report)(const char* path));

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
