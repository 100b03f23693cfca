#include <filesystem>
#include <system_error>

#include "hall/hall.h"

int main(int argc, char** argv) {
    StartOptions options;
    if (const int status = ReadCommandLine(argc, argv, options); status >= 0) return status;
    std::error_code unknown;  // then the program counts as not installed
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
    if (!ApplyStartOptions(options, program.string())) return 1;
    return WinMain() == 0 ? 0 : 1;
}
