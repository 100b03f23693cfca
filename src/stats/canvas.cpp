// The charts' drawing surface over cairo: PNG or SVG by the file's name.
#include "stats/canvas.h"

#include <cairo-svg.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace {

// Checks a chart's path, opens a cairo surface for it, draws text, lines, boxes and axes, and
// writes the result. OpenCanvas must succeed before anything is drawn, because the drawing
// functions work through the context it creates; CloseCanvas ends the sequence and releases both
// cairo handles. The formats part only at opening and closing: an SVG surface is tied to its file
// from the start, while a PNG is drawn in memory and written at the end. Cairo keeps an error in
// the context, so drawing functions report nothing and a failure comes out in CloseCanvas.
constexpr const char* FontFamily = "IPAGothic";

bool EndsWith(const std::string& path, const char* ending) {
    std::string lower = path;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string tail = ending;
    // Only the path is lowered, so `ending` must be lower case already. The strict > refuses a
    // bare ".svg", which has no name before the ending.
    return lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool IsSvgPath(const std::string& path) { return EndsWith(path, ".svg"); }

bool ChartPathUsable(const std::string& path) {
    if (!EndsWith(path, ".png") && !EndsWith(path, ".svg")) {
        std::fprintf(stderr, "zelvane-stats: the chart's file name %s must end in .png or .svg\n", path.c_str());
        return false;
    }
    namespace fs = std::filesystem;
    // The overloads taking `ec` make a failed lookup count as false instead of throwing.
    std::error_code ec;
    const fs::path file(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "zelvane-stats: cannot write the chart %s: no folder %s\n", path.c_str(),
                     folder.string().c_str());
        return false;
    }
    // symlink_status looks at the link itself, so a dangling link counts as existing and is then
    // tested by access, which follows it.
    const bool exists = fs::exists(fs::symlink_status(file, ec));
    if (exists && fs::is_directory(file, ec)) {
        std::fprintf(stderr, "zelvane-stats: cannot write the chart %s: it is a folder\n", path.c_str());
        return false;
    }
    // An existing file must itself be writable; a new one needs a folder that can be written and
    // entered.
    if (exists ? access(path.c_str(), W_OK) != 0 : access(folder.c_str(), W_OK | X_OK) != 0) {
        std::fprintf(stderr, "zelvane-stats: cannot write the chart %s: no permission\n", path.c_str());
        return false;
    }
    return true;
}

