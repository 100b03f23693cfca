// The balance book on disk: the header of a new book, quoting that survives a
// round trip, and a line cut short by a crash.
#include <fcntl.h>

#include "../support/hall_fixture.h"
#include "files/files.h"

namespace {

struct BookFileTest : HallFixture {
    BookFileTest() {
        startKit = false;
        dataFolder = true;
    }
};

BookRow SampleRow(std::string typeName, std::string time = "2026-12-16T03:20:00") {
    BookRow row;
    row.time = std::move(time);
    row.day = 3;
    row.machineType = 2;
    row.typeName = std::move(typeName);
    row.setting = 5;
    row.games = 1234;
    row.big = 4;
    row.reg = 2;
    row.grapes = 201;
    row.moneyIn = 3;
    row.coinsAtEnd = 812;
    row.moneyOut = 13;
    row.fundsAfter = -2147483647;
    row.lendRate = 47;
    row.exchangeRate = 60;
    row.end = "abandon";
    row.quickMode = 1;
    row.settingDisplay = 0;
    return row;
}

bool SameRow(const BookRow& a, const BookRow& b) { return BookLine(a) == BookLine(b); }

bool Append(const BookRow& row) { return WriteBookRow("data/book.csv", row).written; }

constexpr const char* Header =
    "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,lend_rate,"
    "exchange_rate,end,quick_mode,setting_display\n";

TEST_F(BookFileTest, ANewBookStartsWithTheHeaderAndEachRowIsOneLine) {
    ASSERT_TRUE(Append(SampleRow("Ladies")));
    ASSERT_TRUE(Append(SampleRow("Couple")));
    EXPECT_EQ(ReadBytes("data/book.csv"),
              std::string(Header) +
                  "2026-12-16T03:20:00,3,2,Ladies,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0\n"
                  "2026-12-16T03:20:00,3,2,Couple,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0\n");
}

// A line end never goes into a field: every row stays one line of the file.
TEST_F(BookFileTest, FieldsThatNeedQuotingSurviveARoundTrip) {
    const char* names[] = {"a,b", "say \"hi\"", "two\nlines", "cr\r\nlf", "\"", ",", "plain 中央"};
    const char* kept[] = {"a,b", "say \"hi\"", "two lines", "cr  lf", "\"", ",", "plain 中央"};
    for (const char* name : names) ASSERT_TRUE(Append(SampleRow(name, name)));
    const std::string bytes = ReadBytes("data/book.csv");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8);
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    bool found = false;
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    ASSERT_TRUE(found);
    std::vector<std::string> names_read;
    for (const BookRow& row : rows) names_read.push_back(row.typeName);
    EXPECT_EQ(names_read, std::vector<std::string>(std::begin(kept), std::end(kept)));
    for (const BookRow& row : rows) EXPECT_TRUE(SameRow(row, SampleRow(row.typeName, row.typeName)));

    std::vector<std::string> fields;
    EXPECT_TRUE(SplitCsvLine("\"a,b\",\"x\"\"y\",,z", fields));
    EXPECT_EQ(fields, (std::vector<std::string>{"a,b", "x\"y", "", "z"}));
    EXPECT_FALSE(SplitCsvLine("\"open", fields));
}

TEST_F(BookFileTest, ATornLastLineIsSkippedAndTheNextRowStartsOnItsOwnLine) {
    ASSERT_TRUE(Append(SampleRow("Center")));
    const std::string whole = ReadBytes("data/book.csv");
    WriteBytes("data/book.csv", whole + "2026-12-16T04:00:00,3,1,Cen");  // a crash in the middle of an append

    bool found = false;
    std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].typeName, "Center");

    ASSERT_TRUE(Append(SampleRow("Classic")));
    EXPECT_EQ(ReadBytes("data/book.csv").substr(whole.size()),
              "2026-12-16T04:00:00,3,1,Cen\n"
              "2026-12-16T03:20:00,3,2,Classic,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0\n");
    rows = ReadBook("data/book.csv", found);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].typeName, "Classic");
}

TEST_F(BookFileTest, RowsWithBadFieldsAreSkippedAndAMissingBookIsNotFound) {
    bool found = true;
    EXPECT_TRUE(ReadBook("data/book.csv", found).empty());
    EXPECT_FALSE(found);

    const std::string good = BookLine(SampleRow("Center"));
    WriteBytes("data/book.csv", std::string(Header) + good + "x,y\n" +
                                    "2026-12-16T03:20:00,three,2,Ladies,5,1,1,1,1,1,1,1,1,1,1,quit,0,0\n" + "\n" +
                                    good);
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    EXPECT_TRUE(found);
    EXPECT_EQ(rows.size(), 2u);
}

}  // namespace
