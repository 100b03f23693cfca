// Which setting is the machine in front of me: the installation's odds as the
// prior, the counts the machine keeps as the evidence.
#include <cmath>
#include <limits>

#include "analysis/analysis.h"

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
    for (int s = 0; s < SettingCount; ++s) prior[s] = shares[s];
    return EstimateSettingFrom(table, prior, counts);
}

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
            if (wins == 0 || logp == Impossible) return;
            logp = slice > 0 ? logp + wins * (std::log(static_cast<double>(slice)) - logDraws) : Impossible;
        };
        for (const OutcomeRow& row : outcomeTable) {
            if (!IsCounted(row) || counts.unknown[row.outcome]) continue;
            observe(counts.wins[row.outcome], draws[row.outcome]);
            rest -= draws[row.outcome];
        }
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
        estimate.chance[s] = logChance[s] == Impossible ? 0.0 : std::exp(logChance[s] - best);
        total += estimate.chance[s];
    }
    for (double& chance : estimate.chance) chance /= total;
    return estimate;
}
