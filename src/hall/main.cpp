#include <cstdio>

#include "core/hall_state.h"
#include "files/files.h"
#include "hall/hall.h"

int main(int argc, char** argv) {
    StartOptions options;
    if (const int status = ReadCommandLine(argc, argv, options); status >= 0) return status;
    if (!ApplyStartOptions(options, RunningProgram())) return 1;
    if (WinMain() != 0) return 1;
    // The player was told on the screen; a script hears it too.
    if (hall.files.walletSaveFailed) {
        std::fprintf(stderr, "zelvane: the program ends with the wallet not saved\n");
        return 1;
    }
    return 0;
}
