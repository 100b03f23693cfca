// The labelled-value format: how lines become values, how pairs become a
// file, and what a closed window does in the middle of either.
#include <climits>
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
};

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

const ReadCase readCases[] = {
    {"minus right before the first digit", "L\r\n-5\r\nL\r\na-5\r\nL\r\n--5\r\n", {-5, -5, -5}},
    {"minus not right before the first digit", "L\n- 5\nL\n12-3\nL\n5-\n", {5, 123, 5}},
    {"every other byte is skipped", "L\n1,000\nL\n12 ab 34\nL\n+7\n", {1000, 1234, 7}},
    {"a value line without digits is 0", "L\n\nL\nabc\n", {0, 0, Untouched}},
    {"labels are never read", "\n7\n999 other 1\n8\n", {7, 8, Untouched}},
    {"lines beyond the targets are ignored", "L\n1\nL\n2\nL\n3\nL\n4\nL\n5\n", {1, 2, 3}},
    {"an end after a value line adds nothing", "L\n5\n", {5, Untouched, Untouched}},
    {"an end after a label line gives that value 0", "L\n5\nL\n", {5, 0, Untouched}},
    {"text after the last line end is a line", "L\n5\nL\n6", {5, 6, Untouched}},
    {"bare LF and CR LF read alike", "L\r\n5\nL\n6\r\n", {5, 6, Untouched}},
    {"a line of 299 bytes is whole", Repeat('x', 299) + "\n5\n", {5, Untouched, Untouched}},
    {"a line of 300 bytes is cut and shifts the values", Repeat('x', 300) + "\n5\n6\n7\n", {0, 6, 0}},
    {"a CR does not count toward the cut", Repeat('x', 150) + Repeat('\r', 20) + Repeat('x', 149) + "\r\n5\r\n",
     {5, Untouched, Untouched}},
    {"digits across the cut go to two lines", "L\n" + Repeat(' ', 298) + "1234\n", {12, 0, Untouched}},
    {"0xFF ends the file", "L\n12\xFF" "34\nL\n9\n", {12, Untouched, Untouched}},
    {"0x1A ends the file", "L\n12\x1A" "34\nL\n9\n", {12, Untouched, Untouched}},
    {"0xFF in a label ends the file", "L\xFF\n5\n", {Untouched, Untouched, Untouched}},
    {"an empty file", "", {Untouched, Untouched, Untouched}},
    {"only line ends", "\n\n\n\n\n\n", {0, 0, 0}},
    {"the ends of 32 bits", "L\n2147483647\nL\n-2147483648\nL\n000000000000000000000042\n", {INT_MAX, INT_MIN, 42}},
    {"digit runs beyond 32 bits are held at the ends",
     "L\n2147483648\nL\n-99999999999999999999999\nL\n" + Repeat('9', 300) + "\n", {INT_MAX, INT_MIN, INT_MAX}},
};

TEST_F(LabelledValuesTest, ReadsValueLinesByTheDigitRule) {
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.name);
        WriteBytes("data/values.txt", c.bytes);
        int values[3] = {Untouched, Untouched, Untouched};
        int* targets[3] = {&values[0], &values[1], &values[2]};
        EXPECT_FALSE(ReadLabelledValues("data/values.txt", {}, targets));
        EXPECT_EQ(values[0], c.expected[0]);
        EXPECT_EQ(values[1], c.expected[1]);
        EXPECT_EQ(values[2], c.expected[2]);
    }
}

TEST_F(LabelledValuesTest, MissingFileIsCreatedFromItsDefaultLinesAndRead) {
    // The folder is missing too; the last label has no value line.
    const char* lines[] = {"現", "-12", "a", "34", "end"};
    int values[3] = {Untouched, Untouched, Untouched};
    int* targets[3] = {&values[0], &values[1], &values[2]};
    EXPECT_FALSE(ReadLabelledValues("data/new.txt", lines, targets));
    EXPECT_EQ(ReadBytes("data/new.txt"), Hex("8cbb") + "\r\n-12\r\na\r\n34\r\nend\r\n");
    EXPECT_EQ(values[0], -12);
    EXPECT_EQ(values[1], 34);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(DataFolder(), std::vector<std::string>{"new.txt"});
}

TEST_F(LabelledValuesTest, WritesShiftJisLabelsAndValuesWithCrLf) {
    const LabelledValue values[] = {{"現", -1}, {"", INT_MAX}, {"a\xF0\x9F\x98\x80" "b", INT_MIN}, {"～", 0}};
    EXPECT_FALSE(WriteLabelledValues("data/out.txt", values));
    // A character without a Shift-JIS form is written as '?'.
    EXPECT_EQ(ReadBytes("data/out.txt"),
              Hex("8cbb") + "\r\n-1\r\n\r\n2147483647\r\na?b\r\n-2147483648\r\n" + Hex("8160") + "\r\n0\r\n");

    int read[4] = {};
    int* targets[4] = {&read[0], &read[1], &read[2], &read[3]};
    EXPECT_FALSE(ReadLabelledValues("data/out.txt", {}, targets));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read[i], values[i].value) << i;
}

TEST_F(LabelledValuesTest, ClosedWindowIsReportedAfterTheFirstLine) {
    WriteBytes("data/old.txt", "L\n5\nL\n6\n");
    headless::CloseWindowAt(0);
    int values[2] = {Untouched, Untouched};
    int* targets[2] = {&values[0], &values[1]};

    // Reading stops at the poll after the label line, before any value.
    EXPECT_TRUE(ReadLabelledValues("data/old.txt", {}, targets));
    EXPECT_EQ(values[0], Untouched);
    EXPECT_EQ(values[1], Untouched);

    // A missing file is still created whole, then nothing is read.
    const char* lines[] = {"L", "1"};
    EXPECT_TRUE(ReadLabelledValues("data/new.txt", lines, targets));
    EXPECT_EQ(ReadBytes("data/new.txt"), "L\r\n1\r\n");
    EXPECT_EQ(values[0], Untouched);

    // A write is complete before the poll that reports the closed window.
    const LabelledValue pairs[] = {{"L", 7}, {"M", 8}};
    EXPECT_TRUE(WriteLabelledValues("data/old.txt", pairs));
    EXPECT_EQ(ReadBytes("data/old.txt"), "L\r\n7\r\nM\r\n8\r\n");
}

}  // namespace
