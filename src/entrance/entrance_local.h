// What the entrance and the floor share among their own files.
#pragma once

#include <vector>

#include "display/display.h"

// The previous machine's figures go; its coins, setting, table and history
// stay until the next installation replaces them.
void ClearMachineFigures();
// The images and sound of hall.session.machineType, in place of the last ones.
void LoadMachineMedia();

// How the floor was left: a machine of it installed, back to the entrance
// (ESC), or the window gone.
enum class FloorExit { Seated, Entrance, WindowGone };
// The hall floor (hall.floor) until the player sits down, goes back to the
// entrance or the window is gone.
FloorExit RunFloor();
