// The floor file: made with its defaults when missing and read back as them;
// a value out of its range, missing, or a mix that does not add up takes its
// default and is named; a sound file is read as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data_folder.h"
#include "files/files.h"

namespace {

struct FloorConfigTest : DataFolderTest {
    static void Write(const std::string& bytes) {
        std::filesystem::create_directories("data");
        std::ofstream("data/floor.txt", std::ios::binary) << bytes;
    }
    static std::string Bytes() {
        std::ifstream in("data/floor.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

bool SameConfig(const FloorConfig& a, const FloorConfig& b) {
    return a.machinesOfType == b.machinesOfType && a.eventDays == b.eventDays && a.collectionDays == b.collectionDays &&
           a.eventMix == b.eventMix && a.collectionMix == b.collectionMix && a.keepPercent == b.keepPercent;
}

TEST_F(FloorConfigTest, AMissingFileIsMadeWithTheDefaultsAndReadBack) {
    std::filesystem::create_directories("data");
    const FloorConfigRead read = ReadFloorConfigFile("data", nullptr);
    EXPECT_TRUE(read.defaulted.empty());
    EXPECT_TRUE(SameConfig(read.config, FloorConfig{}));
    EXPECT_EQ(Bytes(), FloorConfigBytes(FloorConfig{}));
    // Shift-JIS labels and CR LF, 55 values.
    const std::string bytes = Bytes();
    EXPECT_NE(bytes.find("\r\n5\r\n"), std::string::npos);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 110);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 110);
}

TEST_F(FloorConfigTest, AFileIsReadAsWritten) {
    FloorConfig config;
    config.machinesOfType = {1, 50, 3, 0 + 7};
    config.eventDays = 10;
    config.collectionDays = 20;
    config.keepPercent = 100;
    config.eventMix[2] = {0, 0, 0, 0, 0, 100};
    Write(FloorConfigBytes(config));
    const FloorConfigRead read = ReadFloorConfigFile("data", nullptr);
    EXPECT_TRUE(read.defaulted.empty());
    EXPECT_TRUE(SameConfig(read.config, config));
    EXPECT_EQ(FloorMachineCount(read.config), 61);
}

TEST_F(FloorConfigTest, BadValuesTakeTheirDefaultsAndAreNamed) {
    struct Case {
        const char* what;
        void (*spoil)(FloorConfig&);
        const char* named;  // in the label told
    };
    const Case cases[] = {
        {"no machines of a type", [](FloorConfig& c) { c.machinesOfType[1] = 0; }, "女性の台数"},
        {"too many machines", [](FloorConfig& c) { c.machinesOfType[3] = 51; }, "古典の台数"},
        {"a keep chance past 100", [](FloorConfig& c) { c.keepPercent = 101; }, "据え置く"},
        {"more special days than 30", [](FloorConfig& c) { c.eventDays = 20, c.collectionDays = 20; }, "合計"},
        {"a mix of 99", [](FloorConfig& c) { c.collectionMix[0][0] = 69; }, "回収日 中央の割合の合計"},
    };
    for (const Case& c : cases) {
        FloorConfig config;
        c.spoil(config);
        Write(FloorConfigBytes(config));
        const FloorConfigRead read = ReadFloorConfigFile("data", nullptr);
        EXPECT_TRUE(SameConfig(read.config, FloorConfig{})) << c.what;
        ASSERT_EQ(read.defaulted.size(), 1u) << c.what;
        EXPECT_NE(read.defaulted[0].find(c.named), std::string::npos) << c.what << ": " << read.defaulted[0];
    }
    // A file cut after its first values: the rest take the defaults, each named.
    const std::string whole = FloorConfigBytes(FloorConfig{});
    size_t cut = 0;
    for (int line = 0; line < 8; ++line) cut = whole.find('\n', cut) + 1;
    Write(whole.substr(0, cut));
    const FloorConfigRead read = ReadFloorConfigFile("data", nullptr);
    EXPECT_TRUE(SameConfig(read.config, FloorConfig{}));
    EXPECT_EQ(read.defaulted.size(), 55u - 4u);
}

}  // namespace
