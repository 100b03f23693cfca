// The balance book on disk: the header of a new book, quoting that survives a
// round trip, a line cut short by a crash, an append that fails at each of
// its steps, a linked book, and books no reader should trust.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "../support/hall_fixture.h"
#include "files/file_io.h"
#include "files/files.h"

namespace {

// Runs the append and read functions of the balance book on real files under data/ and checks the
// exact bytes, rows and messages that come out. ReadBookFile is asked where a state and a list of
// skipped lines matter, ReadBook where the found flag and the text on stderr do. Failing appends
// are made by swapping entries of the shared fileSteps table, which the fixture copies in SetUp
// and puts back in TearDown. The globals counted, failAt, writeShortBy and realOpenToAppend are
// not reset by the fixture, so the test that uses them sets them itself, realOpenToAppend before
// CountAppendSteps.
struct BookFileTest : HallFixture {
    // gtest builds the fixture before it calls SetUp, so both flags are already set when
    // HallFixture::SetUp runs.
    BookFileTest() {
        startKit = false;
        dataFolder = true;
    }
    void SetUp() override {
        // Copied before the base SetUp, so the copy holds the steps as they stood before this test
        // touched anything.
        realSteps = fileSteps;
        HallFixture::SetUp();
    }
    void TearDown() override {
        // Put back before the base TearDown, which then works with the real steps. gtest calls
        // TearDown after a failed ASSERT too, so a test that stops halfway leaves no counting step
        // behind.
        fileSteps = realSteps;
        HallFixture::TearDown();
    }
    FileSteps realSteps{};
};

// Only the type name and the time vary; the rest is fixed so that expected lines can be spelled
// out by hand. With an empty type name the line is 79 bytes including its line end, with a
// six-letter name such as "Center" it is 85. The size tests further down build on this.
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
    // One above the smallest 32-bit int: the sign and all ten digits have to survive the trip
    // through text.
    row.fundsAfter = -2147483647;
    row.lendRate = 47;
    row.exchangeRate = 60;
    row.end = "abandon";
    row.quickMode = 1;
    row.settingDisplay = 0;
    return row;
}

// Sorted because directory_iterator gives entries in no fixed order. The path is relative, so the
// working directory must be the one that holds data/.
std::vector<std::string> DataFolder() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("data")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Compares the rows as written text, so a field that BookLine does not write out would not be
// noticed here.
bool SameRow(const BookRow& a, const BookRow& b) { return BookLine(a) == BookLine(b); }

// Drops the error number; a test that needs it calls WriteBookRow itself.
bool Append(const BookRow& row) { return WriteBookRow("data/book.csv", row).written; }

// Held in a global because the replacement step is a lambda turned into a plain function pointer,
// which cannot capture anything.
int (*realOpenToAppend)(const char* path) = nullptr;

constexpr const char* Header =
    "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,lend_rate,"
    "exchange_rate,end,quick_mode,setting_display,machine,floor_machine,hall_day,day_kind,choice_worth,best_worth\n";

TEST_F(BookFileTest, ANewBookStartsWithTheHeaderAndEachRowIsOneLine) {
    ASSERT_TRUE(Append(SampleRow("Ladies")));
    ASSERT_TRUE(Append(SampleRow("Couple")));
    EXPECT_EQ(ReadBytes("data/book.csv"),
              std::string(Header) +
                  "2026-12-16T03:20:00,3,2,Ladies,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0,\n"
                  "2026-12-16T03:20:00,3,2,Couple,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0,\n");
}

// A book written before rows named their machine: its rows read as they
// are, with no identity, and a new row with one follows them and reads back
// with it. A line with more fields than a row has is none.
TEST_F(BookFileTest, AnOlderBookReadsOnAndTakesRowsWithTheMachinesIdentity) {
    const std::string old = "2026-12-16T03:20:00,3,2,Ladies,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0\n";
    const std::string quoted = "2026-12-16T03:20:00,3,2,\"La,dies\",5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0\n";
    WriteBytes("data/book.csv",
               "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,"
               "lend_rate,exchange_rate,end,quick_mode,setting_display\n" +
                   old + quoted + "2026-12-16T03:20:00,3,2,Ladies,5,1234,4,2,201,3,812,13,0,47,60,abandon,1,0,x,y\n");
    BookRow named = SampleRow("Couple");
    named.machine = "20261216032000-0badf00d";
    ASSERT_TRUE(Append(named));
    const BookRead read = ReadBookFile("data/book.csv");
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].typeName, "Ladies");
    EXPECT_EQ(read.rows[0].settingDisplay, 0);
    EXPECT_EQ(read.rows[0].machine, "");
    EXPECT_EQ(read.rows[1].typeName, "La,dies");
    EXPECT_EQ(read.rows[1].machine, "");
    EXPECT_EQ(read.rows[2].machine, "20261216032000-0badf00d");
    ASSERT_EQ(read.skipped.size(), 1u);
    EXPECT_EQ(read.skipped[0].line, 4);
    BookRow last;
    ASSERT_TRUE(LastBookRow("data/book.csv", last));
    EXPECT_EQ(last.machine, named.machine);
    EXPECT_TRUE(BookHoldsMachine("data/book.csv", {20261216032000LL, 0x0badf00du}));
    EXPECT_FALSE(BookHoldsMachine("data/book.csv", {20261216032000LL, 0x0badf00eu}));
    EXPECT_FALSE(BookHoldsMachine("data/book.csv", {}));
    // An older row parsed over a named one loses the name.
    ASSERT_TRUE(ParseBookLine(old.substr(0, old.size() - 1), last));
    EXPECT_EQ(last.machine, "");
}

