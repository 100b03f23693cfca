// The draw of a machine's secret setting, as the installation makes it and
// as the analysis counts it.
#pragma once

#include <cstdint>

constexpr int SettingRange = 100;  // an installation draws 0..99

// The setting index 0..5 that draw r (0..99) gives against the odds by
// setting index: the running sums of settings 6 down to 2, setting 1 taking
// what is left. The sums are kept wide so that edited odds near the integer
// limit cannot overflow; negative odds and sums past 100 give what the walk gives.
constexpr int SettingOfDraw(const int (&weight)[6], int r) {
    int64_t sum = 0;
    for (int s = 5; s >= 1; --s) {
        sum += weight[s];
        if (r < sum) return s;
    }
    return 0;
}
