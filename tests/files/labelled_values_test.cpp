// The labelled-value format: how lines become values, how pairs become a
// file, and what a closed window does in the middle of either.
#include <errno.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "data_folder.h"
#include "files/files.h"

namespace {

using LabelledValuesTest = DataFolderTest;

constexpr int Untouched = -7;

struct ReadCase {
    const char* name;
    std::string bytes;
    int expected[3];
    int missing;  // of the three targets
};

// What stands at a path: a file's bytes, or what else is there.
std::string WhatIsAt(const char* path) {
    std::error_code failed;
    if (std::filesystem::is_symlink(path, failed)) return "link to " + std::filesystem::read_symlink(path).string();
    if (std::filesystem::is_directory(path, failed)) return "folder";
    return ReadBytes(path);
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Reads the case's bytes into three targets as `read` reads them, and checks
// the values and how many are missing; the outcome for further checks.
template <class Read>
FileOutcome ReadTheCase(const ReadCase& c, Read read, int (&values)[3]) {
    WriteBytes("data/values.txt", c.bytes);
    values[0] = values[1] = values[2] = Untouched;
    int* targets[3] = {&values[0], &values[1], &values[2]};
    const FileOutcome outcome = read(targets);
    EXPECT_EQ(outcome.missing, c.missing);
    EXPECT_EQ(values[0], c.expected[0]);
    EXPECT_EQ(values[1], c.expected[1]);
    EXPECT_EQ(values[2], c.expected[2]);
    return outcome;
}

const ReadCase readCases[] = {
    {"minus right before the first digit", "L\r\n-5\r\nL\r\na-5\r\nL\r\n--5\r\n", {-5, -5, -5}, 0},
    {"minus not right before the first digit", "L\n- 5\nL\n12-3\nL\n5-\n", {5, 123, 5}, 0},
    {"every other byte is skipped", "L\n1,000\nL\n12 ab 34\nL\n+7\n", {1000, 1234, 7}, 0},
    {"a value line without digits lacks its value", "L\n\nL\nabc\nL\n\xEF\xBC\x91\n", {Untouched, Untouched, Untouched}, 3},
    {"labels are never read", "\n7\n999 other 1\n8\n", {7, 8, Untouched}, 1},
    {"lines beyond the targets are ignored", "L\n1\nL\n2\nL\n3\nL\n4\nL\n5\n", {1, 2, 3}, 0},
    {"an end after a value line adds nothing", "L\n5\n", {5, Untouched, Untouched}, 2},
    {"an end after a label line lacks that value", "L\n5\nL\n", {5, Untouched, Untouched}, 2},
    {"text after the last line end is a line", "L\n5\nL\n6", {5, 6, Untouched}, 1},
    {"bare LF and CR LF read alike", "L\r\n5\nL\n6\r\n", {5, 6, Untouched}, 1},
    {"a line of 299 bytes is whole", Repeat('x', 299) + "\n5\n", {5, Untouched, Untouched}, 2},
    // The rest of a cut line counts as the next line, so every later line
    // stands off its place: none of them is taken.
    {"a line of 300 bytes is cut and lacks every later value", "L\n4\n" + Repeat('x', 300) + "\n5\n6\n7\n",
     {4, Untouched, Untouched}, 2},
    {"a cut value line lacks its value", "L\n" + Repeat(' ', 298) + "1234\nL\n5\n", {Untouched, Untouched, Untouched},
     3},
    {"a CR does not count toward the cut", Repeat('x', 150) + Repeat('\r', 20) + Repeat('x', 149) + "\r\n5\r\n",
     {5, Untouched, Untouched}, 2},
    {"0xFF ends the file", "L\n12\xFF" "34\nL\n9\n", {12, Untouched, Untouched}, 2},
    {"0x1A ends the file", "L\n12\x1A" "34\nL\n9\n", {12, Untouched, Untouched}, 2},
    {"0xFF in a label ends the file", "L\xFF\n5\n", {Untouched, Untouched, Untouched}, 3},
    {"an empty file", "", {Untouched, Untouched, Untouched}, 3},
    {"only line ends", "\n\n\n\n\n\n", {Untouched, Untouched, Untouched}, 3},
    {"the ends of 32 bits", "L\n2147483647\nL\n-2147483648\nL\n000000000000000000000042\n", {INT_MAX, INT_MIN, 42},
     0},
    {"digit runs beyond 32 bits are held at the ends",
     "L\n2147483648\nL\n-99999999999999999999999\nL\n" + Repeat('9', 299) + "\n", {INT_MAX, INT_MIN, INT_MAX}, 0},
};

TEST_F(LabelledValuesTest, ReadsValueLinesByTheDigitRule) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        int values[3];
        const FileOutcome outcome = ReadTheCase(
            c, [](int* const* targets) { return ReadLabelledValues("data/values.txt", {}, {targets, 3}); }, values);
        EXPECT_EQ(outcome.window, Window::Open);
        EXPECT_FALSE(outcome.unreadable);
    }
}

