// The headless kit's picture of the entrance in a fresh data folder, as a
// PNG, for the browser test to compare the page's canvas with:
//
//   web_entrance_frame DATA_FOLDER MEDIA_FOLDER OUT.png [LOCALE_FOLDER]
//
// DATA_FOLDER is made ready as the page makes its own (the default images
// and sound copied from MEDIA_FOLDER); the entrance is left with ESC. With
// LOCALE_FOLDER (the build's compiled catalogs) the entrance is in English.
#include <cstdio>
#include <string>

#include "core/hall_state.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "text/text.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER MEDIA_FOLDER OUT.png [LOCALE_FOLDER]\n", argv[0]);
        return 2;
    }
    const std::string problem = PrepareDataFolder(argv[1], argv[2]);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    headless::Reset();
    ResetHallState();
    SetDataFolder(argv[1]);
    if (argc == 5) {
        std::string catalogProblem;
        if (!LoadCatalogs(argv[4], catalogProblem)) {
            std::fprintf(stderr, "%s\n", catalogProblem.c_str());
            return 1;
        }
        SetLanguage(Language::English);
    }
    headless::Tap(KEY_INPUT_ESCAPE, 3000);
    // As the hall starts the kit.
    SetMainWindowText("Zelvane");
    if (DxLib_Init() == -1) return 1;
    SetDrawScreen(DX_SCREEN_BACK);
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    RunEntrance();
    const bool saved = headless::SavePng(argv[3]);
    DxLib_End();
    if (!saved) std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return saved ? 0 : 1;
}
