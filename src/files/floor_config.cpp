// The floor file, floor.txt: the hall floor's machines, its kinds of day and
// their setting mixes, in the labelled-value format of the other data files.
// A value missing or out of its range takes its default and is named, so the
// player can be told which; a mix that does not add up to 100 takes its
// default whole.
#include <string>
#include <vector>

#include "core/floor_config.h"
#include "files/files.h"

namespace {

constexpr const char* FloorName = "floor.txt";

// One value of the file: its label (UTF-8), its place in the config, its range.
struct FloorLine {
    std::string label;
    int* field;
    int low, high, fallback;
};

constexpr const char* typeLabels[MachineTypeCount] = {"中央", "女性", "幸せ", "古典"};
constexpr const char* kindLabels[DayKindCount] = {"通常日", "イベント日", "回収日"};

std::vector<FloorLine> FloorLines(FloorConfig& config) {
    const FloorConfig defaults;
    std::vector<FloorLine> lines;
    for (int t = 0; t < MachineTypeCount; ++t) {
        lines.push_back({std::string(typeLabels[t]) + "の台数(1から50)", &config.machinesOfType[t], 1,
                         FloorTypeMachinesMax, defaults.machinesOfType[t]});
    }
    lines.push_back({"イベント日(30日のうちの日数)", &config.eventDays, 0, FloorDaysInCycle, defaults.eventDays});
    lines.push_back({"回収日(30日のうちの日数、残りは通常日)", &config.collectionDays, 0, FloorDaysInCycle,
                     defaults.collectionDays});
    lines.push_back({"前日の設定を据え置く確率(%)", &config.keepPercent, 0, 100, defaults.keepPercent});
    for (int kind : {EventDay, CollectionDay}) {
        auto& mix = kind == EventDay ? config.eventMix : config.collectionMix;
        const auto& fallback = kind == EventDay ? defaults.eventMix : defaults.collectionMix;
        for (int t = 0; t < MachineTypeCount; ++t) {
            for (int s = 0; s < SettingCount; ++s) {
                lines.push_back({std::string(kindLabels[kind]) + " " + typeLabels[t] + " 設定" + std::to_string(s + 1) +
                                     "の割合(%)",
                                 &mix[t][s], 0, 100, fallback[t][s]});
            }
        }
    }
    return lines;
}

}  // namespace

std::string FloorConfigPath(const std::string& folder) { return folder + "/" + FloorName; }

FloorConfigRead ReadFloorConfigFile(const std::string& folder, FilePoll poll) {
    FloorConfigRead read;
    std::vector<FloorLine> lines = FloorLines(read.config);
    std::vector<std::string> defaultLines;
    std::vector<int*> targets;
    // A value the file lacks is marked below its range, so it is told with the rest.
    for (FloorLine& line : lines) {
        defaultLines.push_back(line.label);
        defaultLines.push_back(std::to_string(line.fallback));
        *line.field = line.low - 1;
        targets.push_back(line.field);
    }
    std::vector<const char*> defaultPointers;
    for (const std::string& line : defaultLines) defaultPointers.push_back(line.c_str());
    read.outcome = ReadLabelledValues(FloorConfigPath(folder).c_str(), defaultPointers, targets, poll);
    for (FloorLine& line : lines) {
        if (*line.field < line.low || *line.field > line.high) {
            read.defaulted.push_back(line.label);
            *line.field = line.fallback;
        }
    }
    const FloorConfig defaults;
    if (read.config.eventDays + read.config.collectionDays > FloorDaysInCycle) {
        read.defaulted.push_back("イベント日と回収日の合計(30以下)");
        read.config.eventDays = defaults.eventDays;
        read.config.collectionDays = defaults.collectionDays;
    }
    for (int kind : {EventDay, CollectionDay}) {
        auto& mix = kind == EventDay ? read.config.eventMix : read.config.collectionMix;
        const auto& fallback = kind == EventDay ? defaults.eventMix : defaults.collectionMix;
        for (int t = 0; t < MachineTypeCount; ++t) {
            int sum = 0;
            for (int share : mix[t]) sum += share;
            if (sum != 100) {
                read.defaulted.push_back(std::string(kindLabels[kind]) + " " + typeLabels[t] + "の割合の合計(100)");
                mix[t] = fallback[t];
            }
        }
    }
    return read;
}

std::string FloorConfigBytes(const FloorConfig& config) {
    FloorConfig copy = config;
    std::vector<FloorLine> lines = FloorLines(copy);
    std::vector<LabelledValue> values;
    for (const FloorLine& line : lines) values.push_back({line.label.c_str(), *line.field});
    return LabelledValueBytes(values);
}
