// The game lottery: one random number decides a whole game.
#include "core/hall_state.h"
#include "kit/kit.h"
#include "play/play.h"
#include "play/play_local.h"

PlayState play;

// The first five rows are the bonuses.
const OutcomeRule outcomeRules[Miss] = {
    {&MachineTable::singleBig, {311, 311, 311, 311}, {&MachineSession::bigCount, &MachineSession::singleBigCount}, 1,
     "単独", "BIG BONUS!!!"},
    {&MachineTable::singleReg, {103, 103, 103, 116}, {&MachineSession::regCount, &MachineSession::singleRegCount}, 2,
     "単独", "REGULAR BONUS"},
    {&MachineTable::cherryBig, {311, 311, 311, 311}, {&MachineSession::bigCount, &MachineSession::cherryBigCount}, 1,
     "角チェ", "BIG BONUS!!!"},
    {&MachineTable::cherryReg, {103, 103, 103, 116}, {&MachineSession::regCount, &MachineSession::cherryRegCount}, 2,
     "角チェ", "REGULAR BONUS"},
    {&MachineTable::middleCherryBig, {311, 311, 311, 311}, {&MachineSession::bigCount, nullptr}, 1, "中チェ",
     "BIG BONUS!!!"},
    {&MachineTable::grape, {7, 7, 7, 7}, {&MachineSession::grapeCount, nullptr}, 0, nullptr, nullptr},
    {&MachineTable::cornerCherry, {2, 2, 4, 2}, {nullptr, nullptr}, 0, nullptr, nullptr},
    {&MachineTable::replay, {3, 3, 3, 3}, {nullptr, nullptr}, 0, nullptr, nullptr},
};

int Payout(Outcome outcome) {
    if (outcome == Miss) return 0;
    const int type = hall.session.machineType;
    // Before any type is picked the plain payouts apply.
    const int column = (type >= Center && type <= Classic) ? type - Center : 0;
    return outcomeRules[outcome].payout[column];
}

void AppendHistory(int kind) {
    MachineSession& m = hall.session;
    if (m.historyCount >= HistorySize) return;
    m.history[m.historyCount] = HistoryEntry{kind, m.gamesSinceBonus};
    m.historyCount += 1;
}

Outcome DrawOutcome(int r) {
    const int s = hall.session.setting;
    // Weights come unchecked from an editable file; a wide sum cannot overflow.
    long long sum = 0;
    for (int i = 0; i < Miss; ++i) {
        sum += (hall.table.*outcomeRules[i].weights)[s];
        if (r < sum) return static_cast<Outcome>(i);
    }
    return Miss;
}

void PlayOneGame() {
    MachineSession& m = hall.session;
    Wallet& w = hall.wallet;

    m.gamesPlayed += 1;
    m.gamesSinceBonus += 1;
    m.coins -= 3;
    m.difference -= 3;
    play.secondSoundMark = 0;

    const Outcome outcome = DrawOutcome(GetRand(65535));

    if (outcome != Miss) {
        const OutcomeRule& rule = outcomeRules[outcome];
        const bool bonus = rule.historyKind != 0;
        if (bonus && hall.quickMode == 0) ShowLampNotice(outcome);
        for (int MachineSession::*counter : rule.counters) {
            if (counter != nullptr) m.*counter += 1;
        }
        if (bonus) {
            if (hall.quickMode == 0) ShowBonusBanner(outcome);
            // An investment earlier in this frame may have taken the last entry.
            AppendHistory(rule.historyKind);
            m.gamesSinceBonus = 0;
        }
        const int payout = Payout(outcome);
        m.difference += payout;
        m.coins += payout;
    }

    if (m.coins > w.bestCoinsInHand) w.bestCoinsInHand = m.coins;
    if (m.difference > w.bestDifference) w.bestDifference = m.difference;
    if (m.coins > m.maxCoinsInHand) m.maxCoinsInHand = m.coins;
    if (m.difference > m.maxDifference) m.maxDifference = m.difference;
    if (m.difference < m.minDifference) m.minDifference = m.difference;
}
