// What the floor file says of the hall floor: how many machines of each
// type stand there, how often each kind of day comes, the setting mix of each
// kind of day and how often a machine keeps yesterday's setting. The files
// read it; the floor's model (analysis/floor.h) plays it.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "core/machine_types.h"
#include "core/outcomes.h"

enum DayKind { OrdinaryDay = 0, EventDay = 1, CollectionDay = 2 };
constexpr int DayKindCount = 3;
// Plain English for files, JSON and terminals.
constexpr const char* dayKindNames[DayKindCount] = {"ordinary", "event", "collection"};
constexpr const char* DayKindName(int kind) { return kind >= 0 && kind < DayKindCount ? dayKindNames[kind] : ""; }
// The kind named so, or -1.
constexpr int DayKindOfName(std::string_view name) {
    for (int k = 0; k < DayKindCount; ++k) {
        if (name == dayKindNames[k]) return k;
    }
    return -1;
}

constexpr int FloorTypeMachinesMax = 50;  // machines of one type
constexpr int FloorMachinesMax = FloorTypeMachinesMax * MachineTypeCount;
constexpr int FloorDaysInCycle = 30;      // the kinds' shares are days in 30
constexpr int FloorPastDays = 7;          // days before today that a counter shows

// What floor.txt holds. Each mix is a setting's share of 100 machines by
// setting index (0 is setting 1), as CountSettings gives an odds file's.
using SettingMix = std::array<int, SettingCount>;
constexpr SettingMix DefaultEventMix = {15, 40, 25, 15, 2, 3};
constexpr SettingMix DefaultCollectionMix = {70, 20, 8, 1, 1, 0};
struct FloorConfig {
    std::array<int, MachineTypeCount> machinesOfType = {5, 5, 5, 5};  // 1..50 each
    int eventDays = 3;                                                // in 30
    int collectionDays = 7;                                           // in 30; ordinary takes the rest
    // The ordinary day's mix is each type's setting odds file (not kept here).
    std::array<SettingMix, MachineTypeCount> eventMix = {DefaultEventMix, DefaultEventMix, DefaultEventMix, DefaultEventMix};
    std::array<SettingMix, MachineTypeCount> collectionMix = {DefaultCollectionMix, DefaultCollectionMix,
                                                              DefaultCollectionMix, DefaultCollectionMix};
    int keepPercent = 30;  // a machine keeps yesterday's setting
};
// The machines of a config: type 1's first, numbered 1.. in order.
constexpr int FloorMachineCount(const FloorConfig& config) {
    int count = 0;
    for (int n : config.machinesOfType) count += std::clamp(n, 0, FloorTypeMachinesMax);
    return count;
}

