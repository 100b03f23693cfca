// What the play code shares among its own files: the outcome table and the
// play code's own state.
#pragma once

#include "core/hall_state.h"

// One row per winning outcome, in the order the lottery tests them.
struct OutcomeRule {
    int (MachineTable::*weights)[6];
    int payout[4];                     // on Center, Ladies, Couple, Classic
    int MachineSession::*counters[2];  // raised by a win; nullptr where none
    int historyKind;                   // 1 BIG, 2 REG, 0 no record
    const char* bannerLabel;           // bonuses only
    const char* bannerTitle;
};

extern const OutcomeRule outcomeRules[Miss];

// Coins the outcome pays on the installed machine type.
int Payout(Outcome outcome);

// Appends a record with the games since the last bonus. A record without a
// free entry is dropped; the full history ends the machine at the top of the
// next frame.
void AppendHistory(int kind);

// State of the game in progress that lives outside the hall record.
struct PlayState {
    int secondSoundMark = 0;  // the notice plays once more after the key
};

extern PlayState play;
