// The lab's chart: each rule's money summed over the hall days, one line a
// rule in the fan chart's colours, a zero line, both axes labelled and a
// legend beside the plot.
#include <algorithm>

#include "stats/canvas.h"
#include "stats/stats.h"

namespace {

// Canvas positions, with y growing downwards. The room to the right of PlotRight is for the
// legend.
constexpr double PlotLeft = 80, PlotRight = 570, PlotTop = 50, PlotBottom = 440;

// The fan chart's colours, in an order that keeps neighbours apart.
constexpr int colours[7] = {0, 4, 2, 3, 5, 1, 6};

// The value range, widened to whole steps, and the last day on the x axis. PointOn divides by high
// - low, so the two must differ.
struct Scale {
    int64_t low, high, step;
    int64_t days;
};

// Maps linearly and turns y round so that more money lies higher. With low -100, high 300 and 10
// days, day 5 at money 100 lands on x = 325, y = 245.
ChartPoint PointOn(const Scale& scale, double day, double money) {
    const double x = PlotLeft + day * (PlotRight - PlotLeft) / std::max<int64_t>(1, scale.days);
    const double y = PlotBottom - (money - scale.low) * (PlotBottom - PlotTop) / (scale.high - scale.low);
    return {x, y};
}

Scale ScaleOf(const std::vector<LabLine>& lines) {
    // Starting from 0 keeps zero inside the range, so the zero line has a place even when the sums
    // are all gains or all losses.
    Scale scale{0, 0, 1, 1};
    for (const LabLine& line : lines) {
        for (int64_t v : line.cumulative) scale.low = std::min(scale.low, v), scale.high = std::max(scale.high, v);
        // A line holds its start as well as its days, so 11 values mean 10 days. The cast comes
        // before the subtraction so that an empty line gives -1, not a huge unsigned number.
        scale.days = std::max<int64_t>(scale.days, static_cast<int64_t>(line.cumulative.size()) - 1);
    }
    // Flat lines still get a range of 10, which keeps PointOn from dividing by zero.
    if (scale.high - scale.low < 10) scale.high = scale.low + 10;
    scale.step = NiceStep(scale.high - scale.low, 8);
    // Rounds outwards: with a step of 50, -37 to 212 becomes -50 to 250.
    scale.low = FloorTo(scale.low, scale.step);
    scale.high = CeilTo(scale.high, scale.step);
    return scale;
}

}  // namespace

// Works the scale out from the lines again, so it matches SaveLabChart for the same lines.
ChartPoint LabChartPoint(const std::vector<LabLine>& lines, double day, double money) {
    return PointOn(ScaleOf(lines), day, money);
}
ChartColour LabLineColour(int line) { return FanColour(colours[line % 7]); }

bool SaveLabChart(const std::vector<LabLine>& lines, const std::string& title, const std::string& path) {
    const Scale scale = ScaleOf(lines);

    Canvas c;
    if (!OpenCanvas(c, path, LabChartWidth, LabChartHeight)) return false;
    SetColour(c, Ink);
    PutText(c, PlotLeft, 30, title, 16);
    DrawValueAxis(c, PlotLeft, PlotRight, scale.low, scale.high, scale.step,
                  [&](double v) { return PointOn(scale, 0, v).y; });
    DrawCountAxis(c, PlotBottom, scale.days, NiceStep(scale.days, 8), 0, [&](double d) { return PointOn(scale, d, 0).x; });
    PutText(c, (PlotLeft + PlotRight) / 2, PlotBottom + 40, TrIn("chart", "営業日"), 13, Align::Centre);
    PutUpwardText(c, 22, (PlotTop + PlotBottom) / 2, TrIn("chart", "累計収支(千円)"), 13);
    SetColour(c, ZeroLine);
    // Drawn before the rules, whose lines then lie on top.
    const double yZero = PointOn(scale, 0, 0).y;
    StrokeLine(c, PlotLeft, yZero, PlotRight, yZero, 1.5);

    for (size_t r = 0; r < lines.size(); ++r) {
        const LabLine& line = lines[r];
        SetColour(c, LabLineColour(static_cast<int>(r)));
        cairo_set_line_width(c.cr, 2);
        cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
        for (size_t d = 0; d < line.cumulative.size(); ++d) {
            const ChartPoint p = PointOn(scale, static_cast<double>(d), static_cast<double>(line.cumulative[d]));
            if (d == 0) {
                cairo_move_to(c.cr, p.x, p.y);
            } else {
                cairo_line_to(c.cr, p.x, p.y);
            }
        }
        // Stroking also clears the path, so the next rule starts afresh in its own colour.
        cairo_stroke(c.cr);
    }
    SetColour(c, Ink);
    cairo_set_line_width(c.cr, 1);
    cairo_rectangle(c.cr, PlotLeft, PlotTop, PlotRight - PlotLeft, PlotBottom - PlotTop);
    cairo_stroke(c.cr);

    // Legend rows are 20 apart, in the order of the lines; the first sample is drawn at y = 67.
    double y = PlotTop + 10;
    for (size_t r = 0; r < lines.size(); ++r) {
        SetColour(c, LabLineColour(static_cast<int>(r)));
        StrokeLine(c, PlotRight + 12, y + 7, PlotRight + 36, y + 7, 2.5);
        SetColour(c, Ink);
        PutText(c, PlotRight + 42, y + 11, lines[r].label, 11);
        y += 20;
    }
    return CloseCanvas(c);
}
