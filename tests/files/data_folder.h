// Shared by the data file tests: every case runs with the kit up, in a fresh
// working folder of its own, with the real file steps restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/hall_state.h"
#include "files/file_io.h"
#include "kit/headless.h"
#include "kit/kit.h"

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

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset();
        ResetHallState();
        ASSERT_EQ(DxLib_Init(), 0);
        hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
        hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
        realSteps = fileSteps;
        old = std::filesystem::current_path();
        char name[] = "/tmp/zelvane-files-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        fileSteps = realSteps;
        std::filesystem::current_path(old);
        std::filesystem::remove_all(folder);
        DxLib_End();
    }

    static std::string Bytes(const char* path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Put(const char* path, const std::string& bytes) {
        std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        std::ofstream(path, std::ios::binary) << bytes;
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
    std::filesystem::path old, folder;
};
