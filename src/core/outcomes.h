// Every fact about the outcomes of a game, one row each, in the order the
// lottery tests them: the weights it reads, where the machine file keeps
// them and their defaults, what each pays on each machine type, the counters
// it raises, its history record, its banner and its odds line. The lottery,
// the data files, the screens, the analysis, the tests and the benchmarks all
// read this table; nothing else lists outcomes or default weights.
#pragma once

#include "core/records.h"
#include "text/text.h"

constexpr int LotteryRange = 65536;  // a game draws 0..65535
constexpr int OutcomeCount = Miss;   // the winning outcomes; Miss is what is left
constexpr int SettingCount = 6;

struct OutcomeRow {
    Outcome outcome;
    int (MachineTable::*weights)[SettingCount];
    int fileBlock;                           // its block of six in the machine file
    const char* fileName;                    // its name in that block's labels
    int defaultWeights[SettingCount];        // index 0 is setting 1
    int payout[MachineTypeCount];            // on Center, Ladies, Couple, Classic
    int MachineSession::*counters[2];        // raised by a win; nullptr where none
    int historyKind;                         // 1 BIG, 2 REG, 0 not a bonus
    const char* bannerLabel;                 // bonuses only; Japanese, translated where drawn
    const char* bannerTitle;
    const char* oddsLabel;                   // its own odds line, or nullptr
    const char* name;                        // plain English, for the companion's tables and options
};

// The machine file keeps replay before corner cherry; the lottery tests them
// the other way round.
constexpr OutcomeRow outcomeTable[OutcomeCount] = {
    {SingleBig, &MachineTable::singleBig, 0, "単独BIG", {163, 165, 171, 176, 186, 196}, {311, 311, 311, 311},
     {&MachineSession::bigCount, &MachineSession::singleBigCount}, 1, TrLater("単独"), "BIG BONUS!!!", TrLater("B単独"),
     "single BIG"},
    {SingleReg, &MachineTable::singleReg, 1, "単独REG", {98, 124, 132, 160, 168, 196}, {103, 103, 103, 116},
     {&MachineSession::regCount, &MachineSession::singleRegCount}, 2, TrLater("単独"), "REGULAR BONUS", TrLater("R単独"),
     "single REG"},
    {CherryBig, &MachineTable::cherryBig, 2, "重複BIG", {45, 47, 49, 52, 54, 56}, {311, 311, 311, 311},
     {&MachineSession::bigCount, &MachineSession::cherryBigCount}, 1, TrLater("角チェ"), "BIG BONUS!!!", TrLater("B重複"),
     "cherry BIG"},
    {CherryReg, &MachineTable::cherryReg, 3, "重複REG", {54, 56, 60, 64, 68, 76}, {103, 103, 103, 116},
     {&MachineSession::regCount, &MachineSession::cherryRegCount}, 2, TrLater("角チェ"), "REGULAR BONUS", TrLater("R重複"),
     "cherry REG"},
    {MiddleCherryBig, &MachineTable::middleCherryBig, 4, "中段チェリーBIG", {20, 20, 20, 20, 20, 20},
     {311, 311, 311, 311}, {&MachineSession::bigCount, nullptr}, 1, TrLater("中チェ"), "BIG BONUS!!!", nullptr,
     "middle-cherry BIG"},
    {Grape, &MachineTable::grape, 5, "ぶどう", {10240, 10402, 10402, 10570, 10570, 10743}, {7, 7, 7, 7},
     {&MachineSession::grapeCount, nullptr}, 0, nullptr, nullptr, TrLater("ぶどう "), "grape"},
    {CornerCherry, &MachineTable::cornerCherry, 7, "角チェ単独", {1720, 1720, 1780, 1840, 1840, 1840}, {2, 2, 4, 2},
     {nullptr, nullptr}, 0, nullptr, nullptr, nullptr, "corner cherry"},
    {Replay, &MachineTable::replay, 6, "リプレイ", {8977, 8977, 8977, 8977, 8977, 8977}, {3, 3, 3, 3},
     {nullptr, nullptr}, 0, nullptr, nullptr, nullptr, "replay"},
};

constexpr int DefaultLampX = 270;
constexpr int DefaultLampY = 360;

constexpr bool IsBonus(const OutcomeRow& row) { return row.historyKind != 0; }

// Coins the outcome pays on machine type `type`; before any type is picked
// (or for a type outside 1..4) the plain payouts of the first column apply.
constexpr int PayoutOn(Outcome outcome, int type) {
    if (outcome == Miss) return 0;
    const int column = (type >= Center && type <= Classic) ? type - Center : 0;
    return outcomeTable[outcome].payout[column];
}

// The machine table as a missing machine file makes it.
constexpr MachineTable DefaultMachineTable() {
    MachineTable table;
    for (const OutcomeRow& row : outcomeTable) {
        for (int s = 0; s < SettingCount; ++s) (table.*row.weights)[s] = row.defaultWeights[s];
    }
    table.lampX = DefaultLampX;
    table.lampY = DefaultLampY;
    return table;
}

constexpr bool RowsInLotteryOrder() {
    for (int i = 0; i < OutcomeCount; ++i) {
        if (outcomeTable[i].outcome != i) return false;
    }
    return true;
}
static_assert(RowsInLotteryOrder(), "the rows follow the order of Outcome");
