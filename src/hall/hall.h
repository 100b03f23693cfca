// Start-up and the top-level flow of the hall.
#pragma once

// Prepares the kit, makes the two fonts, runs the hall and shuts the kit
// down. 0 after a normal run, -1 when the kit cannot start.
int WinMain();

// The entrance, then the machines.
void RunHall();

// The installed machine and every one after it, each followed by the
// entrance, until the player leaves the hall or the window is gone.
void PlayMachines();
