// The reveal panel and the odds table, drawn over the status screen.
#include "display_fixture.h"

using headless::DrawOp;

namespace {

// Draws the reveal panel and the odds table for a known machine and compares the operations
// recorded after the lamp with fixed texts, places, fonts and colours. The setting is stored as an
// index from 0, so index 3 must read as 設定4. OpsAfterLamp leaves out the status screen underneath,
// which lets the first two tests count the overlay alone. The last test reads pixels instead,
// because hiding older text shows in the picture and not in the list of operations.
TEST_F(DisplayTest, RevealPanelShowsTheSettingAndItsOddsWhateverTheSettingDisplay) {
    const char* const expected[] = {"設定4",       "B単独1/372", "R単独1/409", "B重複1/1260",  "R重複1/1024",
                                     "B確率1/264", "R確率1/292", "合成確率1/138", "ぶどう 1/6.20"};
    InstallFreshMachine();
    hall.session.setting = 3;
    for (int display : {0, 1}) {
        SCOPED_TRACE(display);
        hall.settingDisplay = display;
        ShowRevealPanel("今の台を捨てます");
        const std::vector<DrawOp> ops = OpsAfterLamp();
        ASSERT_EQ(ops.size(), 11u);
        ExpectText(ops[0], 200, 180, "今の台を捨てます", hall.bigFont);
        ExpectText(ops[1], 200, 230, "設定は4でした", hall.bigFont);
        for (int i = 0; i < 9; ++i) ExpectText(ops[i + 2], 480, 240 + 20 * i, expected[i], DX_DEFAULT_FONT_HANDLE);
        for (const DrawOp& op : ops) EXPECT_EQ(op.color, ExpectedWhite());
        ScreenFlip();
    }
}

TEST_F(DisplayTest, OddsTableListsAllSixSettingsOverABlankedLowerPart) {
    const char* const first[] = {"設定1",       "B単独1/402", "R単独1/668", "B重複1/1456",  "R重複1/1213",
                                 "B確率1/287", "R確率1/431", "合成確率1/172", "ぶどう 1/6.40"};
    const char* const last[] = {"設定6",       "B単独1/334", "R単独1/334", "B重複1/1170",  "R重複1/862",
                                "B確率1/240", "R確率1/240", "合成確率1/120", "ぶどう 1/6.10"};
    InstallFreshMachine();
    hall.session.setting = 2;
    ShowOddsTable();
    const std::vector<DrawOp> ops = OpsAfterLamp();
    // The box comes first so that the 54 texts land on top of it, and 1 + 9 * column + row steps
    // over it: column 5, row 8 is operation 54, the last.
    ASSERT_EQ(ops.size(), 1u + 6 * 9);
    EXPECT_EQ(ops[0].kind, DrawOp::Box);
    EXPECT_EQ(ops[0].x, 0);
    EXPECT_EQ(ops[0].y, 282);
    EXPECT_EQ(ops[0].x2, 639);
    EXPECT_EQ(ops[0].y2, 479);
    EXPECT_EQ(ops[0].color, GetColor(0, 0, 0));
    EXPECT_EQ(ops[0].fill, 1);
    for (int column = 0; column < 6; ++column) {
        SCOPED_TRACE(column);
        // The installed setting is not marked: every heading reads the same way.
        EXPECT_EQ(ops[1 + 9 * column].text, "設定" + std::to_string(column + 1));
        for (int row = 0; row < 9; ++row) {
            const DrawOp& op = ops[1 + 9 * column + row];
            EXPECT_EQ(op.x, 20 + 100 * column);
            EXPECT_EQ(op.y, 285 + 20 * row);
            EXPECT_EQ(op.font, hall.smallFont);
            EXPECT_EQ(op.color, ExpectedWhite());
            // The two outer columns are compared in full; the four between are held to heading,
            // place, font and colour.
            if (column == 0) {
                EXPECT_EQ(op.text, first[row]);
            } else if (column == 5) {
                EXPECT_EQ(op.text, last[row]);
            }
        }
    }
}

// The box must hide what the status screen drew below y = 282, such as the
// older rows of the history column left of the first odds column.
TEST_F(DisplayTest, OddsTableBlanksTheHistoryRowsBelowIt) {
    InstallFreshMachine();
    // History row r stands at y = 50 + 20 * r, so 21 records put rows 12 to 20 at y = 290 to 450,
    // inside the area the box covers.
    for (int i = 0; i < 21; ++i) hall.session.history[i] = {1, 8888};
    hall.session.historyCount = 21;
    auto litPixelsLeftOfTheTable = [] {
        int lit = 0;
        for (int y = 282; y < 479; ++y) {
            for (int x = 0; x < 20; ++x) lit += headless::Pixel(x, y) != 0;
        }
        return lit;
    };
    DrawStatusScreen();
    // Unless something is lit here, the zero after the table would prove nothing.
    EXPECT_GT(litPixelsLeftOfTheTable(), 0);
    ScreenFlip();
    ShowOddsTable();
    EXPECT_EQ(litPixelsLeftOfTheTable(), 0);
}

}  // namespace
