// Shared by the data file tests: every case runs with the kit up, in a fresh
// working folder of its own, with the real file steps restored afterwards.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "files/file_io.h"

// Raw bytes from hex digits; blanks between bytes are allowed.
inline std::string Hex(const char* digits) {
    std::string bytes;
    std::string pair;
    for (const char* p = digits; *p; ++p) {
        if (*p == ' ') continue;
        pair += *p;
        if (pair.size() == 2) {
            bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
            pair.clear();
        }
    }
    return bytes;
}

struct DataFolderTest : HallFixture {
    void SetUp() override {
        realSteps = fileSteps;
        HallFixture::SetUp();
    }
    void TearDown() override {
        fileSteps = realSteps;
        HallFixture::TearDown();
    }

    // Names of everything in the data folder, sorted.
    static std::vector<std::string> DataFolder() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("data"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    FileSteps realSteps{};
};

// The lines written to stderr while `work` runs.
template <typename Work>
std::vector<std::string> StderrLines(Work work) {
    testing::internal::CaptureStderr();
    work();
    const std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
