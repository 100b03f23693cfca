// The status screen's rows, rates and odds lines, read from the recorded draw
// operations.
#include <cerrno>
#include <cstring>

#include "display_fixture.h"
#include "record/record.h"

using headless::DrawOp;

namespace {

// One row of a drawn screen: the text, its position and its font. In a table that lists a whole
// screen, the order of the entries is the expected order of drawing. `big` picks hall.bigFont;
// otherwise the row must use the default font handle.
struct ExpectedText {
    int x, y;
    bool big;
    const char* text;
};

// Compares the complete list of operations, so an added, missing or moved row fails here even if
// every other text is right. The money row shows the funds less the money put in: a fresh wallet
// of 30 with an investment of 1 reads 29.
TEST_F(DisplayTest, FreshMachineDrawsEveryRowInOrderAndTheLampLast) {
    InstallFreshMachine();
    DrawStatusScreen();

    const ExpectedText rows[] = {
        {10, 0, false, "Ｒキーで台を捨てる"},
        {10, 20, false, "SPACEで停止(再開)"},
        {500, 0, false, "終了はESCキー"},
        {500, 20, false, "機種:中央"},
        {150, 462, false, "F1キーでキーの説明"},
        {175, 2, true, "   0"},
        {275, 2, true, "  0"},
        {375, 2, true, "  0"},
        {190, 50, false, "    0"},
        {320, 50, false, "1/0"},
        {400, 50, false, "1/0"},
        {500, 50, false, "1/0"},
        {150, 160, false, "ぶどう 1/0"},
        {150, 140, false, "単独REG 1/0"},
        {300, 140, false, "重複REG 1/0"},
        {150, 120, false, "単独BIG 1/0"},
        {300, 120, false, "重複BIG 1/0"},
        {100, 80, false, "手持ち   50枚   差枚    0枚     投資  1"},
        {100, 100, false, "手持max0枚 差枚max0枚 差枚min0枚"},
        {480, 80, false, "現資金29"},
        {480, 100, false, "1日目"},
        {480, 120, false, "GAMEOVER回数0"},
        {480, 140, false, "過去最高日数0"},
        {480, 160, false, "過去最高資金0"},
        {480, 180, false, "最高手持0枚"},
        {480, 200, false, "最高差枚0枚"},
    };
    // The count must be asserted before the loop, since ops[i + 1] is read without a bounds check.
    // The offset of one steps over the Clear at the front.
    const std::vector<DrawOp>& ops = headless::PendingOps();
    // A clear, the texts, the lamp: no graph before 50 games, no history.
    ASSERT_EQ(ops.size(), std::size(rows) + 2);
    EXPECT_EQ(ops.front().kind, DrawOp::Clear);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const DrawOp& op = ops[i + 1];
        SCOPED_TRACE(rows[i].text);
        ExpectText(op, rows[i].x, rows[i].y, rows[i].text, rows[i].big ? hall.bigFont : DX_DEFAULT_FONT_HANDLE);
        EXPECT_EQ(op.color, ExpectedWhite());
    }
    EXPECT_EQ(ops.back().kind, DrawOp::Graph);
    EXPECT_EQ(ops.back().handle, hall.lampOffImage);
    EXPECT_EQ(ops.back().x, 270);
    EXPECT_EQ(ops.back().y, 360);
}

// Counter values for one draw, and the single text expected at one position. The middle cherry BIG
// has no text of its own; it shows only through the BIG total.
struct RateCase {
    const char* name;
    int games, singleBig, cherryBig, middleCherryBig, singleReg, cherryReg, grape;
    int x, y;
    const char* text;
};

