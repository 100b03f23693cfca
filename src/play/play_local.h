// What the play code shares among its own files.
#pragma once

#include "core/hall_state.h"

// Coins the outcome pays on the installed machine type.
int Payout(Outcome outcome);

// Appends a record with the games since the last bonus. A record without a
// free entry is dropped; the full history ends the machine at the top of the
// next frame.
void AppendHistory(int kind);
