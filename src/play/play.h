// Playing a machine: the lottery, the frame loop with its menus, the bonus
// notice, settlement and game over.
#pragma once

#include <vector>

#include "core/hall_state.h"
#include "display/display.h"

// One game: bet, draw, outcome, payout, counters, history and records.
void PlayOneGame();
// The outcome that the random number r gives at the installed setting.
Outcome DrawOutcome(int r);

// Keeps the net coins of a multiple of SlumpSampleEvery games for the slump graph.
void TakeSlumpSample();

// Why a machine ended. StillPlaying is never returned by PlayLoop.
enum class MachineEnd { StillPlaying, Abandoned, Closed, HistoryFull, Quit, GameOver, WindowGone };

// Abandoned, Closed and HistoryFull lead to the next machine; the others end
// the program.
constexpr bool LeadsToNextMachine(MachineEnd end) {
    return end == MachineEnd::Abandoned || end == MachineEnd::Closed || end == MachineEnd::HistoryFull;
}

struct PlayResult {
    MachineEnd end;
    // Where the next machine's first frame goes on: the frame a machine ends
    // in is finished by the next machine, so its first game comes before its
    // first status screen.
    int nextStep;
};

// Plays the installed machine one frame at a time, from step `firstStep` of
// the first frame (0 for a whole frame), until it ends; a machine that is left
// has been revealed and settled.
PlayResult PlayLoop(int firstStep = 0);

// R in play: the setting is revealed, then the machine is settled. The
// entrance ends a kept machine this way.
MachineEnd AbandonMachine();

// The keys each screen of play reads, as F1 shows them.
enum class PlayScreen { Playing, PauseMenu, InvestmentPrompt };
std::vector<KeyHelpLine> PlayKeyHelp(PlayScreen screen);

// What the player sees and hears when a bonus is drawn (not in quick mode).
void ShowLampNotice(Outcome outcome);
void ShowBonusBanner(Outcome outcome);

// The books of the machine being left, and the end of the wallet. Each
// saves the wallet and the machine's row in the balance book together, `end`
// naming how the machine ended (a settlement that leaves nothing ends in a
// game over, and is booked as one).
void SettleMachine(MachineEnd end = MachineEnd::Abandoned);
void GameOver();