// A machine of the floor adds its number, hall day and kind of day after
// the machine's identity; the book reads rows with them and without them, and no
// other count of columns.
TEST_F(BookFileTest, RowsOfTheFloorEndWithTheirThreeColumnsAndBothKindsAreRead) {
    BookRow floor = SampleRow("Ladies");
    floor.floorMachine = "17", floor.hallDay = "42", floor.dayKind = "event";
    ASSERT_TRUE(Append(SampleRow("Couple")));
    ASSERT_TRUE(Append(floor));
    const std::string plainLine = "2026-12-16T03:20:00,3,2,Couple,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0,\n";
    const std::string floorLine = "2026-12-16T03:20:00,3,2,Ladies,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0,"
                                  ",17,42,event\n";
    EXPECT_EQ(ReadBytes("data/book.csv"), std::string(Header) + plainLine + floorLine);
    bool found = false;
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].floorMachine, "");
    EXPECT_EQ(rows[0].dayKind, "");
    EXPECT_TRUE(SameRow(rows[1], floor));
    BookRow row;
    EXPECT_FALSE(ParseBookLine(floorLine.substr(0, floorLine.size() - 7), row)) << "one of the three columns missing";
    EXPECT_FALSE(ParseBookLine(floorLine.substr(0, floorLine.size() - 1) + ",x", row)) << "one column too many";
    EXPECT_TRUE(ParseBookLine("\"2026\",3,2,Couple,5,1234,4,2,201,3,812,13,0,47,60,abandon,1,0,,1,2,ordinary", row));
    EXPECT_FALSE(ParseBookLine("\"2026\",3,2,Couple,5,1234,4,2,201,3,812,13,0,47,60,abandon,1,0,1,2,ordinary", row))
        << "a quoted row without the machine's column";
    EXPECT_EQ(row.dayKind, "ordinary");
    // With the choice's worth beside the best then: every column.
    BookRow chosen = floor;
    chosen.choiceWorth = "-0.0365", chosen.bestWorth = "0.0412";
    const std::string chosenLine = BookLine(chosen);
    EXPECT_EQ(chosenLine, floorLine.substr(0, floorLine.size() - 1) + ",-0.0365,0.0412\n");
    ASSERT_TRUE(ParseBookLine(chosenLine.substr(0, chosenLine.size() - 1), row));
    EXPECT_TRUE(SameRow(row, chosen));
    EXPECT_EQ(row.bestWorth, "0.0412");
    EXPECT_FALSE(ParseBookLine(chosenLine.substr(0, chosenLine.size() - 9), row)) << "the best's worth missing";
}

// A line end never goes into a field: every row stays one line of the file.
TEST_F(BookFileTest, FieldsThatNeedQuotingSurviveARoundTrip) {
    const char* names[] = {"a,b", "say \"hi\"", "two\nlines", "cr\r\nlf", "\"", ",", "plain 中央"};
    // Each CR and each LF becomes one space, so "cr\r\nlf" comes back with two spaces between its
    // words.
    const char* kept[] = {"a,b", "say \"hi\"", "two lines", "cr  lf", "\"", ",", "plain 中央"};
    // The name is also passed as the time, so quoting is tried in the first column as well as in
    // the fourth.
    for (const char* name : names) ASSERT_TRUE(Append(SampleRow(name, name)));
    const std::string bytes = ReadBytes("data/book.csv");
    // Seven rows and the header make eight line ends; a ninth would mean that one had slipped into
    // a field.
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
    // A doubled quote inside quotes stands for one quote, and nothing between two commas is an
    // empty field, not a missing one.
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
              "2026-12-16T03:20:00,3,2,Classic,5,1234,4,2,201,3,812,13,-2147483647,47,60,abandon,1,0,\n");
    rows = ReadBook("data/book.csv", found);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].typeName, "Classic");
}