// Rates are games divided by the count, cut and not rounded: 1234 games with 3 + 1 + 1 BIGs give
// 246.8, shown as 1/246. The grape rate keeps two decimals, also cut: 1234 / 201 = 6.139 shows
// 6.13. A count of zero shows 1/0 with no decimals, so nothing is divided by zero.
TEST_F(DisplayTest, RatesTruncateAndShowTheirFixedTextBelowOne) {
    // The first seven cases share one set of counters and look at different rows. With 5 BIGs and
    // 3 REGs the joint rate is 1234 / 8 = 154.25, shown as 1/154. The grape case 1210 / 200 = 6.05
    // proves that the zero after the point is kept and does not turn into 6.5.
    const RateCase cases[] = {
        {"BIG", 1234, 3, 1, 1, 2, 1, 0, 320, 50, "1/246"},
        {"REG", 1234, 3, 1, 1, 2, 1, 0, 400, 50, "1/411"},
        {"both", 1234, 3, 1, 1, 2, 1, 0, 500, 50, "1/154"},
        {"single BIG", 1234, 3, 1, 1, 2, 1, 0, 150, 120, "単独BIG 1/411"},
        {"cherry BIG", 1234, 3, 1, 1, 2, 1, 0, 300, 120, "重複BIG 1/1234"},
        {"single REG", 1234, 3, 1, 1, 2, 1, 0, 150, 140, "単独REG 1/617"},
        {"cherry REG", 1234, 3, 1, 1, 2, 1, 0, 300, 140, "重複REG 1/1234"},
        {"no BIG yet", 1234, 0, 0, 0, 2, 1, 0, 320, 50, "1/0"},
        {"no BIG, REG only", 1234, 0, 0, 0, 2, 1, 0, 500, 50, "1/411"},
        {"middle cherry only", 1234, 0, 0, 1, 0, 0, 0, 150, 120, "単独BIG 1/0"},
        {"grape, second decimal", 1234, 0, 0, 0, 0, 0, 201, 150, 160, "ぶどう 1/6.13"},
        {"grape, zero first decimal", 1210, 0, 0, 0, 0, 0, 200, 150, 160, "ぶどう 1/6.05"},
        {"grape, none yet", 1210, 0, 0, 0, 0, 0, 0, 150, 160, "ぶどう 1/0"},
        {"games", 1234, 0, 0, 0, 0, 0, 0, 190, 50, " 1234"},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The hall state lives on from case to case, so each case sets every counter that its rows
        // depend on.
        MachineSession& s = hall.session;
        s.gamesPlayed = c.games;
        s.singleBigCount = c.singleBig;
        s.cherryBigCount = c.cherryBig;
        // The total takes in the middle cherry BIG, while the single and cherry rows leave it out.
        // That is why the "middle cherry only" case still expects 1/0 in the single BIG row
        // although bigCount is 1.
        s.bigCount = c.singleBig + c.cherryBig + c.middleCherryBig;
        s.singleRegCount = c.singleReg;
        s.cherryRegCount = c.cherryReg;
        s.regCount = c.singleReg + c.cherryReg;
        s.grapeCount = c.grape;
        DrawStatusScreen();
        EXPECT_EQ(TextAtOrNone(c.x, c.y), c.text);
        // Ends the frame, so that the next case searches only its own texts and not those of this
        // draw.
        ScreenFlip();
    }
}

// Checks padding and signs with wider numbers. Coins and difference are padded to five places with
// the minus sign counted in, so -56 gets two spaces before it, while the row of maxima and minima
// has no padding. The funds shown are 25 - 2 = 23.
TEST_F(DisplayTest, CountersAndMoneyRows) {
    hall.wallet.funds = 25;
    hall.session.investment = 2;
    hall.session.coins = 1234;
    hall.session.difference = -56;
    hall.session.gamesSinceBonus = 987;
    hall.session.bigCount = 12;
    hall.session.regCount = 7;
    hall.session.maxCoinsInHand = 1500;
    hall.session.maxDifference = 320;
    hall.session.minDifference = -410;
    DrawStatusScreen();
    const ExpectedText rows[] = {
        {480, 80, false, "現資金23"},
        {100, 80, false, "手持ち 1234枚   差枚  -56枚     投資  2"},
        {100, 100, false, "手持max1500枚 差枚max320枚 差枚min-410枚"},
        {175, 2, true, " 987"},
        {275, 2, true, " 12"},
        {375, 2, true, "  7"},
    };
    for (const ExpectedText& row : rows) {
        ExpectText(TextAt(row.x, row.y), row.x, row.y, row.text, row.big ? hall.bigFont : DX_DEFAULT_FONT_HANDLE);
    }
}

// Types 0 and 5 lie just outside the range 1 to 4. They must lose the label and nothing else: the
// remaining texts have to match those of a labelled screen, in the same order.
TEST_F(DisplayTest, MachineTypeLabelOnlyForTheFourTypes) {
    const struct {
        int type;
        const char* label;
    } cases[] = {{1, "機種:中央"}, {2, "機種:女性"}, {3, "機種:幸せ"}, {4, "機種:古典"}, {0, nullptr}, {5, nullptr}};

    hall.session.machineType = Center;
    DrawStatusScreen();
    // A copy, not a reference, because the list is compared after later flips and draws have
    // replaced the pending operations.
    std::vector<DrawOp> withLabel = headless::PendingOps();
    ScreenFlip();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        hall.session.machineType = c.type;
        DrawStatusScreen();
        std::vector<std::string> texts;
        for (const DrawOp& op : OpsOf(headless::PendingOps(), DrawOp::Text)) texts.push_back(op.text);
        const DrawOp* label = TextAt(500, 20);
        if (c.label) {
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, c.label);
        } else {
            EXPECT_EQ(label, nullptr);
            // Everything but the label stays as it was.
            std::vector<std::string> expected;
            for (const DrawOp& op : OpsOf(withLabel, DrawOp::Text)) {
                // Leaves out the label by its position, so the comparison doesn't depend on which
                // type the first draw used.
                if (op.y != 20 || op.x != 500) expected.push_back(op.text);
            }
            EXPECT_EQ(texts, expected);
        }
        ScreenFlip();
    }
}

