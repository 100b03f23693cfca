// Which setting is the machine in front of me: the installation's odds as the
// prior, the counts the machine keeps as the evidence.
#include <cmath>
#include <limits>

#include "analysis/analysis.h"

// Turns the session's counters into one separate count per counted outcome, reading them through
// the member pointers in outcomeTable. Outcomes that are not counted keep the default.
MachineCounts CountsOf(const MachineSession& session) {
    MachineCounts counts;
    counts.games = session.gamesPlayed;
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row)) continue;
        if (row.counters[1] != nullptr) {
            counts.wins[row.outcome] = session.*row.counters[1];
            continue;
        }
        // Its first counter is its own, or shared with outcomes that also
        // keep one of their own (a BIG of any kind in bigCount).
        int64_t wins = session.*row.counters[0];
        // Takes away the outcomes that share this counter but also have their own: a shared count
        // of 10 with 4 and 1 counted apart leaves 5.
        for (const OutcomeRow& other : outcomeTable) {
            if (&other != &row && other.counters[0] == row.counters[0] && other.counters[1] != nullptr) {
                wins -= session.*other.counters[1];
            }
        }
        counts.wins[row.outcome] = wins;
    }
    return counts;
}

SettingEstimate EstimateSetting(const MachineTable& table, const SettingOdds& odds, const MachineCounts& counts) {
    const SettingCounts shares = CountSettings(odds);
    std::array<double, SettingCount> prior{};
    // The shares serve as weights and need not add up to 1, because the final chances are divided
    // by their sum.
    for (int s = 0; s < SettingCount; ++s) prior[s] = shares[s];
    return EstimateSettingFrom(table, prior, counts);
}

// Applies Bayes' rule in logarithms. The games are first split into classes that do not overlap:
// outcomes counted apart, the merged remainder of each bonus total, and all other games. Each
// setting is then scored by its share of the draws for the same classes.
SettingEstimate EstimateSettingFrom(const MachineTable& table, const std::array<double, SettingCount>& prior,
                                    const MachineCounts& counts) {
    SettingEstimate estimate;
    int64_t counted = 0;
    bool bad = counts.games < 0;
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row) || counts.unknown[row.outcome]) continue;
        if (counts.wins[row.outcome] < 0) bad = true;
        counted += counts.wins[row.outcome];
    }
    // A total's own class: its bonuses whose counts are not known apart.
    std::array<int64_t, 2> merged{};
    for (int kind = 1; kind <= 2; ++kind) {
        const int64_t total = counts.totals[kind - 1];
        // A negative total means none was given. Bonuses of that kind not counted apart then fall
        // among the other games, and their draws stay in rest below.
        if (total < 0) continue;
        int64_t apart = 0;
        bool allApart = true;
        for (const OutcomeRow& row : outcomeTable) {
            if (row.historyKind != kind) continue;
            if (IsCounted(row) && !counts.unknown[row.outcome]) {
                apart += counts.wins[row.outcome];
            } else {
                allApart = false;
            }
        }
        // With a total of 12 and 9 of them known apart, 3 remain for the merged class.
        merged[kind - 1] = total - apart;
        // Every kind known apart: the total must be their sum.
        if (merged[kind - 1] < 0 || (allApart && merged[kind - 1] != 0)) bad = true;
        // A negative remainder has already marked the counts as bad; it must not lower the sum as
        // well.
        counted += std::max<int64_t>(0, merged[kind - 1]);
    }
    // Games outside every class above: 1000 games with 340 counted leave 660. Below zero, there
    // are more wins than games.
    const int64_t others = counts.games - counted;
    if (bad || others < 0) {
        estimate.result = EstimateResult::BadCounts;
        return estimate;
    }

    // Log of prior x likelihood; the multinomial coefficient is the same for
    // every setting and drops out.
    constexpr double Impossible = -std::numeric_limits<double>::infinity();
    const double logDraws = std::log(static_cast<double>(LotteryRange));
    std::array<double, SettingCount> logChance{};
    double best = Impossible;
    for (int s = 0; s < SettingCount; ++s) {
        double logp = prior[s] > 0 ? std::log(prior[s]) : Impossible;
        const OutcomeCounts draws = CountOutcomes(table, s);
        int64_t rest = LotteryRange;
        auto observe = [&](int64_t wins, int64_t slice) {
            // A class never seen says nothing, even when its slice is 0; without this return a
            // slice of 0 would rule the setting out. An impossible setting stays impossible.
            if (wins == 0 || logp == Impossible) return;
            logp = slice > 0 ? logp + wins * (std::log(static_cast<double>(slice)) - logDraws) : Impossible;
        };
        for (const OutcomeRow& row : outcomeTable) {
            // The classes here must be picked by the same tests as in the counting above, or the
            // counts and the slices would describe different events.
            if (!IsCounted(row) || counts.unknown[row.outcome]) continue;
            observe(counts.wins[row.outcome], draws[row.outcome]);
            rest -= draws[row.outcome];
        }
        for (int kind = 1; kind <= 2; ++kind) {
            if (counts.totals[kind - 1] < 0) continue;
            int64_t slice = 0;
            for (const OutcomeRow& row : outcomeTable) {
                if (row.historyKind == kind && !(IsCounted(row) && !counts.unknown[row.outcome])) slice += draws[row.outcome];
            }
            observe(merged[kind - 1], slice);
            rest -= slice;
        }
        // By now rest holds just the draws outside the classes observed, which matches the games
        // in others.
        observe(others, rest);
        logChance[s] = logp;
        if (logp > best) best = logp;
    }
    if (best == Impossible) {
        estimate.result = EstimateResult::NoSettingCan;
        return estimate;
    }
    double total = 0;
    for (int s = 0; s < SettingCount; ++s) {
        // Over many games the logs are so low that exp would give 0 for every setting. Measured
        // from the best, that one becomes 1 and the total cannot be 0: logs of -5000 and -5001
        // give 1 and 0.368, so chances of about 0.73 and 0.27.
        estimate.chance[s] = logChance[s] == Impossible ? 0.0 : std::exp(logChance[s] - best);
        total += estimate.chance[s];
    }
    for (double& chance : estimate.chance) chance /= total;
    return estimate;
}

HighSettingChances HighChances(const SettingEstimate& estimate) {
    HighSettingChances high;
    if (estimate.result != EstimateResult::Done) return high;
    // Index 3 is setting 4. Chances of 0.3, 0.2 and 0.1 for settings 4 to 6 give 0.6, 0.3 and 0.1.
    for (int s = 3; s < SettingCount; ++s) high.atLeast4 += estimate.chance[s];
    high.atLeast5 = estimate.chance[4] + estimate.chance[5];
    high.setting6 = estimate.chance[5];
    return high;
}

// The mean of the settings' payout rates weighted by their chances: rates of 0.98 and 1.02 at even
// chances give 1.00. An estimate that was not completed gives 0.
double ExpectedPayoutRate(const MachineTable& table, int type, const SettingEstimate& estimate) {
    double rate = 0;
    if (estimate.result != EstimateResult::Done) return rate;
    for (int s = 0; s < SettingCount; ++s) {
        if (estimate.chance[s] > 0) rate += estimate.chance[s] * ToDouble(PayoutRate(SettingFigures(table, s), type));
    }
    return rate;
}
