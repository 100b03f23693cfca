// Shared set-up of the display tests: a started kit with the two fonts, the
// default machine tables, a lamp image, and look-ups in the recorded draw
// operations.
#pragma once

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "display/display.h"
#include "files/files.h"
#include "record/record.h"

// Runs `work` inside a fresh temporary folder, then removes it.
template <typename Work>
void InTempFolder(Work work) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(folder.Enter());
    work();
    folder.Leave();
}

// The default machine tables, read as an installation reads them: from a
// data folder without files, which creates them with their defaults.
inline void LoadDefaultTables() {
    InTempFolder([] {
        std::filesystem::create_directory("data");
        hall.session.machineType = Center;
        ASSERT_FALSE(ReadMachineTable());
    });
}

// Drawing needs no files: a folder is made only where a step reads one.
struct DisplayTest : HallFixture {
    DisplayTest() { ownFolder = false; }

    // A lamp image of our own: a picture of the empty back buffer.
    void LoadLamp() {
        InTempFolder([] {
            ClearDrawScreen();
            ASSERT_TRUE(headless::SavePng("lamp.png"));
            hall.lampOffImage = LoadGraph("lamp.png");
            ASSERT_NE(hall.lampOffImage, -1);
        });
        ScreenFlip();  // the picture's clear is no part of the screens under test
    }

    // A machine just installed: 50 coins lent for the first thousand yen.
    void InstallFreshMachine() {
        LoadDefaultTables();
        LoadLamp();
        hall.wallet.funds = 30;
        hall.wallet.lendRate = 50;
        hall.wallet.days = 1;
        hall.session.machineType = Center;
        hall.session.investment = 1;
        hall.session.coins = 50;
    }
};

// The colours the screens must use, as the tests expect them.
inline unsigned ExpectedWhite() { return GetColor(255, 255, 255); }

// Draw operations of one kind, in drawing order.
inline std::vector<headless::DrawOp> OpsOf(const std::vector<headless::DrawOp>& ops, headless::DrawOp::Kind kind) {
    std::vector<headless::DrawOp> found;
    for (const headless::DrawOp& op : ops) {
        if (op.kind == kind) found.push_back(op);
    }
    return found;
}

// The text drawn at (x, y) since the last flip, or nullptr.
inline const headless::DrawOp* TextAt(int x, int y) {
    for (const headless::DrawOp& op : headless::PendingOps()) {
        if (op.kind == headless::DrawOp::Text && op.x == x && op.y == y) return &op;
    }
    return nullptr;
}

inline std::string TextAtOrNone(int x, int y) {
    const headless::DrawOp* op = TextAt(x, y);
    return op ? op->text : "(none)";
}

// The operations drawn after the status screen's last one, the dark lamp.
inline std::vector<headless::DrawOp> OpsAfterLamp() {
    const std::vector<headless::DrawOp>& ops = headless::PendingOps();
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].kind == headless::DrawOp::Graph) return {ops.begin() + i + 1, ops.end()};
    }
    return {};
}