TEST_F(BookFileTest, RowsWithBadFieldsAreSkippedAndAMissingBookIsNotFound) {
    // Starts as true, so the check below passes only if ReadBook clears it.
    bool found = true;
    EXPECT_TRUE(ReadBook("data/book.csv", found).empty());
    EXPECT_FALSE(found);

    const std::string good = BookLine(SampleRow("Center"));
    // Between the two good rows stand a line with two fields, a line with all 18 fields whose day
    // is a word, and an empty line. None of them may stop the reader before the last row.
    WriteBytes("data/book.csv", std::string(Header) + good + "x,y\n" +
                                    "2026-12-16T03:20:00,three,2,Ladies,5,1,1,1,1,1,1,1,1,1,1,quit,0,0\n" + "\n" +
                                    good);
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    EXPECT_TRUE(found);
    EXPECT_EQ(rows.size(), 2u);
}

// Every step of an append, counted; `failAt` names the one that fails.
struct AppendCount {
    int opens = 0, writes = 0, syncs = 0, truncates = 0, saved = 0;
};
AppendCount counted;
std::string failAt;
size_t writeShortBy = 0;  // a short write: this many bytes fewer

void CountAppendSteps() {
    // Every call starts the counts again from zero but leaves failAt and writeShortBy alone.
    counted = {};
    fileSteps.openToAppend = [](const char* path) {
        ++counted.opens;
        if (failAt == "open") {
            errno = EACCES;
            return -1;
        }
        return realOpenToAppend(path);
    };
    fileSteps.write = [](int fd, const void* data, size_t size) -> ssize_t {
        ++counted.writes;
        if (failAt == "write") {
            errno = ENOSPC;
            return -1;
        }
        // A full disk takes what it has room for.
        if (failAt == "short write") return ::write(fd, data, size - writeShortBy);
        return ::write(fd, data, size);
    };
    fileSteps.sync = [](int fd) {
        ++counted.syncs;
        // Only the first sync fails; a later one in the same append goes through to fsync.
        if (failAt == "sync" && counted.syncs == 1) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    fileSteps.truncate = [](int fd, off_t size) {
        ++counted.truncates;
        return ::ftruncate(fd, size);
    };
    fileSteps.saved = [](const char*) { ++counted.saved; };
}

TEST_F(BookFileTest, AnAppendIsOneWriteAndOneSyncAndAFailedOneIsCutBackToTheRowBefore) {
    // Must come before CountAppendSteps: taken afterwards, it would point at the counting step,
    // which would then call itself without end.
    realOpenToAppend = fileSteps.openToAppend;
    ASSERT_TRUE(Append(SampleRow("Center")));
    WriteBytes("data/book.csv", ReadBytes("data/book.csv") + "2026-12-16T04:00:00,3,1,Cen");  // torn by a crash
    const std::string before = ReadBytes("data/book.csv");

    CountAppendSteps();
    failAt = "";
    ASSERT_TRUE(Append(SampleRow("Ladies")));
    EXPECT_EQ(counted.opens, 1);
    EXPECT_EQ(counted.writes, 1);  // the torn line's end and the row in one write
    EXPECT_EQ(counted.syncs, 1);
    EXPECT_EQ(counted.truncates, 0);
    EXPECT_EQ(counted.saved, 1);
    const std::string good = ReadBytes("data/book.csv");
    EXPECT_EQ(good, before + "\n" + BookLine(SampleRow("Ladies")));

    struct Fault {
        const char* step;
        int truncates;  // cut back only where something reached the file
    };
    // At "sync" the whole row is already in the file, yet it has to go again, because the caller
    // is told that it was not written.
    for (const Fault& fault : {Fault{"open", 0}, Fault{"write", 0}, Fault{"short write", 1}, Fault{"sync", 1}}) {
        SCOPED_TRACE(fault.step);
        failAt = fault.step;
        // The row for "Couple" is 85 bytes, so a short write of it leaves 75 bytes to be cut off
        // again.
        writeShortBy = 10;
        CountAppendSteps();
        const BookWrite write = WriteBookRow("data/book.csv", SampleRow("Couple"));
        EXPECT_FALSE(write.written);
        EXPECT_NE(write.error, 0);
        EXPECT_EQ(counted.truncates, fault.truncates);
        EXPECT_EQ(counted.saved, 0);
        EXPECT_EQ(ReadBytes("data/book.csv"), good);  // whole rows only
        // The failed append must leave no helper file beside the book either.
        EXPECT_EQ(DataFolder(), std::vector<std::string>{"book.csv"});
    }
    // A new book that fails keeps nothing of it, not even the header.
    std::filesystem::remove("data/book.csv");
    failAt = "short write";
    writeShortBy = 1;
    EXPECT_FALSE(Append(SampleRow("Couple")));
    EXPECT_EQ(ReadBytes("data/book.csv"), "");

    failAt = "";
    fileSteps = realSteps;
    // The failed first try must not spoil the next one: the book is started afresh and gives back
    // exactly one row.
    ASSERT_TRUE(Append(SampleRow("Classic")));
    bool found = false;
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].typeName, "Classic");
}

