// The balance screen: the notice without a book, the totals rows with large
// and zero figures, and the funds graph with its axes.
#include <string>
#include <vector>

#include "analysis/balance.h"
#include "display_fixture.h"

using headless::DrawOp;

namespace {

BookRow Machine(int type, int setting, int games, int moneyIn, int coinsAtEnd, int moneyOut, int fundsAfter) {
    BookRow row;
    row.machineType = type;
    row.setting = setting;
    row.games = games;
    row.big = games / 300;
    row.reg = games / 600;
    row.moneyIn = moneyIn;
    row.coinsAtEnd = coinsAtEnd;
    row.moneyOut = moneyOut;
    row.fundsAfter = fundsAfter;
    row.lendRate = 47;  // the coins the money bought: the lend rate, never the exchange rate
    row.exchangeRate = 60;
    return row;
}

// The texts of the row whose first cell is `label`, left to right.
std::vector<std::string> RowOf(const std::string& label) {
    int y = -1;
    for (const DrawOp& op : headless::PendingOps()) {
        if (op.kind == DrawOp::Text && op.x == 10 && op.text == label) y = op.y;
    }
    std::vector<std::string> cells;
    for (const DrawOp& op : headless::PendingOps()) {
        if (op.kind == DrawOp::Text && op.y == y) cells.push_back(op.text);
    }
    return cells;
}

TEST_F(DisplayTest, WithoutABookTheScreenSaysSo) {
    for (bool found : {false, true}) {
        SCOPED_TRACE(found);
        ShowBalanceScreen({}, found);
        EXPECT_NE(TextAt(140, 180), nullptr);
        EXPECT_EQ(TextAtOrNone(140, 180), "収支表はまだありません");
        EXPECT_EQ(TextAtOrNone(150, 460), "何かキーを押すと戻ります");
        EXPECT_TRUE(OpsOf(headless::PendingOps(), DrawOp::Line).empty());
        ScreenFlip();
    }
    // A book in the way (a folder, a FIFO) is told as such, not as none.
    ShowBalanceScreen({}, false, true);
    EXPECT_EQ(TextAtOrNone(140, 180), "収支表を読めません");
    EXPECT_EQ(TextAtOrNone(150, 260), "理由は端末に出しました。表は消していません");
    EXPECT_EQ(TextAtOrNone(150, 460), "何かキーを押すと戻ります");
    ScreenFlip();
}

// Where the player plays by touch, the screens that wait for any key say
// tap, and the key help names its own key ? as the touch pad does.
TEST_F(DisplayTest, ScreensSayTapOnTouch) {
    auto backLine = [] {
        for (const DrawOp& op : headless::PendingOps()) {
            if (op.kind == DrawOp::Text && op.text.find("戻ります") != std::string::npos) return op.text;
        }
        return std::string("(none)");
    };
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch);
        headless::SetTouch(touch);
        const std::string expected = touch ? "タップすると戻ります" : "何かキーを押すと戻ります";
        ShowBalanceScreen({}, true);
        EXPECT_EQ(backLine(), expected);
        ScreenFlip();
        // The help's own key as the touch pad labels it.
        const KeyHelpLine help[] = {{"F1", "この説明", nullptr}};
        DrawKeyHelp(help);
        EXPECT_EQ(backLine(), expected);
        EXPECT_EQ(TextAtOrNone(60, 70), touch ? "?" : "F1");
        ScreenFlip();
    }
}

