// The companion's charts by what they draw: pixels of the PNG at places the
// chart's own scale gives, and the elements of the SVG.
#include <cairo.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../support/hall_fixture.h"
#include "stats/stats.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG's pixels, read back with cairo.
struct Picture {
    explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    bool Read() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // The pixel that holds the point (x, y).
    Rgb At(ChartPoint p) const {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const auto x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        uint32_t pixel;
        std::memcpy(&pixel, data + y * stride + 4 * x, 4);  // ARGB32, opaque here
        return {static_cast<int>(pixel >> 16 & 255), static_cast<int>(pixel >> 8 & 255), static_cast<int>(pixel & 255)};
    }
    cairo_surface_t* surface;
};

Rgb Of(ChartColour c) { return {c.r, c.g, c.b}; }
// `over` laid with `alpha` over `under`.
Rgb Blend(Rgb under, ChartColour over, double alpha) {
    auto mix = [alpha](int u, int o) { return static_cast<int>(std::lround(u * (1 - alpha) + o * alpha)); };
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b)};
}
constexpr Rgb White = {255, 255, 255};

void ExpectNear(Rgb got, Rgb want, const std::string& where) {
    EXPECT_LE(std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b), 6)
        << where << ": " << got << " instead of " << want;
}
bool Reddish(Rgb c) { return c.r > 150 && c.g < 120 && c.b < 120; }

// A fan whose five curves keep the same values all day.
Fan LevelFan(int colour, std::array<int, 5> values, int points) {
    Fan fan;
    fan.label = "setting " + std::to_string(colour + 1);
    fan.colour = colour;
    for (int q = 0; q < 5; ++q) fan.curves[q].assign(static_cast<size_t>(points), values[q]);
    return fan;
}

struct ChartTest : HallFixture {
    ChartTest() { startKit = false; }
};

TEST_F(ChartTest, OneSettingShowsBothBandsTheMedianAndTheZeroLine) {
    FanChart chart;
    chart.title = "test";
    chart.fans.push_back(LevelFan(4, {-900, -300, 200, 700, 1300}, SamplesPerDay(8000, 50)));
    ASSERT_TRUE(SaveFanChart(chart, "fan.png"));
    const Picture png("fan.png");
    ASSERT_TRUE(png.Read());
    EXPECT_EQ(png.Width(), FanChartWidth);
    EXPECT_EQ(png.Height(), FanChartHeight);
    const ChartColour colour = FanColour(4);
    const Rgb outer = Blend(White, colour, 0.15), middle = Blend(outer, colour, 0.35);
    auto at = [&](double games, double coins) { return png.At(FanChartPoint(chart, games, coins)); };
    EXPECT_EQ(at(4100, 200), Of(colour)) << "the median";
    ExpectNear(at(4100, 450), middle, "between the 25 and 75 % days");
    ExpectNear(at(4100, -100), middle, "between the 25 and 75 % days");
    ExpectNear(at(4100, 1100), outer, "between the 75 and 95 % days");
    ExpectNear(at(4100, -650), outer, "between the 5 and 25 % days");
    EXPECT_EQ(at(4100, 1400), White) << "above the 95 % days";
    EXPECT_TRUE(Reddish(at(6000, 0))) << at(6000, 0);
    // The scale runs from -1000 to 1500: the plot's corners hold the frame.
    EXPECT_NE(at(0, -1000), White);
    EXPECT_NE(at(8000, 1500), White);
    EXPECT_EQ(png.At({FanChartPoint(chart, 0, 250).x - 40, FanChartPoint(chart, 0, 250).y}), White)
        << "nothing left of the plot but the scale's figures";
}