// A linked book is written through its link, as the wallet is.
TEST_F(BookFileTest, ALinkedBookGetsItsRowsInTheFileItLeadsTo) {
    std::filesystem::create_directories("elsewhere");
    // A relative link is resolved from the folder that holds it, here data/, hence the "../". The
    // target does not exist yet, so the first append has to create it through the link.
    ASSERT_EQ(symlink("../elsewhere/my-book.csv", "data/book.csv"), 0);
    ASSERT_TRUE(Append(SampleRow("Center")));
    ASSERT_TRUE(Append(SampleRow("Ladies")));
    EXPECT_TRUE(std::filesystem::is_symlink("data/book.csv"));
    EXPECT_EQ(ReadBytes("elsewhere/my-book.csv"),
              std::string(Header) + BookLine(SampleRow("Center")) + BookLine(SampleRow("Ladies")));
    bool found = false;
    EXPECT_EQ(ReadBook("data/book.csv", found).size(), 2u);

    // A target that cannot be written: told, and nothing made in its place.
    std::filesystem::remove("data/book.csv");
    // The path leads through "nowhere", which the next line makes a plain file, so it cannot be
    // resolved and no book can be created there.
    ASSERT_EQ(symlink("../nowhere/at/all/x/../book.csv", "data/book.csv"), 0);
    WriteBytes("nowhere", "a file where a folder should be");
    const BookWrite write = WriteBookRow("data/book.csv", SampleRow("Couple"));
    EXPECT_FALSE(write.written);
    EXPECT_TRUE(std::filesystem::is_symlink("data/book.csv"));
}

// Whatever is in the book's place, the reader ends, bounded, and says what it found.
TEST_F(BookFileTest, HostileBooksCostOnlyTheirBadLines) {
    const std::string good = BookLine(SampleRow("Center"));
    const std::string later = BookLine(SampleRow("Classic"));
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;
        std::vector<SkippedRow> skipped;
    };
    const std::string huge(BookLineLimit + 1, 'x');
    const Case cases[] = {
        {"an unclosed quote holds its own line alone", std::string(Header) + good + "\"2026-12-16,1,1\n" + later,
         {"Center", "Classic"}, {{3, SkipReason::NotARow}}},
        {"a line beyond the bound", std::string(Header) + huge + "\n" + later, {"Classic"}, {{2, SkipReason::TooLong}}},
        {"a torn line beyond the bound", std::string(Header) + good + huge, {"Center"}, {{3, SkipReason::TooLong}}},
        {"a header and nothing else", Header, {}, {}},
        {"a row cut short", std::string(Header) + later + good.substr(0, 20), {"Classic"}, {{3, SkipReason::CutShort}}},
        {"bare CR LF rows", std::string(Header) + "\r\n" + good.substr(0, good.size() - 1) + "\r\n", {"Center"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("data/book.csv", c.bytes);
        const BookRead read = ReadBookFile("data/book.csv");
        // Bad lines do not change the state; they show only in `skipped`.
        EXPECT_EQ(read.state, BookState::Read);
        std::vector<std::string> names;
        for (const BookRow& row : read.rows) names.push_back(row.typeName);
        EXPECT_EQ(names, c.rows);
        ASSERT_EQ(read.skipped.size(), c.skipped.size());
        for (size_t i = 0; i < c.skipped.size(); ++i) {
            EXPECT_EQ(read.skipped[i].line, c.skipped[i].line);
            EXPECT_EQ(read.skipped[i].reason, c.skipped[i].reason);
        }
    }

    // The game's own rows still come after a bad line, and one line names it.
    WriteBytes("data/book.csv", std::string(Header) + "\"open,quote\n");
    ASSERT_TRUE(Append(SampleRow("Couple")));
    // Starts after the append, so only what the reader prints is compared.
    testing::internal::CaptureStderr();
    bool found = false;
    const std::vector<BookRow> rows = ReadBook("data/book.csv", found);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].typeName, "Couple");
    EXPECT_EQ(told, "zelvane: data/book.csv: line 2 is not a row of the book and is skipped\n");
}

