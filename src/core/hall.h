// Start-up and the top-level flow of the hall.
#pragma once

// Prepares the kit, makes the two fonts, runs the hall and shuts the kit
// down. 0 after a normal run, -1 when the kit cannot start.
int WinMain();

// The entrance, then the play loop unless the player chose to leave.
void RunHall();
