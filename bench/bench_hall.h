// What the benchmarks that play the hall share: a folder of the run's own to
// play in, and the hall opened as the game opens it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/hall_state.h"
#include "kit/kit.h"
#include "record/record.h"

// A new folder in the working folder (on its disk, so the syncs cost what
// they cost there) with an empty data folder in it; the working folder while
// it lives, removed after.
class BenchFolder {
public:
    explicit BenchFolder(const char* prefix) : name(std::string(prefix) + "-XXXXXX") {
        if (mkdtemp(name.data()) == nullptr) return;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(name);
        std::filesystem::create_directory("data");
        made = true;
    }
    ~BenchFolder() {
        if (!made) return;
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(name);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    bool Made() const { return made; }

private:
    std::string name;
    std::filesystem::path previous;
    bool made = false;
};

// The hall as the game opens it: the kit started, drawing on the back
// screen, both fonts made, and a Center machine's table and the wallet read
// from the data folder. False when the kit does not start.
inline bool OpenBenchHall() {
    ResetHallState();
    if (DxLib_Init() == -1) return false;
    SetDrawScreen(DX_SCREEN_BACK);
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    hall.session.machineType = Center;
    ReadMachineTable();
    ReadWallet();
    return true;
}
