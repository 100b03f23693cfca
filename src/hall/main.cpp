/*
 * Takes a run from its options through the hall to its exit status.
 */
#include "files/files.h"
#include "hall/hall.h"

int main(int argc, char** argv) {
    StartOptions options;
    if (const int status = ReadCommandLine(argc, argv, options); status >= 0) return status;
    if (!ApplyStartOptions(options, RunningProgram())) return 1;
    // Must follow ApplyStartOptions, which locks and sets the folder.
    StartLogFile(CurrentDataFolder());
    if (WinMain() != 0) return 1;
    return ExitStatus();
}
