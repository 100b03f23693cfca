// The hall's one state record. Everything the system knows lives in `hall`;
// every operation reads and changes its fields directly. Its parts are the
// types of core/records.h.
#pragma once

#include <memory>

#include "analysis/floor.h"
#include "core/records.h"

struct HallState {
    Wallet wallet;
    MachineTable table;
    MachineSession session;
    FileStatus files;
    KeptStatus kept;

    // The hall floor. Built at the first H of a run (the model from floor.txt
    // and the machine files, the state from floor_state.txt) and kept for the
    // rest of it; reset only at program start.
    struct Floor {
        std::shared_ptr<const FloorModel> model;
        // Each type's stop table, made at the first E of a run.
        std::shared_ptr<const std::array<StopTable, MachineTypeCount>> stops;
        FloorState state;            // the whole floor, as floor_state.txt keeps it
        int ready = 0;               // model and state are in place
        int playing = 0;             // the installed machine is the floor's, at state.seat
        int backToFloor = 0;         // the machine just left returns the player to the floor
        int arrival = ArriveOpening; // chosen before the player first sits on a day
        int arrived = 0;             // the player has sat down today: the arrival is fixed
        // The column beside the counters: 0 none, 1 each machine's chance of
        // 5 or 6 (TAB), 2 its worth with the option to stop (E).
        int chances = 0;
        int setAside = 0;            // a floor file that was no save of ours went aside (told on the floor)
        int saveFailed = 0;          // the errno of the last keep of the floor, when it failed (told once on stderr and in play)
        // The player's choices of the day, scored at the closing (this run's
        // alone: they are not kept in the floor's file).
        int choiceCount = 0;
        int scoreShown = 0;          // the closing's score has been shown
        static constexpr int ChoicesMax = 16;
        FloorChoice choices[ChoicesMax] = {};
    } floor;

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
