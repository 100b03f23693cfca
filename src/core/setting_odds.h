// The percentages from which an installation draws a machine's setting.
#pragma once

// By setting index like every table in memory. The file holds those of
// settings 6 down to 2; setting 1 (index 0, always 0 here) takes what is
// left of 100.
struct SettingOdds {
    int weight[6] = {};
};