// A reader that knows its labels reads every file above as the one that does
// not (their labels are none of its own), and a file whose lines an editor
// moved by its labels: a label's own digits are never a value.
TEST_F(LabelledValuesTest, AReaderByLabelsReadsMovedLinesAndNeverALabelsDigits) {
    const char* const lines[] = {"A1", "1", "B22", "2", "C", "3"};
    const auto byLabels = [&](int* const* targets) {
        return ReadLabelledValues("data/values.txt", lines, {targets, 3}, GamePoll, true);
    };
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        int values[3];
        ReadTheCase(c, byLabels, values);
    }
    const ReadCase moved[] = {
        {"labels in place", "A1\r\n5\r\nB22\r\n6\r\nC\r\n7\r\n", {5, 6, 7}, 0},
        {"blanks around a label", " A1\t\r\n5\r\nB22 \r\n6\r\nC\r\n7\r\n", {5, 6, 7}, 0},
        {"a blank line after the first value", "A1\r\n5\r\n\r\nB22\r\n6\r\nC\r\n7\r\n", {5, 6, 7}, 0},
        {"a blank line before the first label", "\r\nA1\r\n5\r\nB22\r\n6\r\nC\r\n7\r\n", {5, 6, 7}, 0},
        {"a label missing: its value is lacking, the others found", "A1\r\n5\r\n6\r\nC\r\n7\r\n",
         {5, Untouched, 7}, 1},
        {"a value missing: the next label is no value", "A1\r\nB22\r\n6\r\nC\r\n7\r\n", {Untouched, 6, 7}, 1},
        {"labels in another order", "C\r\n7\r\nA1\r\n5\r\nB22\r\n6\r\n", {5, 6, 7}, 0},
        {"edited labels read by number", "a\r\n5\r\nb\r\n6\r\nc\r\n7\r\n", {5, 6, 7}, 0},
        {"a label's digits on a value's line", "A1\r\n5\r\nx\r\nB22\r\n", {5, Untouched, Untouched}, 2},
        {"nothing after a cut line is found by its label", "A1\r\n5\r\n" + Repeat('x', 300) + "\r\nB22\r\n6\r\n",
         {5, Untouched, Untouched}, 2},
    };
    for (const ReadCase& c : moved) {
        SCOPED_TRACE(c.name);
        int values[3];
        const FileOutcome outcome = ReadTheCase(c, byLabels, values);
        uint32_t mask = 0;
        for (int n = 0; n < 3; ++n)
            if (values[n] == Untouched) mask |= 1u << n;
        EXPECT_EQ(outcome.missingMask, mask);
    }
}

TEST_F(LabelledValuesTest, MissingFileIsCreatedFromItsDefaultLinesAndRead) {
    // The folder is missing too; the last label has no value line.
    const char* lines[] = {"現", "-12", "a", "34", "end"};
    int values[3] = {Untouched, Untouched, Untouched};
    int* targets[3] = {&values[0], &values[1], &values[2]};
    const FileOutcome outcome = ReadLabelledValues("data/new.txt", lines, targets);
    EXPECT_EQ(outcome.window, Window::Open);
    EXPECT_FALSE(outcome.notSaved || outcome.unreadable);
    EXPECT_EQ(ReadBytes("data/new.txt"), Hex("8cbb") + "\r\n-12\r\na\r\n34\r\nend\r\n");
    EXPECT_EQ(values[0], -12);
    EXPECT_EQ(values[1], 34);
    EXPECT_EQ(values[2], Untouched);  // the default contents lack it too
    EXPECT_EQ(outcome.missing, 1);
    EXPECT_EQ(DataFolder(), std::vector<std::string>{"new.txt"});
}

