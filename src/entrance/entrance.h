// The hall's entrance: wallet, rates, modes, the choice of a machine type,
// and the installation of the chosen machine.
#pragma once

// Shows the entrance until the player installs a machine, leaves with ESC
// (quitRequested) or the window is gone.
void RunEntrance();

// Installs a machine of hall.session.machineType.
void InstallMachine();
