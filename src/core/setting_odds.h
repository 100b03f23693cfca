// The percentages from which an installation draws a machine's setting.
#pragma once

// By setting index like every table in memory. The file holds those of
// settings 6 down to 2; setting 1 (index 0, always 0 here) takes what is
// left of 100.
struct SettingOdds {
    int weight[6] = {};
};

// What a new setting odds file holds: settings 6 down to 2 at 3, 7, 14, 20
// and 26 %, setting 1 the 30 left.
constexpr SettingOdds DefaultSettingOdds() {
    SettingOdds odds;
    odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
    return odds;
}