// The flag is compared with exactly 1: 2 and -1 hide the lines just as 0 does. The setting is a
// zero-based index, so 5 is shown as 設定6.
TEST_F(DisplayTest, SettingOddsOnlyWhenTheSettingDisplayIsOne) {
    LoadDefaultTables();
    hall.session.setting = 5;
    for (int flag : {0, 1, 2, -1}) {
        SCOPED_TRACE(flag);
        hall.settingDisplay = flag;
        DrawStatusScreen();
        const DrawOp* first = TextAt(480, 240);
        if (flag == 1) {
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->text, "設定6");
            EXPECT_EQ(TextAtOrNone(480, 400), "ぶどう 1/6.10");
        } else {
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(TextAt(480, 400), nullptr);
        }
        ScreenFlip();
    }
}

// A weight is a share of 65536, and the odds are 65536 / weight, cut to a whole number except for
// the grape. For setting 6 the single BIG weight is 196: 65536 / 196 = 334.4, shown as 1/334.
TEST_F(DisplayTest, OddsLinesOfTheDefaultTables) {
    LoadDefaultTables();
    const struct {
        int setting;
        const char* lines[9];
    } cases[] = {
        {0,
         {"設定1", "B単独1/402", "R単独1/668", "B重複1/1456", "R重複1/1213", "B確率1/287", "R確率1/431", "合成確率1/172",
          "ぶどう 1/6.40"}},
        {5,
         {"設定6", "B単独1/334", "R単独1/334", "B重複1/1170", "R重複1/862", "B確率1/240", "R確率1/240", "合成確率1/120",
          "ぶどう 1/6.10"}},
    };
    for (const auto& c : cases) {
        // The font is only passed through: the texts and the 20 pixel step must be the same for
        // both.
        for (int font : {DX_DEFAULT_FONT_HANDLE, hall.smallFont}) {
            SCOPED_TRACE(testing::Message() << "setting index " << c.setting << ", font " << font);
            DrawOddsLines(c.setting, 33, 44, font);
            const std::vector<DrawOp>& ops = headless::PendingOps();
            ASSERT_EQ(ops.size(), 9u);
            for (int i = 0; i < 9; ++i) {
                ExpectText(ops[i], 33, 44 + 20 * i, c.lines[i], font);
                EXPECT_EQ(ops[i].color, ExpectedWhite());
            }
            ScreenFlip();
        }
    }
}

// An edited table can hold weights that never come, or huge ones.
TEST_F(DisplayTest, OddsLinesOfWeightsThatNeverComeShowOneInZero) {
    const struct {
        const char* name;
        int singleBig, singleReg, cherryBig, cherryReg, middleCherryBig, grape;
        const char* lines[8];
    } cases[] = {
        {"all zero",
         0,
         0,
         0,
         0,
         0,
         0,
         {"B単独1/0", "R単独1/0", "B重複1/0", "R重複1/0", "B確率1/0", "R確率1/0", "合成確率1/0", "ぶどう 1/0"}},
        {"BIG weights zero, REG not",
         0,
         100,
         0,
         28,
         0,
         10240,
         {"B単独1/0", "R単独1/655", "B重複1/0", "R重複1/2340", "B確率1/0", "R確率1/512", "合成確率1/512",
          "ぶどう 1/6.40"}},
        {"only the middle cherry",
         0,
         0,
         0,
         0,
         20,
         0,
         {"B単独1/0", "R単独1/0", "B重複1/0", "R重複1/0", "B確率1/3276", "R確率1/0", "合成確率1/3276", "ぶどう 1/0"}},
        // The lottery's running sum shrinks past a negative weight: that
        // outcome never comes either.
        {"negative weights",
         -100,
         100,
         0,
         28,
         20,
         -10240,
         {"B単独1/0", "R単独1/655", "B重複1/0", "R重複1/2340", "B確率1/0", "R確率1/512", "合成確率1/1365",
          "ぶどう 1/0"}},
        {"huge weights",
         INT_MAX,
         INT_MAX,
         INT_MAX,
         INT_MAX,
         INT_MAX,
         INT_MAX,
         {"B単独1/0", "R単独1/0", "B重複1/0", "R重複1/0", "B確率1/0", "R確率1/0", "合成確率1/0", "ぶどう 1/0.00"}},
    };
    for (const auto& c : cases) {
        for (int font : {DX_DEFAULT_FONT_HANDLE, hall.smallFont}) {
            SCOPED_TRACE(testing::Message() << c.name << ", font " << font);
            // Only index 2 of each weight is written, so the expected lines appear only if the
            // drawing reads the index it was given.
            hall.table.singleBig[2] = c.singleBig;
            hall.table.singleReg[2] = c.singleReg;
            hall.table.cherryBig[2] = c.cherryBig;
            hall.table.cherryReg[2] = c.cherryReg;
            hall.table.middleCherryBig[2] = c.middleCherryBig;
            hall.table.grape[2] = c.grape;
            DrawOddsLines(2, 20, 285, font);
            const std::vector<DrawOp>& ops = headless::PendingOps();
            ASSERT_EQ(ops.size(), 9u);
            EXPECT_EQ(ops[0].text, "設定3");
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(ops[i + 1].text, c.lines[i]);
                EXPECT_EQ(ops[i + 1].y, 305 + 20 * i);
                EXPECT_EQ(ops[i + 1].font, font);
            }
            ScreenFlip();
        }
    }
}

