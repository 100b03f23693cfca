// The hall's entrance: wallet, rates, modes, the choice of a machine type,
// and the installation of the chosen machine.
#pragma once

#include <vector>

#include "display/display.h"

// Shows the entrance until the player installs a machine, leaves with ESC
// (quitRequested) or the window is gone.
void RunEntrance();
// The keys the entrance reads, as F1 shows them.
std::vector<KeyHelpLine> EntranceKeyHelp();
// The keys the entrance adds while a machine kept from an earlier run waits.
std::vector<KeyHelpLine> KeptMachineKeyHelp();

// The keys the floor reads, as F1 shows them.
std::vector<KeyHelpLine> FloorKeyHelp();

// Tries every lamp image and the sound that the data folder holds: one that
// cannot be loaded costs a line on stderr and is told at the entrance until
// a machine is installed. Run once, before the first entrance.
void CheckMediaFiles();

// Installs a machine of hall.session.machineType.
void InstallMachine();