// The lab's chart: each rule's summed money as a line of its own colour,
// rising and falling where the days put it, over a red zero line.
TEST_F(ChartTest, TheLabChartDrawsEachRulesMoneySummedOverTheDays) {
    std::vector<LabLine> lines(2);
    lines[0].label = "random:never:move";
    lines[1].label = "due:never:move";
    for (int d = 0; d <= 40; ++d) {
        lines[0].cumulative.push_back(10 * d);   // up to 400
        lines[1].cumulative.push_back(-5 * d);   // down to -200
    }
    ASSERT_TRUE(SaveLabChart(lines, "lab", "lab.png"));
    const Picture png("lab.png");
    ASSERT_TRUE(png.Read());
    EXPECT_EQ(png.Width(), LabChartWidth);
    EXPECT_EQ(png.Height(), LabChartHeight);
    auto at = [&](double day, double money) { return png.At(LabChartPoint(lines, day, money)); };
    EXPECT_NE(LabLineColour(0).b, LabLineColour(1).b);
    // The line's own colour within a pixel of its point (the 2-pixel line is smoothed at its edges).
    auto nearest = [&](double day, double money, ChartColour colour) {
        int best = 1000;
        const ChartPoint p = LabChartPoint(lines, day, money);
        for (int dy = -1; dy <= 1; ++dy) {
            const Rgb got = png.At({p.x, p.y + dy});
            best = std::min(best, std::abs(got.r - colour.r) + std::abs(got.g - colour.g) + std::abs(got.b - colour.b));
        }
        return best;
    };
    EXPECT_LE(nearest(20, 200, LabLineColour(0)), 6) << "the first rule after 20 days";
    EXPECT_LE(nearest(30, -150, LabLineColour(1)), 6) << "the second rule after 30 days";
    EXPECT_GT(nearest(30, -150, LabLineColour(0)), 60) << "the second rule in the first's colour";
    EXPECT_EQ(at(20, 50), White) << "where no rule's money stands";
    EXPECT_TRUE(Reddish(at(30, 0))) << at(30, 0);
    // The scale holds both ends: -200 and 400 lie inside the frame.
    EXPECT_LT(LabChartPoint(lines, 40, 400).y, LabChartPoint(lines, 40, -200).y);
    EXPECT_GT(LabChartPoint(lines, 40, -200).y, 0);
}

TEST_F(ChartTest, SixOverlappingSettingsShowThroughEachOther) {
    FanChart chart;
    chart.title = "six";
    for (int s = 0; s < 6; ++s) chart.fans.push_back(LevelFan(s, {-2000, -600, 100 * s, 900, 2000}, 161));
    ASSERT_TRUE(SaveFanChart(chart, "six.png"));
    const Picture png("six.png");
    ASSERT_TRUE(png.Read());
    auto at = [&](double games, double coins) { return png.At(FanChartPoint(chart, games, coins)); };
    // Where all six middle bands lie over each other, each one's colour is
    // in the mix: translucent layers, not stripes of one colour or another.
    Rgb overlap = White;
    for (int s = 0; s < 6; ++s) overlap = Blend(overlap, FanColour(s), 0.2);
    for (double games : {1000.0, 1030.0, 5000.0, 5010.0}) ExpectNear(at(games, 750), overlap, "six bands");
    // Every median stays in its own colour over the bands.
    for (int s = 0; s < 6; ++s) EXPECT_EQ(at(3000, 100 * s), Of(FanColour(s))) << "setting " << s + 1;
}

TEST_F(ChartTest, AnSvgHasTheSameTranslucentBandsAndLines) {
    FanChart chart;
    chart.title = "svg";
    for (int s = 0; s < 6; ++s) chart.fans.push_back(LevelFan(s, {-2000, -600, 100 * s, 900, 2000}, 161));
    ASSERT_TRUE(SaveFanChart(chart, "six.svg"));
    const std::string svg = ReadBytes("six.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"800px\" height=\"520px\""), std::string::npos) << svg.substr(0, 300);
    // cairo writes colours as percentages with the zeros dropped.
    auto percent = [](int channel) {
        char text[32];
        std::snprintf(text, sizeof text, "%f", channel * 100.0 / 255);
        std::string s = text;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s + "%";
    };
    for (int s = 0; s < 6; ++s) {
        const ChartColour c = FanColour(s);
        const std::string rgb = "rgb(" + percent(c.r) + "," + percent(c.g) + "," + percent(c.b) + ")";
        EXPECT_NE(svg.find("fill:" + rgb + ";fill-opacity:0.2;"), std::string::npos) << "band of " << s + 1 << " " << rgb;
        EXPECT_NE(svg.find("stroke-width:2.5;stroke-linecap:butt;stroke-linejoin:round;stroke:" + rgb),
                  std::string::npos)
            << "median of " << s + 1;
    }
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "drawn, not a picture pasted in";
}