TEST_F(LabelledValuesTest, WritesShiftJisLabelsAndValuesWithCrLf) {
    const LabelledValue values[] = {{"現", -1}, {"", INT_MAX}, {"a\xF0\x9F\x98\x80" "b", INT_MIN}, {"～", 0}};
    EXPECT_FALSE(WriteLabelledValues("data/out.txt", values).notSaved);
    // A character without a Shift-JIS form is written as '?'.
    EXPECT_EQ(ReadBytes("data/out.txt"),
              Hex("8cbb") + "\r\n-1\r\n\r\n2147483647\r\na?b\r\n-2147483648\r\n" + Hex("8160") + "\r\n0\r\n");

    int read[4] = {};
    int* targets[4] = {&read[0], &read[1], &read[2], &read[3]};
    EXPECT_EQ(ReadLabelledValues("data/out.txt", {}, targets).missing, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], values[i].value) << i;
}

TEST_F(LabelledValuesTest, ClosedWindowIsReportedAfterTheFirstLine) {
    WriteBytes("data/old.txt", "L\n5\nL\n6\n");
    headless::CloseWindowAt(0);
    int values[2] = {Untouched, Untouched};
    int* targets[2] = {&values[0], &values[1]};

    // Reading stops at the poll after the label line, before any value.
    EXPECT_EQ(ReadLabelledValues("data/old.txt", {}, targets).window, Window::Gone);
    EXPECT_EQ(values[0], Untouched);
    EXPECT_EQ(values[1], Untouched);

    // A missing file is still created whole, then nothing is read.
    const char* lines[] = {"L", "1"};
    EXPECT_EQ(ReadLabelledValues("data/new.txt", lines, targets).window, Window::Gone);
    EXPECT_EQ(ReadBytes("data/new.txt"), "L\r\n1\r\n");
    EXPECT_EQ(values[0], Untouched);

    // A write is complete before the poll that reports the closed window.
    const LabelledValue pairs[] = {{"L", 7}, {"M", 8}};
    EXPECT_EQ(WriteLabelledValues("data/old.txt", pairs).window, Window::Gone);
    EXPECT_EQ(ReadBytes("data/old.txt"), "L\r\n7\r\nM\r\n8\r\n");
}

// A file that is there but cannot be read is never made anew and gives the
// targets the values of its default lines; one that is missing and cannot be
// made gives them the same.
TEST_F(LabelledValuesTest, FileThatCannotBeReadOrMadeGivesTheDefaults) {
    struct Case {
        const char* name;
        void (*arrange)();
        bool unreadable, notSaved;
        int error;
    };
    const Case cases[] = {
        {"a folder in the file's place", [] { std::filesystem::create_directories("data/values.txt"); }, true, false,
         EISDIR},
        {"the open is refused",
         [] {
             WriteBytes("data/values.txt", "L\n1\nL\n2\n");
             fileSteps.openToRead = [](const char*) -> FILE* {
                 errno = EACCES;
                 return nullptr;
             };
         },
         true, false, EACCES},
        {"the disk fails under the read",
         [] {
             WriteBytes("data/values.txt", "L\n1\nL\n2\n");
             // A stream over a folder fails at its first read, as a bad disk would.
             fileSteps.openToRead = [](const char*) { return fopen("data", "rb"); };
         },
         true, false, EISDIR},
        {"a link that leads back to itself", [] { ASSERT_EQ(symlink("values.txt", "data/values.txt"), 0); }, true,
         false, ELOOP},
        {"no folder can be made for a missing file",
         [] {
             std::filesystem::remove("data");
             WriteBytes("data", "not a folder");
         },
         false, true, ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        fileSteps = realSteps;
        c.arrange();
        const std::string before = WhatIsAt("data/values.txt");

        const char* lines[] = {"L", "5", "M", "6"};
        int values[3] = {Untouched, Untouched, Untouched};
        int* targets[3] = {&values[0], &values[1], &values[2]};
        const FileOutcome outcome = ReadLabelledValues("data/values.txt", lines, targets);
        EXPECT_EQ(outcome.window, Window::Open);
        EXPECT_EQ(outcome.unreadable, c.unreadable);
        EXPECT_EQ(outcome.notSaved, c.notSaved);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(values[0], 5);
        EXPECT_EQ(values[1], 6);
        EXPECT_EQ(values[2], Untouched);
        fileSteps = realSteps;
        EXPECT_EQ(WhatIsAt("data/values.txt"), before);  // nothing written over it
    }
}

TEST_F(LabelledValuesTest, FileWithoutReadPermissionGivesTheDefaultsAndStays) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permission bits say";
    WriteBytes("data/values.txt", "L\n1\nL\n2\n");
    std::filesystem::permissions("data/values.txt", std::filesystem::perms::none);
    const char* lines[] = {"L", "5", "M", "6"};
    int values[2] = {Untouched, Untouched};
    int* targets[2] = {&values[0], &values[1]};
    const FileOutcome outcome = ReadLabelledValues("data/values.txt", lines, targets);
    EXPECT_TRUE(outcome.unreadable);
    EXPECT_EQ(outcome.error, EACCES);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    std::filesystem::permissions("data/values.txt", std::filesystem::perms::owner_read);
    EXPECT_EQ(ReadBytes("data/values.txt"), "L\n1\nL\n2\n");
}

