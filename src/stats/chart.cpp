// The fan chart of net coins against games played, drawn with the game's kit
// (headless half) in the game's look: black ground, white text, the slump
// graph's red zero line, one colour per setting, bands between the quantiles
// and the median as a line two pixels wide.
//
// [SECTION] quantile curves
// [SECTION] scales
// [SECTION] drawing
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/headless.h"
#include "kit/kit.h"
#include "stats/stats.h"

namespace {

constexpr int Quantiles[5] = {5, 25, 50, 75, 95};

// [SECTION] scales

constexpr int PlotLeft = 80, PlotRight = 620, PlotTop = 60, PlotBottom = 420;

// A step of 1, 2 or 5 times a power of ten giving at most about `marks` marks.
int64_t NiceStep(int64_t span, int marks) {
    for (int64_t power = 1;; power *= 10) {
        for (int64_t f : {1, 2, 5}) {
            if (f * power * marks >= span) return f * power;
        }
    }
}

int64_t FloorTo(int64_t v, int64_t step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }
int64_t CeilTo(int64_t v, int64_t step) { return -FloorTo(-v, step); }

struct Scale {
    int64_t low, high, step;
    int ToY(double coins) const {
        return PlotBottom - static_cast<int>(std::lround((coins - low) * (PlotBottom - PlotTop) / (high - low)));
    }
};

Scale CoinScale(const FanChart& chart) {
    int64_t low = 0, high = 0;
    for (const Fan& fan : chart.fans) {
        for (int v : fan.curves[0]) low = std::min<int64_t>(low, v);
        for (int v : fan.curves[4]) high = std::max<int64_t>(high, v);
    }
    if (high - low < 100) high = low + 100;
    const int64_t step = NiceStep(high - low, 8);
    return {FloorTo(low, step), CeilTo(high, step), step};
}

// [SECTION] drawing

struct Rgb {
    int r, g, b;
    unsigned Scaled(int percent) const { return GetColor(r * percent / 100, g * percent / 100, b * percent / 100); }
};

// Settings 1 to 6 from cool to warm; the mix in the slump graph's green.
constexpr Rgb palette[7] = {{70, 130, 255}, {0, 200, 220},  {150, 220, 60}, {240, 210, 0},
                            {255, 140, 0},  {255, 70, 170}, {0, 200, 0}};

// A curve's value at a fraction of the day, between its two sample points.
double ValueAt(const std::vector<int>& curve, double position) {
    if (curve.empty()) return 0;
    const double last = static_cast<double>(curve.size() - 1);
    position = std::clamp(position, 0.0, last);
    const size_t i = static_cast<size_t>(position);
    if (i + 1 >= curve.size()) return curve.back();
    return curve[i] + (curve[i + 1] - curve[i]) * (position - i);
}

// Sample position of a pixel column: samples lie every sampleEvery games,
// the last at the end of the day.
double PositionAt(const FanChart& chart, int x) {
    const double games = static_cast<double>(x - PlotLeft) * chart.games / (PlotRight - PlotLeft);
    const double full = std::floor(chart.games / static_cast<double>(chart.sampleEvery));
    const double position = games / chart.sampleEvery;
    if (position <= full) return position;
    // Between the last whole step and the end of the day.
    const double rest = chart.games - full * chart.sampleEvery;
    return full + (games - full * chart.sampleEvery) / rest;
}

void DrawChart(const FanChart& chart, int smallFont) {
    const unsigned white = GetColor(255, 255, 255);
    ClearDrawScreen();
    DrawString(PlotLeft, 10, chart.title.c_str(), white);
    const Scale scale = CoinScale(chart);
    const int fans = static_cast<int>(chart.fans.size());

    // The middle half of the days as a band, column by column; with several
    // fans each takes every n-th column so that all of them show through.
    for (int x = PlotLeft + 1; x < PlotRight; ++x) {
        const double at = PositionAt(chart, x);
        for (int f = 0; f < fans; ++f) {
            if (fans > 1 && x % fans != f) continue;
            const Fan& fan = chart.fans[f];
            // One fan alone shows the outer band too.
            if (fans == 1) {
                DrawLine(x, scale.ToY(ValueAt(fan.curves[4], at)), x, scale.ToY(ValueAt(fan.curves[0], at)) + 1,
                         palette[fan.colour].Scaled(20));
            }
            DrawLine(x, scale.ToY(ValueAt(fan.curves[3], at)), x, scale.ToY(ValueAt(fan.curves[1], at)) + 1,
                     palette[fan.colour].Scaled(fans > 1 ? 70 : 45));
        }
    }

    // The zero line; the 5 and 95 % days as thin lines, the medians over all.
    DrawLine(PlotLeft, scale.ToY(0), PlotRight, scale.ToY(0), GetColor(255, 0, 0));
    auto curve = [&](const std::vector<int>& values, unsigned colour, int width) {
        int previous = scale.ToY(ValueAt(values, 0));
        for (int x = PlotLeft + 1; x < PlotRight; ++x) {
            const int y = scale.ToY(ValueAt(values, PositionAt(chart, x)));
            for (int w = 0; w < width; ++w) DrawLine(x - 1, previous + w, x, y + w, colour);
            previous = y;
        }
    };
    for (const Fan& fan : chart.fans) {
        curve(fan.curves[0], palette[fan.colour].Scaled(55), 1);
        curve(fan.curves[4], palette[fan.colour].Scaled(55), 1);
    }
    for (const Fan& fan : chart.fans) curve(fan.curves[2], palette[fan.colour].Scaled(100), 2);

    // Frame, scale marks and their figures.
    DrawLine(PlotLeft, PlotTop, PlotLeft, PlotBottom, white);
    DrawLine(PlotLeft, PlotBottom, PlotRight, PlotBottom, white);
    char text[32];
    for (int64_t v = scale.low; v <= scale.high; v += scale.step) {
        const int y = scale.ToY(static_cast<double>(v));
        DrawLine(PlotLeft - 4, y, PlotLeft, y, white);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
        DrawStringToHandle(PlotLeft - 8 - 7 * static_cast<int>(std::string(text).size()), y - 6, text, white,
                           smallFont);
    }
    const int64_t gameStep = NiceStep(chart.games, 8);
    for (int64_t g = 0; g <= chart.games; g += gameStep) {
        const int x = PlotLeft + static_cast<int>(g * (PlotRight - PlotLeft) / std::max(1, chart.games));
        DrawLine(x, PlotBottom, x, PlotBottom + 4, white);
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(g));
        DrawStringToHandle(x - 3 * static_cast<int>(std::string(text).size()), PlotBottom + 8, text, white, smallFont);
    }
    DrawString(PlotRight - 64, PlotBottom + 26, "ゲーム数", white);
    DrawString(10, PlotTop - 24, "差枚", white);

