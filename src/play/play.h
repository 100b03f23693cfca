// Playing a machine: the lottery, the frame loop with its menus, the bonus
// notice, settlement and game over.
#pragma once

#include "core/hall_state.h"

// One game: bet, draw, outcome, payout, counters, history and records.
void PlayOneGame();
// The outcome that the random number r gives at the installed setting.
Outcome DrawOutcome(int r);

// Plays machines one frame at a time until the program is to end.
void PlayLoop();

// What the player sees and hears when a bonus is drawn (not in quick mode).
void ShowLampNotice(Outcome outcome);
void ShowBonusBanner(Outcome outcome);

// The books of the machine being left, and the end of the wallet.
void SettleMachine();
void GameOver();
