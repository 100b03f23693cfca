// The hall's one state record. Everything the system knows lives in `hall`;
// every operation reads and changes its fields directly. Its parts are the
// types of core/records.h.
#pragma once

#include "core/records.h"

struct HallState {
    Wallet wallet;
    MachineTable table;
    MachineSession session;
    FileStatus files;
    KeptStatus kept;

    // Modes of this run, never saved; quitRequested is never cleared.
    int quickMode = 0;
    int settingDisplay = 0;
    int quitRequested = 0;
    int mute = 0;  // the notice sound is silent (its waits stay the same)
    int quickSpeed = 0;  // quick mode's games a frame: an index of QuickSpeeds
    PlayerSettings settings;

    // Kit handles. Fonts are made at start-up and live for the whole run;
    // images and sound are replaced at every installation.
    int bigFont = 0;
    int smallFont = 0;
    int lampOnImage = 0;
    int lampOffImage = 0;
    int noticeSound = 0;
};

extern HallState hall;

// Back to the values at program start, the language too (tests start every
// case from here).
void ResetHallState();