    // Legend in the plot's top left corner, on black.
    const int rows = static_cast<int>(chart.fans.size());
    DrawBox(PlotLeft + 8, PlotTop + 4, PlotLeft + 100, PlotTop + 10 + 20 * rows, GetColor(0, 0, 0), 1);
    int y = PlotTop + 8;
    for (const Fan& fan : chart.fans) {
        DrawBox(PlotLeft + 14, y + 3, PlotLeft + 26, y + 15, palette[fan.colour].Scaled(100), 1);
        DrawString(PlotLeft + 32, y, fan.label.c_str(), white);
        y += 20;
    }
    DrawString(PlotLeft, 452,
               chart.fans.size() == 1 ? "太線:中央値  帯:25〜75%と5〜95%の日"
                                      : "太線:中央値  帯:25〜75%の日  細線:5%と95%の日",
               white);
}

}  // namespace

// [SECTION] quantile curves

Fan MakeFan(const std::vector<int32_t>& samples, int64_t days, int perDay) {
    Fan fan;
    std::vector<int32_t> column(static_cast<size_t>(days));
    for (int point = 0; point < perDay; ++point) {
        for (int64_t d = 0; d < days; ++d) column[d] = samples[d * perDay + point];
        std::sort(column.begin(), column.end());
        std::vector<int64_t> sorted(column.begin(), column.end());
        for (int q = 0; q < 5; ++q) fan.curves[q].push_back(static_cast<int>(QuantileOfSorted(sorted, Quantiles[q])));
    }
    return fan;
}

bool SaveFanChart(const FanChart& chart, const std::string& path) {
    headless::Reset();
    if (DxLib_Init() == -1) {
        std::fprintf(stderr, "zelvane-stats: the drawing kit cannot start\n");
        return false;
    }
    SetDrawScreen(DX_SCREEN_BACK);
    const int smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    DrawChart(chart, smallFont);
    const bool saved = headless::SavePng(path.c_str());
    DxLib_End();
    if (!saved) std::fprintf(stderr, "zelvane-stats: cannot write %s\n", path.c_str());
    return saved;
}