std::vector<BookRow> FallingBook(int machines, int start) {
    std::vector<BookRow> rows(static_cast<size_t>(machines));
    for (int i = 0; i < machines; ++i) rows[i].fundsAfter = start - i;
    return rows;
}

TEST_F(ChartTest, TheBookChartScalesToTheLastTwoHundredMachines) {
    // 250 machines: the last 200 run from 70 down to -129 on a scale from -150 to 100.
    const std::vector<BookRow> rows = FallingBook(250, 120);
    const FundsScale scale = BookChartScale(rows);
    EXPECT_EQ(scale.shown, 200);
    EXPECT_EQ(scale.low, -150);
    EXPECT_EQ(scale.high, 100);
    ASSERT_TRUE(SaveBookChart(rows, "Balance book", "book.png"));
    const Picture png("book.png");
    ASSERT_TRUE(png.Read());
    EXPECT_EQ(png.Width(), BookChartWidth);
    EXPECT_EQ(png.Height(), BookChartHeight);
    auto green = [](Rgb c) { return c.g > 100 && c.r < 60 && c.b < 60; };
    // The curve at the first, a middle and the last machine shown.
    for (int i : {1, 30, 198}) {
        const Rgb c = png.At(BookChartPoint(scale, i, 70 - i));
        EXPECT_TRUE(green(c)) << "machine " << i << ": " << c;
    }
    EXPECT_TRUE(Reddish(png.At(BookChartPoint(scale, 150, 0)))) << "the zero line";
    EXPECT_EQ(png.At(BookChartPoint(scale, 150, 60)), White) << "above the curve";
    // The frame's right edge is the newest machine: the plot is full.
    EXPECT_NE(png.At({BookChartPoint(scale, 199, 0).x, BookChartPoint(scale, 0, 90).y}), White);
}

TEST_F(ChartTest, TheZeroLineShowsOnTheFrameAndWithoutMachines) {
    // Funds always above zero: zero is the scale's bottom, on the frame's edge.
    std::vector<BookRow> rows = FallingBook(3, 48);
    const FundsScale scale = BookChartScale(rows);
    EXPECT_EQ(scale.low, 0);
    EXPECT_EQ(scale.shown, 3);
    ASSERT_TRUE(SaveBookChart(rows, "three", "three.png"));
    const Picture three("three.png");
    ASSERT_TRUE(three.Read());
    EXPECT_TRUE(Reddish(three.At(BookChartPoint(scale, 1, 0)))) << three.At(BookChartPoint(scale, 1, 0));
    // Three machines spread over the whole width: the last at the right edge.
    EXPECT_GT(BookChartPoint(scale, 2, 0).x - BookChartPoint(scale, 0, 0).x, 600);

    ASSERT_TRUE(SaveBookChart({}, "none", "none.png"));
    const Picture none("none.png");
    ASSERT_TRUE(none.Read());
    const FundsScale empty = BookChartScale({});
    EXPECT_EQ(empty.shown, 0);
    EXPECT_TRUE(Reddish(none.At(BookChartPoint(empty, 0, 0))));
}

// [SECTION] the charts' language

// `text` as a chart puts it (IPA Gothic, the chart's ink, its baseline at y)
// on a white picture of the chart's size; the glyphs the font lacks counted
// into `missing`.
Picture Reference(int width, int height, double x, double y, double size, const std::string& text, int& missing) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, y, text.c_str(), static_cast<int>(text.size()),
                                     &glyphs, &count, nullptr, nullptr, nullptr);
    missing = 0;
    for (int i = 0; i < count; ++i) missing += glyphs[i].index == 0;
    cairo_glyph_free(glyphs);
    cairo_set_source_rgb(cr, 30 / 255.0, 30 / 255.0, 30 / 255.0);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, "reference.png");
    cairo_surface_destroy(surface);
    return Picture("reference.png");
}

