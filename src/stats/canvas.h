// A drawing surface for the companion's charts, over cairo: a PNG or an SVG
// file chosen by the name's extension, drawn in pixels (SVG units) with the
// IPA Gothic font, which has the Japanese and the Latin letters. Used by the
// fan chart, the lab's chart and the balance book's chart.
//
// The charts' texts are in the language of the run (text/text.h), marked
// TrIn("chart", ...): Japanese in the source, translated by the catalogs
// like the game's screens. The terminal's texts stay English.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "stats/stats.h"
#include "text/text.h"

// The context of every chart text in the catalogs.
constexpr const char* ChartTexts = "chart";

struct Canvas {
    std::string path;
    bool svg = false;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// True when the name ends in .svg (any case); otherwise the chart is a PNG.
bool IsSvgPath(const std::string& path);

// A white canvas of `width` x `height`; false (with a line on stderr) when
// cairo cannot make it.
bool OpenCanvas(Canvas& canvas, const std::string& path, int width, int height);
// Writes the file and frees the canvas; false (with a line on stderr) when
// the file could not be written.
bool CloseCanvas(Canvas& canvas);

enum class Align { Left, Centre, Right };

void SetColour(Canvas& c, ChartColour colour, double alpha = 1.0);
// Text with its baseline at y, placed by `align` around x.
void PutText(Canvas& c, double x, double y, const std::string& text, double size, Align align = Align::Left);
// The same turned a quarter left, reading upwards, centred on (x, y).
void PutUpwardText(Canvas& c, double x, double y, const std::string& text, double size);
void StrokeLine(Canvas& c, double x1, double y1, double x2, double y2, double width);
void FillRect(Canvas& c, double x, double y, double width, double height);

// The value axis of a chart: at each value from `low` to `high` by `step`, a
// grid line from `left` to `right`, a tick left of it and the value's figure;
// `yOf` gives a value's height. Leaves the ink set.
void DrawValueAxis(Canvas& c, double left, double right, int64_t low, int64_t high, int64_t step,
                   const std::function<double(double)>& yOf);
// The bottom axis: at each count from 0 to `last` by `step`, a tick under
// `bottom` and the figure `firstLabel` + the count; `xOf` gives a count's place.
void DrawCountAxis(Canvas& c, double bottom, int64_t last, int64_t step, int64_t firstLabel,
                   const std::function<double(double)>& xOf);

// Says on stderr, in one line, why the chart's texts stay Japanese, if they do.
void TellCatalogProblem(const StatsRun& run);

// printf into a string, for a translated format.
std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A step of 1, 2 or 5 times a power of ten giving at most about `marks`
// marks over `span`.
int64_t NiceStep(int64_t span, int marks);
int64_t FloorTo(int64_t v, int64_t step);
int64_t CeilTo(int64_t v, int64_t step);

constexpr ChartColour Ink = {30, 30, 30};
constexpr ChartColour Grid = {225, 225, 225};
constexpr ChartColour ZeroLine = {210, 0, 0};