// Turns on every optional element at once: 100 games are enough for the graph, one bonus fills the
// history, and the setting display is on. The order matters because later operations paint over
// earlier ones.
TEST_F(DisplayTest, ElementsComeInTheirOrderWithTheLampOverAll) {
    InstallFreshMachine();
    hall.settingDisplay = 1;
    hall.session.gamesPlayed = 100;
    hall.session.historyCount = 1;
    hall.session.history[0] = {1, 99};
    DrawStatusScreen();
    const std::vector<DrawOp>& ops = headless::PendingOps();
    auto indexOf = [&](auto match) {
        for (size_t i = 0; i < ops.size(); ++i) {
            if (match(ops[i])) return static_cast<int>(i);
        }
        // A missing element gives -1. Only the first index needs its own check, because each later
        // one must be greater than the one before it, which -1 can't be.
        return -1;
    };
    const int bestDifference = indexOf([](const DrawOp& op) { return op.text == "最高差枚0枚"; });
    const int oddsFirst = indexOf([](const DrawOp& op) { return op.text == "設定1"; });
    const int oddsLast = indexOf([](const DrawOp& op) { return op.text == "ぶどう 1/6.40"; });
    const int graphFirst = indexOf([](const DrawOp& op) { return op.kind == DrawOp::Line; });
    const int frame = indexOf([](const DrawOp& op) { return op.kind == DrawOp::Box; });
    const int history = indexOf([](const DrawOp& op) { return op.text == "B  99"; });
    ASSERT_GE(bestDifference, 0);
    EXPECT_LT(bestDifference, oddsFirst);
    EXPECT_LT(oddsFirst, oddsLast);
    EXPECT_LT(oddsLast, graphFirst);
    EXPECT_LT(graphFirst, frame);
    EXPECT_LT(frame, history);
    EXPECT_EQ(ops.back().kind, DrawOp::Graph);
    // The lamp follows the history entry directly, with no operation between them.
    EXPECT_EQ(static_cast<int>(ops.size()) - 1, history + 1);
}

// The screens only read the hall state.
TEST_F(DisplayTest, ScreensWriteNothing) {
    InstallFreshMachine();
    hall.settingDisplay = 1;
    hall.session.gamesPlayed = 150;
    hall.session.difference = -75;
    hall.session.history[0] = {2, 40};
    hall.session.historyCount = 1;
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets screens with
        // different parameters share one table.
        void (*draw)();
    } screens[] = {
        {"status screen", [] { DrawStatusScreen(); }},
        {"reveal panel", [] { ShowRevealPanel("終了します"); }},
        {"odds table", [] { ShowOddsTable(); }},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // The snapshot is taken anew for each screen, so a difference is laid to the screen that
        // was just drawn.
        const HallState expected = hall;
        screen.draw();
        EXPECT_EQ(std::memcmp(&hall, &expected, sizeof hall), 0);
        ScreenFlip();
    }
}

// A machine of the floor whose floor cannot be kept says so on the play
// screen, with the reason, as long as it lasts.
TEST_F(DisplayTest, AFloorThatCannotBeKeptIsToldInPlay) {
    hall.session.machineType = Center;
    hall.floor.playing = 1;
    // saveFailed holds an errno value, and the line gives its reason in brackets. Zero means there
    // is no failure.
    hall.floor.saveFailed = ENOSPC;
    DrawStatusScreen();
    EXPECT_EQ(TextAtOrNone(300, 462), std::string("ホールを保存できません(") + ReasonOf(ENOSPC) + ")");
    ScreenFlip();
    // The message follows the state at each draw: once the value is zero, the next frame has
    // nothing at that place. The flip before it keeps the first draw's text from being found
    // again.
    hall.floor.saveFailed = 0;
    DrawStatusScreen();
    EXPECT_EQ(TextAtOrNone(300, 462), "(none)");
}

}  // namespace
