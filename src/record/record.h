// The hall's record and the player's files: the game's reads of the data
// files put what they read into `hall` (its wallet, machine table and file
// status), and its saves write what `hall` holds. The reading and writing
// itself is the files layer's (files/files.h), with explicit inputs and
// results; this layer alone puts them into the record. Each operation that
// returns a bool reports a closed window with true: the caller returns at once.
#pragma once

#include "core/book.h"
#include "core/records.h"
#include "core/setting_odds.h"

// The wallet file "data/money.txt". A wallet that cannot be read is left
// alone for the whole run; after a failed save the values in memory stand
// until a save succeeds (hall.files). The first read of a run first tidies
// what a run killed half way left in the data folder.
bool ReadWallet();
bool WriteWallet();

// The end of a machine, saved as one (SaveMachineEndFiles): the wallet as it
// now stands and the machine's row in the book. A wallet that is not to be
// saved over (unreadable, or its backup cannot be made) leaves the book's row
// alone to be written. A book that cannot be written sets
// hall.files.bookNotWritten (the game goes on).
//
// The end is durable once the journal is written, or, without it, once the
// wallet holds the end; otherwise nothing of it is saved: `hall.wallet` goes
// back to `before` (the wallet before the end), the kept file stays, and
// hall.kept.notSettled says the machine is offered again.
bool SaveMachineEnd(const BookRow& row, const Wallet& before);

// The kept machine (files/files.h): the machine being played, kept in the
// data folder so that a run killed in the middle goes on where it stopped.
// KeepMachine writes it now, while a machine is in play (hall.kept.playing:
// from its installation to its settlement); a keep that fails is told once on stderr
// (hall.kept.saveFailed) and every later keep tries again.
void KeepMachine();
// Gives the machine just installed its identity (hall.kept.identity): the
// time now and a word of the generator's state, kept with it and written in
// its row of the book.
void NameMachine();
// Keeps it when the history gained a record since the last keep, or when a
// second has passed on the kit's clock.
// `everyRecord`: also at every new record of the history (else once a second).
void KeepMachineWhenDue(bool everyRecord = true);
// At the entrance: whether a kept machine waits (hall.kept). A file that is
// no save of ours is moved aside as .bak, with a line on stderr and one at
// the entrance; play goes on without it.
void ReadKeptMachine();
// Puts the waiting machine into `hall`: its figures, table and odds, its
// rates and day over the wallet as it stands (the funds stay the wallet
// file's), the modes, the random generator's state and its identity.
// False when it can no longer be taken (told and moved aside as above).
bool TakeKeptMachine();

// The machine table and setting odds files of `hall.session.machineType`.
// A type outside 1..4 has no files: the table keeps what it holds, and the
// odds are all 0.
bool ReadMachineTable();
bool ReadSettingOdds(SettingOdds& odds);

// The player switches the sound off (1) or on (0): the kit is told, and the
// choice is remembered in the settings file.
void ChooseMute(int mute);

// [SECTION] the hall floor

// The hall floor of hall.floor: at the first call of a run, the model is
// built from floor.txt and the machine files, and the state is read from
// floor_state.txt (a floor that is missing begins its first day; one that is
// no save of ours gets a line on stderr, is moved aside as .bak and a new
// floor begins, told on the floor). Later calls do nothing. True when the
// window is gone.
bool OpenFloor();
// Writes hall.floor.state now through the safe replace; a keep that fails is
// told once on stderr and every later keep tries again. KeepMachine keeps the
// floor too while a machine of the floor is played.
void KeepFloor();
// The player's draw for the next game at the floor's machine: one game of
// the day's clock for every patron and the player.
int FloorPlayerDraw();

// Quick mode's speed (an index of QuickSpeeds), remembered in the settings
// file; its name for the screens (Japanese, translated where drawn).
void ChooseQuickSpeed(int speed);
// A failed write's errno in a few words for the screen (Japanese, translated where drawn).
const char* ReasonOf(int error);
const char* QuickSpeedName(int speed);
