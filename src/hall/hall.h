// Start-up and the top-level flow of the hall.
#pragma once

#include <cstdint>
#include <string>

#include "text/text.h"

// What the command line asks for.
struct StartOptions {
    bool dataDirGiven = false;
    std::string dataDir;
    bool seedGiven = false;
    uint32_t seed = 0;
    int scale = 1;
    bool scaleGiven = false;
    std::string language;  // a language's code for this run; "" when not given
    bool mute = false;     // silent for this run
};

// Reads the command line into `options`: -1 to go on, otherwise the exit
// status of a run that ends here (0 after --help or --version; 2 after a
// mistake, told in one line on stderr).
int ReadCommandLine(int argc, const char* const* argv, StartOptions& options);

// Before the kit starts: chooses the data folder (the rule is in --help),
// makes it ready unless it is a build's own data/, reads the settings file,
// chooses the language and loads its catalog, and tells the kit the seed,
// the window size and the sound. `program` is the path of the running
// program, which tells an installed copy from a build run in place. False
// after one line on stderr: the run cannot go on.
bool ApplyStartOptions(const StartOptions& options, const std::string& program);

// The language of a run: --lang, else the remembered choice, else the locale.
std::string StartLanguage(const std::string& given, const std::string& remembered, const std::string& locale);

// Prepares the kit, makes the two fonts, runs the hall and shuts the kit
// down. 0 after a normal run, -1 when the kit cannot start.
int WinMain();

// The program's exit status after a run of WinMain that returned 0: 1 when
// the run ends with the wallet not saved (the player was told on the screen;
// a script hears it too, in one line on stderr), otherwise 0.
int ExitStatus();

// The entrance, then the machines.
void RunHall();

// The installed machine and every one after it, each followed by the
// entrance, until the player leaves the hall or the window is gone.
void PlayMachines();