bool OpenCanvas(Canvas& canvas, const std::string& path, int width, int height) {
    canvas.path = path;
    canvas.svg = IsSvgPath(path);
    canvas.surface = canvas.svg ? cairo_svg_surface_create(path.c_str(), width, height)
                                : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Pixels in the SVG too, as in the PNG.
    if (canvas.svg) cairo_svg_surface_set_document_unit(canvas.surface, CAIRO_SVG_UNIT_PX);
    // A context made on a failed surface takes over its error, so the one check below covers both
    // calls.
    canvas.cr = cairo_create(canvas.surface);
    if (cairo_status(canvas.cr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zelvane-stats: cannot write %s: %s\n", path.c_str(),
                     cairo_status_to_string(cairo_status(canvas.cr)));
        cairo_destroy(canvas.cr);
        cairo_surface_destroy(canvas.surface);
        canvas.cr = nullptr;
        canvas.surface = nullptr;
        return false;
    }
    cairo_select_font_face(canvas.cr, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(canvas.cr, 1, 1, 1);
    cairo_paint(canvas.cr);
    return true;
}

bool CloseCanvas(Canvas& canvas) {
    // Read before the context is destroyed, since drawing errors are kept there; after one, no PNG
    // is written.
    cairo_status_t status = cairo_status(canvas.cr);
    cairo_destroy(canvas.cr);
    if (status == CAIRO_STATUS_SUCCESS) {
        if (canvas.svg) {
            // Finishing writes out the rest of the SVG, so the surface's status is final only
            // afterwards.
            cairo_surface_finish(canvas.surface);
            status = cairo_surface_status(canvas.surface);
        } else {
            status = cairo_surface_write_to_png(canvas.surface, canvas.path.c_str());
        }
    }
    cairo_surface_destroy(canvas.surface);
    canvas.cr = nullptr;
    canvas.surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zelvane-stats: cannot write %s: %s\n", canvas.path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

void SetColour(Canvas& c, ChartColour colour, double alpha) {
    cairo_set_source_rgba(c.cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, alpha);
}

void PutText(Canvas& c, double x, double y, const std::string& text, double size, Align align) {
    cairo_set_font_size(c.cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(c.cr, text.c_str(), &extents);
    // With an advance of 40 and x = 100, the text starts at 100, 80 or 60 for Left, Centre and
    // Right.
    const double shift = align == Align::Left ? 0 : align == Align::Centre ? extents.x_advance / 2 : extents.x_advance;
    cairo_move_to(c.cr, x - shift, y);
    cairo_show_text(c.cr, text.c_str());
}

void PutUpwardText(Canvas& c, double x, double y, const std::string& text, double size) {
    cairo_save(c.cr);
    // Moving the origin first makes the turn pivot on (x, y); a negative angle turns anticlockwise
    // because y grows downwards.
    cairo_translate(c.cr, x, y);
    cairo_rotate(c.cr, -1.5707963267948966);
    PutText(c, 0, 0, text, size, Align::Centre);
    cairo_restore(c.cr);
}

void StrokeLine(Canvas& c, double x1, double y1, double x2, double y2, double width) {
    cairo_set_line_width(c.cr, width);
    cairo_move_to(c.cr, x1, y1);
    cairo_line_to(c.cr, x2, y2);
    cairo_stroke(c.cr);
}

void DrawValueAxis(Canvas& c, double left, double right, int64_t low, int64_t high, int64_t step,
                   const std::function<double(double)>& yOf) {
    // `step` must be positive, and `high` gets a mark only when it lies a whole number of steps
    // above `low`.
    for (int64_t v = low; v <= high; v += step) {
        const double y = yOf(static_cast<double>(v));
        SetColour(c, Grid);
        StrokeLine(c, left, y, right, y, 1);
        SetColour(c, Ink);
        StrokeLine(c, left - 5, y, left, y, 1);
        PutText(c, left - 8, y + 4, std::to_string(v), 11, Align::Right);
    }
}

void DrawCountAxis(Canvas& c, double bottom, int64_t last, int64_t step, int64_t firstLabel,
                   const std::function<double(double)>& xOf) {
    for (int64_t i = 0; i <= last; i += step) {
        const double x = xOf(static_cast<double>(i));
        // Ticks and figures take the colour already set.
        StrokeLine(c, x, bottom, x, bottom + 5, 1);
        PutText(c, x, bottom + 18, std::to_string(firstLabel + i), 11, Align::Centre);
    }
}

void FillRect(Canvas& c, double x, double y, double width, double height) {
    cairo_rectangle(c.cr, x, y, width, height);
    cairo_fill(c.cr);
}

void TellCatalogProblem(const StatsRun& run) {
    if (!run.catalogProblem.empty())
        std::fprintf(stderr, "zelvane-stats: %s; the chart's texts stay Japanese\n", run.catalogProblem.c_str());
}

std::string Formatted(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up `args`, so the writing pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A format error gives a negative length and so an empty string.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// Tries 1, 2, 5, 10, 20 and so on until `marks` steps cover the span: for 1000 and 8, 100 reaches
// only 800, so 200 is returned. `marks` must be positive.
int64_t NiceStep(int64_t span, int marks) {
    for (int64_t power = 1;; power *= 10) {
        for (int64_t f : {1, 2, 5}) {
            if (f * power * marks >= span) return f * power;
        }
    }
}

// Division truncates towards zero, so negatives are rounded up as positives and negated: -130 by
// 50 gives -(179 / 50) = -3, hence -150. `step` must be positive.
int64_t FloorTo(int64_t v, int64_t step) { return (v >= 0 ? v / step : -((-v + step - 1) / step)) * step; }
// Mirrors FloorTo through zero: -130 by 50 floors 130 to 100 and returns -100.
int64_t CeilTo(int64_t v, int64_t step) { return -FloorTo(-v, step); }
