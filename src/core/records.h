// The records the hall keeps, as types: the wallet, the machine table, the
// machine being played, how the files have fared and the player's settings,
// with the hall's rules for every machine. The one instance of them all is
// `hall` (core/hall_state.h); the files layer and the analysis use the types
// alone. All numbers are signed 32-bit: money in thousands of yen, coins one
// by one, odds weights in counts out of 65536, a setting as index 0..5 (shown
// as 1..6).
#pragma once

#include <cstdint>

#include "core/machine_types.h"

// The result of one game, in the order the lottery tests them.
enum Outcome { SingleBig, SingleReg, CherryBig, CherryReg, MiddleCherryBig, Grape, CornerCherry, Replay, Miss };

// The hall's rules for every machine.
constexpr int GameBet = 3;              // coins one game takes
constexpr int DayGames = 8000;          // the hall closes a machine after this many games
constexpr int SlumpSampleEvery = 50;    // games between two points of the slump graph
constexpr int HistorySize = 200;        // history records a machine holds; a full history ends it
constexpr int SlumpSampleCount = DayGames / SlumpSampleEvery + 1;  // game 0 and every sample up to the closing

// A new player's funds, in thousands of yen: the record's at program start,
// and the fresh start after a game over.
constexpr int StartingFunds = 30;

// The player's persisted values, in the order the wallet file holds them.
// Read from the wallet file at every entrance; written back after a rate
// entry, at settlement and at game over. At program start, before the first
// read, only the funds are set.
struct Wallet {
    int funds = StartingFunds;
    int gameOverCount = 0;
    int lendRate = 0;
    int exchangeRate = 0;
    int days = 0;
    int bestDays = 0;
    int bestFunds = 0;
    int bestCoinsInHand = 0;
    int bestDifference = 0;
};

// A new player's wallet: what a missing wallet file is made with and what a
// value the file lacks takes; the companion's defaults without a wallet.
constexpr Wallet DefaultWallet() {
    Wallet wallet;
    wallet.funds = StartingFunds;
    wallet.lendRate = 47;      // coins per 1000 yen
    wallet.exchangeRate = 60;  // coins taken back per 1000 yen
    wallet.bestFunds = StartingFunds;
    return wallet;
}

// The rates the entrance accepts, in coins per 1000 yen; the companion
// refuses the same.
constexpr int RateMin = 3;
constexpr int LendRateMax = 1000;
constexpr int ExchangeRateMax = 3000;

// Odds of the installed machine type, indexed by setting index (0 is setting 1).
// Overwritten field by field at each installation; a value missing from the
// file keeps what the previous machine left.
struct MachineTable {
    int singleBig[6] = {};
    int singleReg[6] = {};
    int cherryBig[6] = {};
    int cherryReg[6] = {};
    int middleCherryBig[6] = {};
    int grape[6] = {};
    int cornerCherry[6] = {};
    int replay[6] = {};
    int lampX = 0;
    int lampY = 0;
};

struct HistoryEntry {
    int kind = 0;   // 1 BIG, 2 REG, 3 investment
    int games = 0;  // gamesSinceBonus when the record was made
};

// The machine being played. The entrance clears the figures (counters,
// difference, extremes, samples; investment back to 1); the installation that
// follows sets the setting and coins and empties the history. Until then the
// previous machine's type, setting, coins and history stay.
struct MachineSession {
    int machineType = 0;
    int setting = 0;
    int coins = 0;
    int difference = 0;  // net coins: paid out less bet
    int investment = 0;  // thousands of yen put in, the first included
    int gamesPlayed = 0;
    int gamesSinceBonus = 0;
    int bigCount = 0;
    int regCount = 0;
    int singleBigCount = 0;
    int cherryBigCount = 0;
    int singleRegCount = 0;
    int cherryRegCount = 0;
    int grapeCount = 0;
    int maxCoinsInHand = 0;
    int maxDifference = 0;
    int minDifference = 0;
    int exchanged = 0;  // thousands of yen the settlement gave for the coins
    int slumpSamples[SlumpSampleCount] = {};
    HistoryEntry history[HistorySize] = {};
    int historyCount = 0;
};

