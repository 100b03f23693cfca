// Shared set-up of the tests: a fresh working folder under /tmp, a clean kit
// and hall state, the kit started as the hall starts it, and whole-file byte
// helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/hall_state.h"
#include "kit/headless.h"
#include "kit/kit.h"

// Every byte of a file; "" when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file's bytes, making its folder first when it is missing.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ignored;  // a file in the folder's place makes the write fail, as it should
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A text op drawn at (x, y) with `text` in `font`.
inline void ExpectText(const headless::DrawOp* op, int x, int y, const std::string& text, int font) {
    ASSERT_NE(op, nullptr) << text;
    EXPECT_EQ(op->kind, headless::DrawOp::Text) << text;
    EXPECT_EQ(op->text, text);
    EXPECT_EQ(op->x, x) << text;
    EXPECT_EQ(op->y, y) << text;
    EXPECT_EQ(op->font, font) << text;
}
inline void ExpectText(const headless::DrawOp& op, int x, int y, const std::string& text, int font) {
    ExpectText(&op, x, y, text, font);
}

// A fresh folder under /tmp to work in; Leave goes back and removes it.
struct TempFolder {
    void Enter() {
        char name[] = "/tmp/zelvane-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        previous = std::filesystem::current_path();
        path = name;
        std::filesystem::current_path(path);
    }
    void Leave() {
        if (path.empty()) return;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
        path.clear();
    }
    std::filesystem::path previous, path;
};

// The kit alone, for the kit's own tests: no hall state, no fonts.
struct KitFixture : ::testing::Test {
    void SetUp() override {
        headless::Reset();
        ASSERT_EQ(DxLib_Init(), 0);
    }
    void TearDown() override { DxLib_End(); }
};

// A clean kit and hall state in a fresh working folder, the kit started with
// the two fonts. An area's fixture turns off what it does without.
struct HallFixture : ::testing::Test {
    void SetUp() override {
        headless::Reset();
        ResetHallState();
        if (ownFolder) {
            ASSERT_NO_FATAL_FAILURE(folder.Enter());
        }
        if (dataFolder) std::filesystem::create_directory("data");
        if (startKit) StartKit();
    }
    void TearDown() override {
        if (startKit) DxLib_End();
        folder.Leave();
    }
    // A case of a table starts again from a clean kit and hall state; the
    // folder and its files stay.
    void Restart() {
        DxLib_End();
        headless::Reset();
        ResetHallState();
        StartKit();
    }
    void StartKit() {
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
        hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    }

    bool startKit = true;     // DxLib_Init and the two fonts
    bool ownFolder = true;    // a fresh working folder of the test's own
    bool dataFolder = false;  // an empty data/ in it
    TempFolder folder;
};