TEST_F(DisplayTest, TotalsForAllMachinesPerTypeAndPerSetting) {
    // Net coins: 1000 - 94 and 0 - 141 (the Center machines), 700 - 47 (the Classic one).
    const std::vector<BookRow> book = {
        Machine(1, 6, 1000, 2, 1000, 20, 48),
        Machine(1, 1, 500, 3, 0, 0, 45),
        Machine(4, 6, 300, 1, 700, 14, 58),
    };
    ShowBalanceScreen(book, true);
    EXPECT_EQ(TextAtOrNone(10, 10), "収支表  全3台  (投資と回収は千円単位)");
    EXPECT_EQ(RowOf("区分"),
              (std::vector<std::string>{"区分", "台数", "ゲーム数", "BIG", "REG", "投資", "回収", "収支(円)", "機械割"}));
    EXPECT_EQ(RowOf("全体"),
              (std::vector<std::string>{"全体", "3", "1800", "1/360", "1/1800", "6", "34", "+28,000", "126.25%"}));
    EXPECT_EQ(RowOf("中央"), (std::vector<std::string>{"中央", "2", "1500", "1/375", "1/1500", "5", "20", "+15,000",
                                                      "117.00%"}));
    // Nothing played: no rate and no payout, rather than 1/0 and 0.00%.
    EXPECT_EQ(RowOf("女性"), (std::vector<std::string>{"女性", "0", "0", "-", "-", "0", "0", "0", "-"}));
    EXPECT_EQ(RowOf("設定1"),
              (std::vector<std::string>{"設定1", "1", "500", "1/500", "-", "3", "0", "-3,000", "90.60%"}));
    EXPECT_EQ(RowOf("設定6"), (std::vector<std::string>{"設定6", "2", "1300", "1/325", "1/1300", "3", "34",
                                                       "+31,000", "139.97%"}));
}

TEST_F(DisplayTest, LargeAndZeroFiguresInTheirColumns) {
    // Six-digit games, money and funds; and a machine left before its first game.
    BookRow large = Machine(3, 2, 456789, 123456, 9876543, 164609, 123456);
    BookRow none = Machine(2, 5, 0, 1, 47, 0, 123456);
    none.big = none.reg = 0;
    ShowBalanceScreen(std::vector<BookRow>{large, none}, true);
    // 456789 games: 1522 BIGs and 761 REGs; 1370367 coins bet, 9876543 - 47 x 123456 won.
    EXPECT_EQ(RowOf("幸せ"), (std::vector<std::string>{"幸せ", "1", "456789", "1/300", "1/600", "123456", "164609",
                                                      "+41,153,000", "397.30%"}));
    EXPECT_EQ(RowOf("設定5"), (std::vector<std::string>{"設定5", "1", "0", "-", "-", "1", "0", "-1,000", "-"}));
    EXPECT_EQ(RowOf("全体"), (std::vector<std::string>{"全体", "2", "456789", "1/300", "1/600", "123457", "164609",
                                                      "+41,152,000", "397.30%"}));
    // The funds axis reaches the six digits, zero at its foot.
    EXPECT_EQ(TextAtOrNone(76, 284), "123500");
    EXPECT_EQ(TextAtOrNone(76, 434), "     0");
}

// The result in yen takes a comma before every three digits, and its sign:
// around the third, sixth and ninth digit, both ways; money in and out stay
// plain thousands.
TEST_F(DisplayTest, TheResultIsGroupedByThreesAtEveryBoundary) {
    struct Case {
        int moneyIn, moneyOut;
        const char* result;
    };
    const Case cases[] = {
        {5, 5, "0"},
        {0, 1, "+1,000"},
        {1, 0, "-1,000"},
        {1, 1000, "+999,000"},
        {1000, 1, "-999,000"},
        {0, 1000, "+1,000,000"},
        {1000, 0, "-1,000,000"},
        {1, 1000000, "+999,999,000"},
        {1000000, 1, "-999,999,000"},
        {0, 1000000, "+1,000,000,000"},
        {1000000, 0, "-1,000,000,000"},
        {0, 999999999, "+999,999,999,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ShowBalanceScreen(std::vector<BookRow>{Machine(1, 1, 100, c.moneyIn, 0, c.moneyOut, 30)}, true);
        const std::vector<std::string> row = RowOf("全体");
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[5], std::to_string(c.moneyIn));
        EXPECT_EQ(row[6], std::to_string(c.moneyOut));
        EXPECT_EQ(row[7], c.result);
        ScreenFlip();
    }
}

