// The slump graph's scale and geometry, and the history column.
#include <cstring>

#include "display_fixture.h"

using headless::DrawOp;

namespace {

// Checks how stored samples become graph lines and how bonus records become rows of the history
// column. Each graph test fills the samples, the game count and the current difference, calls
// DrawSlumpGraph and compares the recorded lines by index, so the drawing order is part of what is
// tested: sample segments, last stretch, zero line, labels, frame. The history tests do the same
// with DrawHistoryColumn, which walks back from the newest record. ScreenFlip closes a frame, so a
// loop that draws repeatedly flips before its next case.
struct Line {
    int x1, y1, x2, y2;
};

void ExpectLine(const DrawOp& op, Line line, unsigned color) {
    EXPECT_EQ(op.kind, DrawOp::Line);
    EXPECT_EQ(op.x, line.x1);
    EXPECT_EQ(op.y, line.y1);
    EXPECT_EQ(op.x2, line.x2);
    EXPECT_EQ(op.y2, line.y2);
    EXPECT_EQ(op.color, color);
}

unsigned ExpectedGreen() { return GetColor(0, 200, 0); }
unsigned ExpectedRed() { return GetColor(255, 0, 0); }

TEST_F(DisplayTest, BeforeFiftyGamesNothingIsDrawn) {
    // One sample covers 50 games, so 49 games complete no segment. The nonzero sample and
    // difference make sure that the game count alone holds back the graph, its frame and labels
    // included.
    for (int games : {0, 1, 49}) {
        SCOPED_TRACE(games);
        hall.session.slumpSamples[0] = 7;
        hall.session.gamesPlayed = games;
        hall.session.difference = -12;
        DrawSlumpGraph();
        EXPECT_TRUE(headless::PendingOps().empty());
        ScreenFlip();
    }
}

TEST_F(DisplayTest, FiftyGamesDrawOneSegmentTheLastStretchAndThenZeroLineLabelsFrame) {
    hall.session.slumpSamples[1] = 30;
    hall.session.gamesPlayed = 50;
    hall.session.difference = 30;
    DrawSlumpGraph();
    // Scale +-500 at 8 coins a pixel: y(0) = 252, y(30) = 248.
    const std::vector<DrawOp>& ops = headless::PendingOps();
    ASSERT_EQ(ops.size(), 8u);
    // Sample k lies at x = 150 + 2 * k. Every segment is drawn twice, one pixel apart, for a
    // thicker line. The last stretch then runs from the newest sample to the current difference
    // and is one pixel wide.
    ExpectLine(ops[0], {150, 252, 152, 248}, ExpectedGreen());
    ExpectLine(ops[1], {151, 252, 153, 248}, ExpectedGreen());
    ExpectLine(ops[2], {152, 248, 153, 248}, ExpectedGreen());
    ExpectLine(ops[3], {153, 248, 154, 248}, ExpectedGreen());
    ExpectLine(ops[4], {150, 252, 470, 252}, ExpectedRed());
    EXPECT_EQ(ops[5].kind, DrawOp::Text);
    EXPECT_EQ(ops[5].text, " 500");
    EXPECT_EQ(ops[5].x, 117);
    EXPECT_EQ(ops[5].y, 184);
    EXPECT_EQ(ops[5].font, hall.smallFont);
    EXPECT_EQ(ops[6].text, "-500");
    EXPECT_EQ(ops[6].x, 114);
    EXPECT_EQ(ops[6].y, 324);
    EXPECT_EQ(ops[6].font, hall.smallFont);
    EXPECT_EQ(ops[7].kind, DrawOp::Box);
    EXPECT_EQ(ops[7].x, 149);
    EXPECT_EQ(ops[7].y, 189);
    EXPECT_EQ(ops[7].x2, 471);
    EXPECT_EQ(ops[7].y2, 331);
    EXPECT_EQ(ops[7].color, ExpectedWhite());
    EXPECT_EQ(ops[7].fill, 0);
}

TEST_F(DisplayTest, SeventyFiveGamesRunTheLastStretchToTheCurrentDifference) {
    hall.session.slumpSamples[1] = 30;
    hall.session.gamesPlayed = 75;
    hall.session.difference = -40;
    DrawSlumpGraph();
    const std::vector<DrawOp> lines = OpsOf(headless::PendingOps(), DrawOp::Line);
    // 75 games still make one full segment: two lines for it, two for the last stretch and the
    // zero line. The 25 games beyond the sample do not widen the stretch; just its end height
    // changes.
    ASSERT_EQ(lines.size(), 5u);
    ExpectLine(lines[1], {151, 252, 153, 248}, ExpectedGreen());
    // y(-40) = 190 + 540 / 8 = 257.
    ExpectLine(lines[2], {152, 248, 153, 257}, ExpectedGreen());
    ExpectLine(lines[3], {153, 248, 154, 257}, ExpectedGreen());
}

TEST_F(DisplayTest, AllEightThousandGamesEndAtTheRightSideAndTheStretchPastIt) {
    // Falling samples give neighbouring segments different values, though one coin can vanish in
    // the rounding: y(-1) = 190 + 501 / 8 = 252, the same as y(0).
    for (int k = 0; k < SlumpSampleCount; ++k) hall.session.slumpSamples[k] = -k;
    hall.session.slumpSamples[160] = 80;
    hall.session.gamesPlayed = 8000;
    hall.session.difference = 80;
    DrawSlumpGraph();
    const std::vector<DrawOp> lines = OpsOf(headless::PendingOps(), DrawOp::Line);
    ASSERT_EQ(lines.size(), 160u * 2 + 2 + 1);
    // y(-159) = 190 + 659 / 8 = 272; sample 160 now holds 80: y = 190 + 420 / 8 = 242.
    ExpectLine(lines[0], {150, 252, 152, 252}, ExpectedGreen());
    ExpectLine(lines[318], {468, 272, 470, 242}, ExpectedGreen());
    ExpectLine(lines[319], {469, 272, 471, 242}, ExpectedGreen());
    ExpectLine(lines[320], {470, 242, 471, 242}, ExpectedGreen());
    ExpectLine(lines[321], {471, 242, 472, 242}, ExpectedGreen());
    ExpectLine(lines[322], {150, 252, 470, 252}, ExpectedRed());
}

// The play loop closes the hall at 8000 games; a larger count must not draw
// segments beyond the last sample.
TEST_F(DisplayTest, GamesPastTheClosingDrawNothingPastTheLastSample) {
    hall.session.slumpSamples[SlumpSampleCount - 1] = 40;
    // 8050 / 50 would ask for sample 161, but the last index is 160. Sample 40 and difference 80
    // differ so that the stretch's two ends can be told apart.
    hall.session.gamesPlayed = 8050;
    hall.session.difference = 80;
    const HallState before = hall;
    DrawSlumpGraph();
    EXPECT_EQ(std::memcmp(&hall, &before, sizeof hall), 0);
    const std::vector<DrawOp> lines = OpsOf(headless::PendingOps(), DrawOp::Line);
    ASSERT_EQ(lines.size(), 160u * 2 + 2 + 1);
    // y(40) = 190 + 460 / 8 = 247, y(80) = 242.
    ExpectLine(lines[320], {470, 247, 471, 242}, ExpectedGreen());
    ExpectLine(lines[321], {471, 247, 472, 242}, ExpectedGreen());
}

// The scale grows in steps of 500 from the stored samples alone.
TEST_F(DisplayTest, ScaleFollowsTheLargestAndSmallestSample) {
    // Heights are y = 190 + (top - value) / coins per pixel, cut to a whole number. With 880 the
    // top is 1000 and the scale 11, so y = 190 + 120 / 11 = 200, and zero lies at 190 + 1000 / 11
    // = 280.
    const struct {
        int high, low;
        const char* top;
        const char* bottom;
        int yHigh, yLow, yZero;
    } cases[] = {
        {500, -500, " 500", "-500", 190, 315, 252},   // 8 coins a pixel
        {880, -500, "1000", "-500", 200, 326, 280},   // 11 coins a pixel
        {500, 0, " 500", "-500", 190, 252, 252},      // exactly 500 keeps 500
        {501, 0, "1000", "-500", 235, 280, 280},      // 501 raises to 1000
        {0, -501, " 500", "-1000", 235, 281, 235},    // -501 lowers to -1000
        {300, -200, " 500", "-500", 215, 277, 252},   // within the least scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.high << " / " << c.low);
        ResetHallState();
        // The labels need this font, so it is made again after the reset.
        hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
        hall.session.slumpSamples[1] = c.high;
        hall.session.slumpSamples[2] = c.low;
        hall.session.gamesPlayed = 125;
        // The current difference plays no part in the scale.
        hall.session.difference = 5000;
        DrawSlumpGraph();
        const std::vector<DrawOp> lines = OpsOf(headless::PendingOps(), DrawOp::Line);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[2].y, c.yHigh);
        EXPECT_EQ(lines[2].y2, c.yLow);
        EXPECT_EQ(lines[6].y, c.yZero);
        EXPECT_EQ(lines[6].y2, c.yZero);
        EXPECT_EQ(TextAtOrNone(117, 184), c.top);
        EXPECT_EQ(TextAtOrNone(114, 324), c.bottom);
        ScreenFlip();
    }
}