// A clock that moves one millisecond each time it is asked, and a pump that
// counts its polls and reports the window gone from `closeAt` on.
int fakeNow = 0;
int polls = 0;
int closeAt = INT_MAX;

TEST_F(LabelledValuesTest, PumpIsPolledAtMostOnceAFrameAndAClosedWindowStopsTheReadWithinOne) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += "L\r\n" + std::to_string(i) + "\r\n";
    WriteBytes("data/big.txt", bytes);
    fileSteps.now = [] { return ++fakeNow; };
    fileSteps.pump = [] {
        ++polls;
        return fakeNow >= closeAt ? -1 : 0;
    };
    int values[3] = {Untouched, Untouched, Untouched};
    int* targets[3] = {&values[0], &values[1], &values[2]};

    fakeNow = 0;
    polls = 0;
    closeAt = INT_MAX;
    EXPECT_EQ(ReadLabelledValues("data/big.txt", {}, targets).missing, 0);
    EXPECT_EQ(values[2], 2);
    EXPECT_GE(polls, 2);                     // the window is looked at during the read
    EXPECT_LE(polls, fakeNow / 16 + 1);      // but not more than once in 16 ms

    for (int& value : values) value = Untouched;
    fakeNow = 0;
    polls = 0;
    closeAt = fakeNow + 500;
    EXPECT_EQ(ReadLabelledValues("data/big.txt", {}, targets).window, Window::Gone);
    EXPECT_GE(fakeNow, closeAt);
    EXPECT_LE(fakeNow, closeAt + 16);  // seen within a frame of its closing
    EXPECT_EQ(values[0], Untouched);   // a read cut short gives nothing
}

// A file of one line, with or without its line end, is still read under a
// poll of the pump: a window closed meanwhile is seen and nothing is taken.
TEST_F(LabelledValuesTest, AOneLineFileIsReadUnderAPollToo) {
    fileSteps.now = [] { return fakeNow; };  // a clock that stands still: only the first poll is due
    fileSteps.pump = [] {
        ++polls;
        return fakeNow >= closeAt ? -1 : 0;
    };
    int values[1] = {Untouched};
    int* targets[1] = {&values[0]};
    for (const char* bytes : {"7", "7\r\n", "12345678901234567890"}) {
        SCOPED_TRACE(bytes);
        WriteBytes("data/one.txt", std::string("L\n") + bytes);
        fakeNow = 100;
        polls = 0;
        closeAt = INT_MAX;
        values[0] = Untouched;
        EXPECT_EQ(ReadLabelledValues("data/one.txt", {}, targets).window, Window::Open);
        EXPECT_EQ(polls, 1);
        EXPECT_NE(values[0], Untouched);

        WriteBytes("data/one.txt", bytes);
        polls = 0;
        closeAt = 0;
        values[0] = Untouched;
        EXPECT_EQ(ReadLabelledValues("data/one.txt", {}, targets).window, Window::Gone);
        EXPECT_EQ(polls, 1);
        EXPECT_EQ(values[0], Untouched);
    }
}

}  // namespace