TEST_F(DisplayTest, TheGraphSpreadsTheLastTwoHundredMachinesWithAxesAndTheZeroLine) {
    struct Case {
        size_t machines;
        size_t strokes;
        const char* first;
        const char* last;
    };
    for (const Case c : {Case{1, 1, "1台目", "1台目"}, Case{3, 3, "1台目", "3台目"}, Case{200, 200, "1台目", "200台目"},
                         Case{250, 200, "51台目", "250台目"}}) {
        SCOPED_TRACE(c.machines);
        std::vector<BookRow> book;
        // Funds fall by one thousand a machine from 120 down below zero.
        for (size_t i = 0; i < c.machines; ++i) book.push_back(Machine(2, 3, 100, 1, 0, 0, 120 - static_cast<int>(i)));
        ShowBalanceScreen(book, true);
        const std::vector<DrawOp> lines = OpsOf(headless::PendingOps(), DrawOp::Line);
        const unsigned green = GetColor(0, 200, 0), red = GetColor(255, 0, 0);
        ASSERT_EQ(lines.size(), 2 * c.strokes + 1);
        // The zero line last of all, over the frame; the curve in two strokes a machine.
        EXPECT_EQ(lines.back().color, red);
        EXPECT_EQ(lines.back().x, 120);
        EXPECT_EQ(lines.back().x2, 520);
        EXPECT_EQ(lines.front().color, green);
        // The steps fill the width: the first starts at its left, the newest ends at its right.
        EXPECT_EQ(lines.front().x, 120);
        EXPECT_EQ(lines[2 * c.strokes - 1].x2, 520);
        EXPECT_EQ(lines[0].x2 - lines[0].x, static_cast<int>(400 / c.strokes));
        const std::string caption = "台ごとの資金の推移(千円、最近" + std::to_string(c.strokes) + "台)";
        EXPECT_EQ(TextAtOrNone(120, 264), caption);
        // Both axes: funds at the left, the machines' numbers in the book below.
        EXPECT_EQ(TextAtOrNone(76, 270), "資金");
        EXPECT_EQ(TextAtOrNone(120, 444), c.first);
        EXPECT_EQ(TextAtOrNone(480, 444), c.last);
        if (c.machines == 250) {
            // The shown machines run from 70 down to -129; the scale from 100
            // at the top (y 290) to -150 at the bottom (y 440), zero between.
            EXPECT_EQ(lines.back().y, 290 + 100 * 150 / 250);
            // The first shown starts from the 71 it began with (70 after, 1 put in).
            EXPECT_EQ(lines.front().y, 290 + 29 * 150 / 250);
            EXPECT_EQ(lines.front().y2, 290 + 30 * 150 / 250);
            EXPECT_EQ(TextAtOrNone(76, 284), "   100");
            EXPECT_EQ(TextAtOrNone(76, 290 + 100 * 150 / 250 - 6), "     0");
            EXPECT_EQ(TextAtOrNone(76, 434), "  -150");
        }
        ScreenFlip();
    }
}

}  // namespace

namespace {

// The luck block right of the funds graph: all machines first, then each
// type played (none for a type without machines), the money won, the money
// expected and the share of players with the same machines who did worse.
TEST_F(DisplayTest, LuckBesideTheFundsGraph) {
    LuckSummary luck;
    luck.all = {3, 120.5, 900, -2, 15, 76.54};
    luck.byType[0] = {2, 100, 800, 1, 12, 81.3};
    luck.byType[3] = {1, 20.5, 100, -3, 3, -1};
    DrawBalanceLuck(luck);
    EXPECT_EQ(TextAtOrNone(532, 268), "運と期待(千円)");
    EXPECT_EQ(TextAtOrNone(532, 294), "運:下回る人の割合");  // what the last figure is a share of
    EXPECT_EQ(TextAtOrNone(532, 311), "全体");
    EXPECT_EQ(TextAtOrNone(532, 324), "+15/-2/77%");
    EXPECT_EQ(TextAtOrNone(532, 339), "中央");
    EXPECT_EQ(TextAtOrNone(532, 352), "+12/+1/81%");
    EXPECT_EQ(TextAtOrNone(532, 367), "古典");  // no Ladies or Couple machine: no line
    EXPECT_EQ(TextAtOrNone(532, 380), "+3/-3/-");
}

}  // namespace

namespace {

// Book lines that were no rows are counted at the top of the screen.
TEST_F(DisplayTest, SkippedBookLinesAreCountedOnTheScreen) {
    const std::vector<BookRow> book = {Machine(1, 2, 100, 1, 0, 0, 29)};
    ShowBalanceScreen(book, true, false, 3);
    EXPECT_EQ(TextAtOrNone(470, 0), "読めない3行：ログ参照");
    ScreenFlip();
    ShowBalanceScreen(book, true);
    EXPECT_EQ(TextAtOrNone(470, 0), "(none)");
}

}  // namespace
