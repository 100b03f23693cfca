#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/hall_state.h"
#include "hall/hall.h"

int main(int argc, char** argv) {
    StartOptions options;
    if (const int status = ReadCommandLine(argc, argv, options); status >= 0) return status;
    std::error_code unknown;  // then the program counts as not installed
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
    if (!ApplyStartOptions(options, program.string())) return 1;
    if (WinMain() != 0) return 1;
    // The player was told on the screen; a script hears it too.
    if (hall.files.walletSaveFailed) {
        std::fprintf(stderr, "zelvane: the program ends with the wallet not saved\n");
        return 1;
    }
    return 0;
}