// The pixels of rows [top, bottom) where two pictures differ.
int Differences(const Picture& a, const Picture& b, int top, int bottom) {
    int differ = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.Width(); ++x) differ += !(a.At({x + 0.5, y + 0.5}) == b.At({x + 0.5, y + 0.5}));
    }
    return differ;
}

// The charts' texts follow --lang, else the locale, as the game's screens
// do, drawn with a font that has the Japanese letters; what is printed
// stays English whatever the language.
TEST_F(ChartTest, ChartsFollowTheLanguageAndThePrintedTextsStayEnglish) {
    WriteBytes("data/book.csv",
               "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,"
               "lend_rate,exchange_rate,end,quick_mode,setting_display\n"
               "2026-12-14T20:00:00,1,1,Center,6,1000,5,2,160,2,1000,20,48,50,50,abandon,0,0\n"
               "2026-12-15T21:00:00,2,4,Classic,1,500,1,0,80,3,0,0,45,50,50,quit,0,0\n");
    struct Case {
        const char* environment;  // the locale's variables, all others unset
        const char* lang;
        bool english;
    };
    const Case cases[] = {
        {"", "", false},
        {"LANG=C", "--lang en", true},
        {"LANG=en_US.UTF-8", "", true},
        {"LANG=qaa_QA.UTF-8", "", true},
        {"LANG=en_US.UTF-8", "--lang ja", false},
        {"LANG=en_US.UTF-8 LC_ALL=ja_JP.UTF-8", "", false},
        {"LANG=ja_JP.UTF-8 LANGUAGE=en", "", true},
    };
    struct Chart {
        const char* command;
        int width, height;
        double x, y;  // the title's place
        const char *japanese, *english;
    };
    const Chart charts[] = {
        {"book --chart chart.png", BookChartWidth, BookChartHeight, 20, 30, "収支表：2台",
         "Balance book, machines: 2"},
        {"sim --type 4 --setting 2 --days 20 --games 400 --seed 5 --threads 1 --chart chart.png", FanChartWidth,
         FanChartHeight, 80, 30, "古典(タイプ4)：20日間の差枚、1日400ゲーム",
         "Classic (type 4): net coins; days: 20, games a day: 400"},
        {"lab random:never due --days 5 --seed 3 --threads 1 --chart chart.png", LabChartWidth, LabChartHeight, 80, 30,
         "立ち回りの収支：5営業日の累計", "The rules' money summed over 5 hall days"},
    };
    for (const Chart& chart : charts) {
        std::string printed;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chart.command) + " with " + c.environment + " " + c.lang);
            const std::string command = std::string("env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG ") +
                                        c.environment + " " + ZELVANE_STATS_PROGRAM + " " + c.lang + " " +
                                        chart.command + " >out.txt 2>err.txt";
            const int raw = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadBytes("err.txt");
            // The terminal's table in English, the same in every language.
            const std::string out = ReadBytes("out.txt");
            if (printed.empty()) printed = out;
            EXPECT_EQ(out, printed);
            EXPECT_EQ(out.find("設定"), std::string::npos);
            const Picture png("chart.png");
            ASSERT_TRUE(png.Read());
            // The title, and nothing else, in the band above the chart's table or plot.
            int missing = -1;
            const Picture reference =
                Reference(chart.width, chart.height, chart.x, chart.y, 16, c.english ? chart.english : chart.japanese,
                          missing);
            EXPECT_EQ(missing, 0) << "a letter the font lacks";
            EXPECT_EQ(Differences(png, reference, 0, 45), 0);
        }
        const char* word = chart.command[0] == 'b' ? "machines" : chart.command[0] == 'l' ? "random:never:move" : "setting 2";
        EXPECT_NE(printed.find(word), std::string::npos) << printed;
    }
}

}  // namespace