// The machine being played as the data folder keeps it (files/files.h), so
// that a run killed in the middle goes on exactly where it stopped: its
// figures, its table and odds, the wallet as play has changed it (the day
// counted, the records raised), the modes, and the random generator's state
// as the kit gives it (GetRandState).
constexpr int KeptRandWords = 624;
// One installation of a machine, told from every other: when it was
// installed (YYYYMMDDhhmmss, local time) and a word of the generator's state
// at that moment. All 0 for a machine kept before identities were kept.
struct MachineIdentity {
    long long installedAt = 0;
    uint32_t generator = 0;
};
struct KeptMachine {
    MachineSession session;
    MachineTable table;
    Wallet wallet;
    int quickMode = 0;
    int settingDisplay = 0;
    uint32_t randWords[KeptRandWords] = {};
    int randNext = 0;
    MachineIdentity identity;
    int floorMachine = 0;  // the hall floor's machine number it is, 0 for a machine of 1 to 4
    int floorGames = 0;    // that machine's games of the day on its data counter at this keep
};

// What the hall knows of the kept machine. The entrance reads the file and
// fills the summary; play notes when it last kept the machine. Cleared only
// at program start.
struct KeptStatus {
    bool waiting = false;  // a kept machine waits at the entrance: C or R
    bool playing = false;  // a machine is installed and not yet settled: it is kept
    int machineType = 0;   // its summary for the entrance's line
    int gamesPlayed = 0;
    int coins = 0;
    int investment = 0;
    bool setAside = false;    // a kept file that was no save of ours went aside as .bak
    bool saveFailed = false;  // the last keep failed (told once on stderr until one works)
    int saveError = 0;        // its errno
    bool notRemoved = false;  // a settled machine's file could not be removed: never offered in this run
    int keptAtMs = 0;         // the kit's clock at the last keep
    int keptHistoryCount = 0;  // the history's records at the last keep
    MachineIdentity identity;  // of the machine in play, for its keeps and its row in the book
    bool notSettled = false;   // the last settlement could not be saved: the machine stays kept
    bool booked = false;       // a kept file whose machine the book already holds was set aside
};

// How the data files have fared in this run, for the entrance to tell the
// player. Set by the record's reads and saves (record/record.h); cleared only at
// program start.
struct FileStatus {
    bool temporariesSwept = false;    // a crashed run's temporary files are gone
    bool walletUnreadable = false;    // the wallet is there but unreadable: left alone for the run
    bool walletSaveFailed = false;    // memory is ahead of the file until a save succeeds
    int walletValuesMissing = 0;      // values the last read of the wallet lacked
    uint32_t walletMissingMask = 0;   // which of them: bit n for value n in file order
    uint32_t walletRatesRefused = 0;  // rates the last read found out of range (bits as above): defaults stand
    bool walletBackupDue = false;     // keep the lacking file as a .bak before saving over it
    bool walletBackupMade = false;    // only once a run
    bool tableRead = false;           // a machine table is in memory: missing values keep its values
    int machineType = 0;              // whose files the last installation read
    bool machineFileUnreadable = false;
    int machineValuesMissing = 0;     // values its two files lacked
    int mediaNotLoaded = 0;           // of the last installation: 1 lamp-on image, 2 lamp-off, 4 sound
    int mediaUnreadable = 0;          // found at start, until the first installation: 1 << MediaIndex
    bool lampMoved = false;           // the machine file put the lamp off the picture: brought inside

    bool bookNotWritten = false;      // the last row for the balance book could not be written
    int bookError = 0;                // errno of that write
    bool journalSetAside = false;     // a killed run's save failed its checks: moved aside, not applied
    bool journalKept = false;         // the last machine's save waits for the book or the wallet
};

// The player's choices that outlast a run, as the settings file keeps them.
// Read at start-up; changed and saved when the player makes a choice. A
// choice never made is "" or 0.
struct PlayerSettings {
    char language[16] = {};  // a language's code, "ja", "en", ... (the record stays plain bytes)
    int scale = 0;         // the window's size, a multiple of 640 x 480
    int fullScreen = 0;
    int mute = 0;
    int quickSpeed = 0;  // 1 + the index of quick mode's speed; 0 never chosen (the first speed)
};

// Quick mode's speeds: games a frame, 0 for as many as a frame's time allows.
constexpr int QuickSpeeds[] = {1, 10, 100, 0};
constexpr int QuickSpeedCount = sizeof QuickSpeeds / sizeof QuickSpeeds[0];