TEST_F(DisplayTest, HistoryColumnShowsTheNewestTwentyOneRecords) {
    MachineSession& s = hall.session;
    // Row r shows record 24 - r. Record 22 has kind 22 % 3 + 1 = 2, an R, and the two records set
    // below give the first rows a B and a T with known counts.
    for (int i = 0; i < 25; ++i) s.history[i] = {i % 3 + 1, i};
    s.history[24] = {1, 87};
    s.history[23] = {3, 0};
    s.historyCount = 25;
    DrawHistoryColumn();
    const std::vector<DrawOp>& ops = headless::PendingOps();
    ASSERT_EQ(ops.size(), 21u);
    EXPECT_EQ(ops[0].text, "B  87");
    EXPECT_EQ(ops[0].color, ExpectedWhite());
    EXPECT_EQ(ops[1].text, "T   0");
    EXPECT_EQ(ops[1].color, ExpectedRed());
    EXPECT_EQ(ops[2].text, "R  22");
    EXPECT_EQ(ops[2].color, ExpectedWhite());
    // Record 4 is the oldest shown, at the last row.
    EXPECT_EQ(ops[20].text, "R   4");
    for (int r = 0; r < 21; ++r) {
        EXPECT_EQ(ops[r].x, 5);
        EXPECT_EQ(ops[r].y, 50 + 20 * r);
        EXPECT_EQ(ops[r].font, DX_DEFAULT_FONT_HANDLE);
    }
}

