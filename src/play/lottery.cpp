// The game lottery: one random number decides a whole game.
#include "core/hall_state.h"
#include "core/outcomes.h"
#include "core/saturate.h"
#include "kit/kit.h"
#include "record/record.h"
#include "play/play.h"
#include "play/play_local.h"

int Payout(Outcome outcome) { return PayoutOn(outcome, hall.session.machineType); }

void AppendHistory(int kind) {
    MachineSession& m = hall.session;
    if (m.historyCount >= HistorySize) return;
    m.history[m.historyCount] = HistoryEntry{kind, m.gamesSinceBonus};
    m.historyCount += 1;
}

void TakeSlumpSample() {
    MachineSession& m = hall.session;
    const int index = m.gamesPlayed / SlumpSampleEvery;
    // The play loop stops at DayGames; the bounds keep a stray count from
    // writing past the samples.
    if (m.gamesPlayed % SlumpSampleEvery == 0 && index >= 0 && index < SlumpSampleCount) {
        m.slumpSamples[index] = m.difference;
    }
}

Outcome DrawOutcome(int r) {
    const int s = hall.session.setting;
    // Weights come unchecked from an editable file; a wide sum cannot overflow.
    long long sum = 0;
    for (int i = 0; i < Miss; ++i) {
        sum += (hall.table.*outcomeTable[i].weights)[s];
        if (r < sum) return static_cast<Outcome>(i);
    }
    return Miss;
}

void PlayOneGame() {
    MachineSession& m = hall.session;
    Wallet& w = hall.wallet;

    m.gamesPlayed += 1;
    m.gamesSinceBonus += 1;
    // Coins start from the wallet's lend rate, which an edited file can put at
    // either limit.
    m.coins = SaturatingSub(m.coins, GameBet);
    m.difference = SaturatingSub(m.difference, GameBet);
    // The notice screens of this game show its sample as it stands after the bet.
    TakeSlumpSample();

    // A machine of the floor takes the draw of its game of the day, as the
    // floor's model plays it; the floor's clock moves on one game with it.
    const int floorDraw = hall.floor.playing ? FloorPlayerDraw() : -1;
    const Outcome outcome = DrawOutcome(floorDraw >= 0 ? floorDraw : GetRand(LotteryRange - 1));

    if (outcome != Miss) {
        const OutcomeRow& row = outcomeTable[outcome];
        const bool bonus = IsBonus(row);
        if (bonus && hall.quickMode == 0) ShowLampNotice(outcome);
        for (int MachineSession::*counter : row.counters) {
            if (counter != nullptr) m.*counter += 1;
        }
        if (bonus) {
            if (hall.quickMode == 0) ShowBonusBanner(outcome);
            // An investment earlier in this frame may have taken the last entry.
            AppendHistory(row.historyKind);
            m.gamesSinceBonus = 0;
        }
        const int payout = Payout(outcome);
        m.difference = SaturatingAdd(m.difference, payout);
        m.coins = SaturatingAdd(m.coins, payout);
        TakeSlumpSample();
    }

    if (m.coins > w.bestCoinsInHand) w.bestCoinsInHand = m.coins;
    if (m.difference > w.bestDifference) w.bestDifference = m.difference;
    if (m.coins > m.maxCoinsInHand) m.maxCoinsInHand = m.coins;
    if (m.difference > m.maxDifference) m.maxDifference = m.difference;
    if (m.difference < m.minDifference) m.minDifference = m.difference;
}
