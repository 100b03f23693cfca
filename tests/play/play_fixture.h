// Shared set-up of the play tests: a started kit with the two fonts in a
// fresh temporary folder, an installed machine with the default odds, and
// readings of the recorded frames.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "core/outcomes.h"
#include "files/file_io.h"
#include "play/play.h"

// Weights of the eight winning outcomes at setting index s, in lottery order.
inline std::vector<int> LotteryWeights(int s) {
    std::vector<int> weights;
    for (const OutcomeRow& row : outcomeTable) weights.push_back(row.defaultWeights[s]);
    return weights;
}

// Running sums of the weights at setting index s, in lottery order.
inline std::vector<int> RunningSums(int s) {
    std::vector<int> sums;
    int sum = 0;
    for (int w : LotteryWeights(s)) sums.push_back(sum += w);
    return sums;
}

// The smallest draw that gives `outcome` at setting 1 with the default odds.
inline int RandFor(Outcome outcome) { return outcome == SingleBig ? 0 : RunningSums(0)[outcome - 1]; }

struct PlayTest : HallFixture {
    PlayTest() { dataFolder = true; }

    // A machine as the entrance leaves it: default odds and wallet, the
    // first thousand yen lent, one day counted.
    void Install(int type, int setting = 0) {
        hall.table = DefaultMachineTable();
        hall.wallet = Wallet{30, 0, 47, 60, 1, 0, 30, 0, 0};
        hall.session = MachineSession{};
        hall.session.machineType = type;
        hall.session.setting = setting;
        hall.session.investment = 1;
        hall.session.coins = hall.wallet.lendRate;
    }

    // Every game a miss: no bonus notice ever waits for a key.
    void EveryGameMisses() { hall.table = MachineTable{}; }

    // A lamp picture and a notice sound of 100 ms, both our own.
    void LoadLampAndSound() {
        ClearDrawScreen();
        DrawBox(0, 0, 20, 20, GetColor(255, 200, 0), 1);
        ASSERT_TRUE(headless::SavePng("lamp.png"));
        hall.lampOnImage = LoadGraph("lamp.png");
        ASSERT_NE(hall.lampOnImage, -1);
        WriteSilentWav("notice.wav", 100);
        hall.noticeSound = LoadSoundMem("notice.wav", 3, -1);
        ASSERT_NE(hall.noticeSound, -1);
        ClearDrawScreen();
    }

    static void WriteSilentWav(const char* path, int ms) {
        const uint32_t rate = 44100, samples = rate * ms / 1000, dataBytes = samples * 2;
        std::string b;
        auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
        auto u16 = [&b](uint16_t v) { for (int i = 0; i < 2; ++i) b += static_cast<char>(v >> (8 * i)); };
        b += "RIFF";
        u32(36 + dataBytes);
        b += "WAVEfmt ";
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        b += "data";
        u32(dataBytes);
        b.append(dataBytes, '\0');
        WriteBytes(path, b);
    }
};

// [SECTION] reading the recorded frames

// What a frame shows, in a word: the large heading at y = 180 where there is
// one, else the kind of screen.
inline std::string Story(const headless::Frame& frame) {
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind != headless::DrawOp::Text) continue;
        if (op.x == 20 && op.y == 20) return "entrance";
        if (op.x == 200 && op.y == 40 && op.text.rfind("投資 ", 0) == 0) return "settle";
        if (op.x == 200 && op.y == 100 && op.text == "資金が底を尽きました") return "game over";
        if (op.x == 200 && op.y == 100 && op.text == "終了します") return "game over setting";
        if (op.x == 200 && op.y == 220 && op.text == "追加投資しますか？") return "prompt";
    }
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind == headless::DrawOp::Box && op.fill == 1 && op.y == 282) return "odds table";
    }
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind == headless::DrawOp::Text && op.y == 180 && op.font == hall.bigFont) return op.text;
    }
    return "status";
}

inline std::vector<std::string> Stories() {
    std::vector<std::string> stories;
    for (const headless::Frame& frame : headless::Frames()) stories.push_back(Story(frame));
    return stories;
}

// The text drawn at (x, y) in a frame, or "" when there is none.
inline std::string TextAt(const headless::Frame& frame, int x, int y) {
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind == headless::DrawOp::Text && op.x == x && op.y == y) return op.text;
    }
    return "";
}

// [SECTION] kills at the file steps, in a child process

// The child process dies at this step of the file work (counting from 1);
// at a write it first writes half, as a kill in the middle of one would.
inline int killAt = 0;
inline int stepsSeen = 0;

inline void DieAt(int fd, const void* data, size_t size) {
    if (++stepsSeen != killAt) return;
    if (data != nullptr) (void)::write(fd, data, size / 2);
    _exit(9);
}

inline void KillAtStep(int step) {
    killAt = step;
    stepsSeen = 0;
    fileSteps.createNew = [](const char* path, mode_t mode) {
        DieAt(-1, nullptr, 0);
        return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    };
    fileSteps.openToAppend = [](const char* path) {
        DieAt(-1, nullptr, 0);
        return open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    };
    fileSteps.write = [](int fd, const void* data, size_t size) -> ssize_t {
        DieAt(fd, data, size);
        return ::write(fd, data, size);
    };
    // Nothing here outlives the test, so the syncs need not reach the disk.
    fileSteps.sync = [](int) {
        DieAt(-1, nullptr, 0);
        return 0;
    };
    fileSteps.rename = [](const char* from, const char* to) {
        DieAt(-1, nullptr, 0);
        return ::rename(from, to);
    };
    fileSteps.syncFolder = [](int) {
        DieAt(-1, nullptr, 0);
        return 0;
    };
}
