// The fan chart of net coins against games played: one colour per setting,
// the middle half of the days as a filled translucent band (with the outer
// 5 to 95 % band too when one setting is drawn alone), the 5 and 95 % days as
// thin dashed lines, the median as a thick line over all; a zero line, both
// axes labelled, a legend beside the plot.
//
// [SECTION] quantile curves
// [SECTION] scales
// [SECTION] drawing
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stats/canvas.h"
#include "stats/stats.h"

namespace {

constexpr int Quantiles[5] = {5, 25, 50, 75, 95};

// [SECTION] scales

constexpr double PlotLeft = 80, PlotRight = 660, PlotTop = 50, PlotBottom = 440;

struct CoinScale {
    int64_t low, high, step;
};

CoinScale CoinScaleOf(const FanChart& chart) {
    int64_t low = 0, high = 0;
    for (const Fan& fan : chart.fans) {
        for (int v : fan.curves[0]) low = std::min<int64_t>(low, v);
        for (int v : fan.curves[4]) high = std::max<int64_t>(high, v);
    }
    if (high - low < 100) high = low + 100;
    const int64_t step = NiceStep(high - low, 8);
    return {FloorTo(low, step), CeilTo(high, step), step};
}

ChartPoint PointOn(const FanChart& chart, const CoinScale& scale, double games, double coins) {
    const double x = PlotLeft + games * (PlotRight - PlotLeft) / std::max(1, chart.games);
    const double y = PlotBottom - (coins - scale.low) * (PlotBottom - PlotTop) / (scale.high - scale.low);
    return {x, y};
}

// The games played at sample point k: every sampleEvery games, the last at
// the end of the day.
double GamesAt(const FanChart& chart, size_t k) {
    return std::min<double>(static_cast<double>(k) * chart.sampleEvery, chart.games);
}

// Settings 1 to 6 from cool to warm, told apart by colour-blind eyes too;
// the mix in green.
constexpr ChartColour palette[7] = {{0, 114, 178},  {86, 180, 233}, {0, 158, 115}, {230, 159, 0},
                                    {213, 94, 0},   {204, 121, 167}, {0, 140, 0}};

// [SECTION] drawing

void CurvePath(Canvas& c, const FanChart& chart, const CoinScale& scale, const std::vector<int>& curve) {
    for (size_t k = 0; k < curve.size(); ++k) {
        const ChartPoint p = PointOn(chart, scale, GamesAt(chart, k), curve[k]);
        if (k == 0) {
            cairo_move_to(c.cr, p.x, p.y);
        } else {
            cairo_line_to(c.cr, p.x, p.y);
        }
    }
}

// The area between two curves, filled.
void Band(Canvas& c, const FanChart& chart, const CoinScale& scale, const std::vector<int>& lower,
          const std::vector<int>& upper) {
    if (upper.empty()) return;
    CurvePath(c, chart, scale, upper);
    for (size_t k = lower.size(); k-- > 0;) {
        const ChartPoint p = PointOn(chart, scale, GamesAt(chart, k), lower[k]);
        cairo_line_to(c.cr, p.x, p.y);
    }
    cairo_close_path(c.cr);
    cairo_fill(c.cr);
}

void Curve(Canvas& c, const FanChart& chart, const CoinScale& scale, const std::vector<int>& curve, double width,
           bool dashed) {
    if (curve.empty()) return;
    const double dash[] = {5, 4};
    cairo_set_dash(c.cr, dash, dashed ? 2 : 0, 0);
    cairo_set_line_width(c.cr, width);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    CurvePath(c, chart, scale, curve);
    cairo_stroke(c.cr);
    cairo_set_dash(c.cr, dash, 0, 0);
}

void DrawFanChart(Canvas& c, const FanChart& chart) {
    const CoinScale scale = CoinScaleOf(chart);
    const bool alone = chart.fans.size() == 1;

    // Grid and scale figures.
    SetColour(c, Ink);
    PutText(c, PlotLeft, 30, chart.title, 16);
    DrawValueAxis(c, PlotLeft, PlotRight, scale.low, scale.high, scale.step,
                  [&](double v) { return PointOn(chart, scale, 0, v).y; });
    DrawCountAxis(c, PlotBottom, chart.games, NiceStep(chart.games, 8), 0,
                  [&](double g) { return PointOn(chart, scale, g, 0).x; });
    PutText(c, (PlotLeft + PlotRight) / 2, PlotBottom + 40, TrIn("chart", "消化ゲーム数"), 13, Align::Centre);
    PutUpwardText(c, 22, (PlotTop + PlotBottom) / 2, TrIn("chart", "差枚数"), 13);

    // Bands under the lines: translucent, so that where several overlap each
    // still shows through.
    for (const Fan& fan : chart.fans) {
        if (alone) {
            SetColour(c, palette[fan.colour], 0.15);
            Band(c, chart, scale, fan.curves[0], fan.curves[4]);
        }
        SetColour(c, palette[fan.colour], alone ? 0.35 : 0.2);
        Band(c, chart, scale, fan.curves[1], fan.curves[3]);
    }
    SetColour(c, ZeroLine);
    const double yZero = PointOn(chart, scale, 0, 0).y;
    StrokeLine(c, PlotLeft, yZero, PlotRight, yZero, 1.5);
    for (const Fan& fan : chart.fans) {
        SetColour(c, palette[fan.colour], 0.9);
        Curve(c, chart, scale, fan.curves[0], 1, true);
        Curve(c, chart, scale, fan.curves[4], 1, true);
    }
    for (const Fan& fan : chart.fans) {
        SetColour(c, palette[fan.colour]);
        Curve(c, chart, scale, fan.curves[2], 2.5, false);
    }
    SetColour(c, Ink);
    cairo_set_line_width(c.cr, 1);
    cairo_rectangle(c.cr, PlotLeft, PlotTop, PlotRight - PlotLeft, PlotBottom - PlotTop);
    cairo_stroke(c.cr);

    // The legend beside the plot: each fan's band with its median across.
    double y = PlotTop + 10;
    for (const Fan& fan : chart.fans) {
        SetColour(c, palette[fan.colour], alone ? 0.35 : 0.2);
        FillRect(c, PlotRight + 16, y, 26, 14);
        SetColour(c, palette[fan.colour]);
        StrokeLine(c, PlotRight + 16, y + 7, PlotRight + 42, y + 7, 2.5);
        SetColour(c, Ink);
        PutText(c, PlotRight + 50, y + 12, fan.label, 13);
        y += 24;
    }
    const std::string key =
        alone ? Formatted(TrIn("chart", "太線：中央の日　帯：中ほど%d%%と%d%%の日　破線：%d%%と%d%%の日"), 50, 90, 5, 95)
              : Formatted(TrIn("chart", "太線：中央の日　帯：中ほど%d%%の日　破線：%d%%と%d%%の日"), 50, 5, 95);
    PutText(c, PlotLeft, FanChartHeight - 12, key, 11);
}

}  // namespace

ChartColour FanColour(int colour) { return palette[std::clamp(colour, 0, 6)]; }

ChartPoint FanChartPoint(const FanChart& chart, double games, double coins) {
    return PointOn(chart, CoinScaleOf(chart), games, coins);
}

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
    Canvas canvas;
    if (!OpenCanvas(canvas, path, FanChartWidth, FanChartHeight)) return false;
    DrawFanChart(canvas, chart);
    return CloseCanvas(canvas);
}