TEST_F(DisplayTest, HistoryColumnStopsAtAnEmptyKindAndSkipsUnknownOnes) {
    // Records are read from the end. In the second case R1234 is drawn, kind 0 then stops the
    // walk, and the older B is not reached; kind 4 instead leaves y = 70 blank and lets the B
    // follow at 90.
    const struct {
        const char* name;
        std::vector<HistoryEntry> records;  // oldest first
        std::vector<std::pair<int, std::string>> rows;
    } cases[] = {
        {"no records", {}, {}},
        {"kind 0 ends the column", {{1, 10}, {0, 20}, {2, 1234}}, {{50, "R1234"}}},
        {"negative kind ends it too", {{1, 10}, {-1, 20}, {3, 5}}, {{50, "T   5"}}},
        {"kind 4 keeps its row", {{1, 10}, {4, 20}, {2, 30}}, {{50, "R  30"}, {90, "B  10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHallState();
        for (size_t i = 0; i < c.records.size(); ++i) hall.session.history[i] = c.records[i];
        hall.session.historyCount = static_cast<int>(c.records.size());
        DrawHistoryColumn();
        std::vector<std::pair<int, std::string>> rows;
        for (const DrawOp& op : headless::PendingOps()) rows.push_back({op.y, op.text});
        EXPECT_EQ(rows, c.rows);
        ScreenFlip();
    }
}

// The play loop ends a machine at 200 records; a larger count reads no
// further than the last of them.
TEST_F(DisplayTest, HistoryColumnStartsAtTheLastRecordWhateverTheCount) {
    for (int i = 0; i < HistorySize; ++i) hall.session.history[i] = {2, i};
    // Counting back from 205 would start past the array; the first row must be record 199 and the
    // 21st record 179.
    hall.session.historyCount = HistorySize + 5;
    DrawHistoryColumn();
    EXPECT_EQ(TextAtOrNone(5, 50), "R 199");
    EXPECT_EQ(TextAtOrNone(5, 450), "R 179");
}

TEST_F(DisplayTest, HistoryColumnIgnoresRecordsWithoutACount) {
    // Entries are there but the count says none were made.
    hall.session.history[0] = {1, 10};
    hall.session.historyCount = 0;
    DrawStatusScreen();
    EXPECT_EQ(TextAt(5, 50), nullptr);
}

}  // namespace