// The bound is 4096 bytes of a line without its line end: a row of exactly
// that many is read, one byte more is skipped alone; the same where the line
// begins at the start of the file or stands across the reader's buffers.
TEST_F(BookFileTest, ARowOf4096BytesIsReadAndOneOf4097IsSkipped) {
    const std::string good = BookLine(SampleRow("Center"));
    // A row whose type name fills its line up to `bytes`, line end left out.
    auto rowOf = [](size_t bytes) {
        // The empty-named line is 78 bytes without its end, so 4096 bytes take a name of 4018
        // letters. The letter "n" needs no quotes, which would add to the length.
        const std::string base = BookLine(SampleRow(""));
        return BookLine(SampleRow(std::string(bytes - (base.size() - 1), 'n')));
    };
    ASSERT_EQ(rowOf(4096).size(), 4097u);
    // The long row starts right after the header, or after as many 85-byte rows as fit into
    // `before`. For 65436 that is 768 rows and a start at byte 65429, so the row runs across byte
    // 65536; the last size does the same at 1 MiB.
    for (const size_t before : {size_t{0}, size_t{65536 - 100}, size_t{(1 << 20) - 2000}}) {
        for (const size_t bytes : {BookLineLimit, BookLineLimit + 1}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes after " + std::to_string(before));
            std::string book = Header;
            while (book.size() + good.size() <= before) book += good;
            const size_t fillers = (book.size() - std::string(Header).size()) / good.size();
            book += rowOf(bytes) + good;
            WriteBytes("data/book.csv", book);
            const BookRead read = ReadBookFile("data/book.csv");
            const bool taken = bytes == BookLineLimit;
            ASSERT_EQ(read.rows.size(), fillers + (taken ? 2 : 1));
            // When the long row is read it stands right after the fillers with a name of 4096 - 78
            // = 4018 letters. When it is skipped, the closing "Center" row moves into that place,
            // with 6.
            EXPECT_EQ(read.rows[fillers].typeName.size(), taken ? bytes - (good.size() - 1 - 6) : 6u);
            ASSERT_EQ(read.skipped.size(), taken ? 0u : 1u);
            if (!taken) {
                EXPECT_EQ(read.skipped[0].line, static_cast<int>(fillers) + 2);
                EXPECT_EQ(read.skipped[0].reason, SkipReason::TooLong);
            }
        }
    }
}

TEST_F(BookFileTest, AFolderAFifoOrADeviceInTheBooksPlaceIsToldAsSuch) {
    struct Case {
        const char* name;
        void (*make)();
        BookState state;
        const char* told;
    };
    // An ASSERT that fails inside one of these lambdas returns from the lambda only; the test
    // itself goes on.
    const Case cases[] = {
        {"no book", [] {}, BookState::Missing, ""},
        {"a folder", [] { std::filesystem::create_directory("data/book.csv"); }, BookState::Folder,
         "zelvane: the balance book data/book.csv is a folder, not a file; nothing is read from it\n"},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("data/book.csv", 0600), 0); }, BookState::NotAFile,
         "zelvane: the balance book data/book.csv is not a regular file: a FIFO, a device or a socket; nothing is "
         "read from it\n"},
        {"a link to an endless device", [] { ASSERT_EQ(symlink("/dev/zero", "data/book.csv"), 0); },
         BookState::NotAFile,
         "zelvane: the balance book data/book.csv is not a regular file: a FIFO, a device or a socket; nothing is "
         "read from it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, a folder included; of a link it removes the link, not
        // the device behind it.
        std::filesystem::remove_all("data/book.csv");
        c.make();
        // Has to return at all: a plain blocking open of a FIFO waits for a writer, and reading
        // /dev/zero never reaches an end.
        const BookRead read = ReadBookFile("data/book.csv");
        EXPECT_EQ(read.state, c.state);
        EXPECT_TRUE(read.rows.empty());
        testing::internal::CaptureStderr();
        bool found = true;
        EXPECT_TRUE(ReadBook("data/book.csv", found).empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        EXPECT_FALSE(found);
        // Nothing is appended to it either, and it stays what it was.
        if (c.state != BookState::Missing) {
            EXPECT_FALSE(Append(SampleRow("Center")));
            // is_regular_file follows links, so the link to the device is judged by the device.
            EXPECT_FALSE(std::filesystem::is_regular_file("data/book.csv"));
        }
    }
}

}  // namespace
