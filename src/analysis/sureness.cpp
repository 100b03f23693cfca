// How sure the estimate of "setting 4 or better" can get: sampled futures
// of the machine, their counts drawn block by block.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/mixer.h"

namespace {

// A binomial draw by inversion: the chances of 0, 1, ... wins in turn.
int64_t Binomial(SplitMix& stream, int64_t n, double p) {
    // These two returns also keep log1p(-p) and the division by 1 - p below away from p = 1.
    if (n <= 0 || p <= 0) return 0;
    if (p >= 1) return n;
    // Past a half, the misses are the rarer side.
    if (p > 0.5) return n - Binomial(stream, n, 1 - p);
    const double u = stream.Unit();
    double chance = std::exp(static_cast<double>(n) * std::log1p(-p)), reached = chance;
    const double ratio = p / (1 - p);
    int64_t k = 0;
    // The k < n bound ends the walk when rounding leaves the summed chances just short of u.
    while (reached < u && k < n) {
        // Steps from the chance of k wins to that of k + 1. For n = 2 and p = 0.5 the chances run
        // 0.25, 0.5, 0.25, so u = 0.6 passes 0.25, stops at 0.75 and gives 1.
        chance *= static_cast<double>(n - k) / static_cast<double>(k + 1) * ratio;
        ++k;
        reached += chance;
    }
    return k;
}

constexpr double Sure = 0.9, Unsure = 0.1;

}  // namespace

// Each future draws a true setting from the estimate's chances, then plays to the closing from
// checkpoint to checkpoint. At each one the block's counts update the chances of all settings by
// Bayes' rule, with the estimate as the prior. The shares of futures that end up sure are the
// figures; an estimate that isn't Done returns them untouched.
SurenessFigures Sureness(const MachineTable& table, const SettingEstimate& estimate, int64_t gamesPlayed,
                         std::span<const int64_t> horizons, const SurenessRun& run) {
    SurenessFigures figures;
    const int64_t left = GamesToClosing(gamesPlayed);
    if (estimate.result != EstimateResult::Done) return figures;
    // The checkpoints: every step and every horizon, up to the closing.
    std::vector<int64_t> points;
    for (int64_t t = std::max<int64_t>(1, run.step); t < left; t += std::max<int64_t>(1, run.step)) points.push_back(t);
    for (int64_t h : horizons) {
        // A horizon past the closing becomes the closing, and repeats merge: 1000, 8000 and 9000
        // with 5000 games left give entries for 1000 and 5000.
        const int64_t games = std::min(h, left);
        if (games <= 0) continue;
        points.push_back(games);
        if (std::none_of(figures.at.begin(), figures.at.end(), [games](const SurenessAt& a) { return a.games == games; }))
            figures.at.push_back({games});
    }
    if (left > 0) points.push_back(left);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // Each setting's chance of each counted outcome, and the log chance of
    // each class (the counted outcomes, then the rest).
    std::vector<int> counted;
    for (const OutcomeRow& row : outcomeTable)
        if (IsCounted(row)) counted.push_back(row.outcome);
    const size_t classes = counted.size() + 1;
    std::array<std::vector<double>, SettingCount> chance, logChance;
    for (int s = 0; s < SettingCount; ++s) {
        const OutcomeCounts draws = CountOutcomes(table, s);
        double rest = 1;
        for (int o : counted) {
            const double p = static_cast<double>(draws[o]) / LotteryRange;
            chance[s].push_back(p);
            rest -= p;
        }
        // Rounding could take the remainder slightly below 0, which has no logarithm.
        chance[s].push_back(std::max(0.0, rest));
        for (double p : chance[s]) logChance[s].push_back(p > 0 ? std::log(p) : -INFINITY);
    }
    auto highChance = [](const std::array<double, SettingCount>& logWeight) {
        double top = -INFINITY;
        for (double l : logWeight) top = std::max(top, l);
        double all = 0, high = 0;
        for (int s = 0; s < SettingCount; ++s) {
            // Scaling by the largest weight keeps exp from underflowing for all settings at once
            // after thousands of games; the common factor cancels in the ratio.
            const double w = std::exp(logWeight[s] - top);
            all += w;
            if (s >= HighSettingFrom) high += w;
        }
        return high / all;
    };

    std::array<double, SettingCount> logPrior{};
    for (int s = 0; s < SettingCount; ++s) logPrior[s] = estimate.chance[s] > 0 ? std::log(estimate.chance[s]) : -INFINITY;
    const bool sureNow = [&] {
        const double h = highChance(logPrior);
        return h > Sure || h < Unsure;
    }();

    const int64_t futures = std::max<int64_t>(1, run.futures);
    SplitMix stream{DaySeed(run.seed, 0x5C0E)};
    std::vector<int64_t> firstSure;  // games until sure, each future (left + 1: never)
    std::vector<int64_t> above(figures.at.size(), 0), below(figures.at.size(), 0);
    std::vector<int64_t> block(classes);
    for (int64_t f = 0; f < futures; ++f) {
        // The setting of this future.
        double u = stream.Unit(), reached = 0;
        // Stands when rounding leaves the summed chances at or below u; the loop after the search
        // then steps down past settings the estimate rules out.
        int setting = SettingCount - 1;
        for (int s = 0; s < SettingCount; ++s) {
            reached += estimate.chance[s];
            if (u < reached) {
                setting = s;
                break;
            }
        }
        while (setting > 0 && estimate.chance[setting] <= 0) --setting;
        std::array<double, SettingCount> logWeight = logPrior;
        int64_t played = 0, sureAt = sureNow ? 0 : left + 1;
        for (int64_t point : points) {
            // The counts of this block: each class given the ones before it.
            int64_t games = point - played, rest = games;
            double mass = 1;
            for (size_t c = 0; c + 1 < classes; ++c) {
                // The chance of this class among games not in an earlier one. With chances 0.2,
                // 0.3 and 0.5, the second class is drawn at 0.3 / 0.8 = 0.375 from the games left.
                const double p = mass > 0 ? std::min(1.0, chance[setting][c] / mass) : 0;
                block[c] = Binomial(stream, rest, p);
                rest -= block[c];
                mass -= chance[setting][c];
            }
            block[classes - 1] = rest;
            for (int s = 0; s < SettingCount; ++s) {
                if (logWeight[s] == -INFINITY) continue;
                for (size_t c = 0; c < classes; ++c) {
                    // An empty class must be skipped: 0 times a log chance of minus infinity is
                    // NaN. A class that did occur rules out any setting that cannot produce it.
                    if (block[c] > 0) logWeight[s] += static_cast<double>(block[c]) * logChance[s][c];
                }
            }
            played = point;
            const double h = highChance(logWeight);
            const bool sure = h > Sure || h < Unsure;
            // Only the first sure checkpoint counts, even if a later block brings doubt back, so
            // the answer is no finer than the checkpoints.
            if (sure && sureAt > left) sureAt = point;
            for (size_t i = 0; i < figures.at.size(); ++i) {
                if (figures.at[i].games != point) continue;
                above[i] += h > Sure;
                below[i] += h < Unsure;
            }
        }
        firstSure.push_back(sureAt);
    }
    const double n = static_cast<double>(futures);
    for (size_t i = 0; i < figures.at.size(); ++i) {
        SurenessAt& a = figures.at[i];
        a.above90 = static_cast<double>(above[i]) / n;
        a.below10 = static_cast<double>(below[i]) / n;
        // The standard error of a sampled share: 0.2 over 400 futures gives 0.02.
        a.above90Error = std::sqrt(a.above90 * (1 - a.above90) / n);
        a.below10Error = std::sqrt(a.below10 * (1 - a.below10) / n);
    }
    std::sort(firstSure.begin(), firstSure.end());
    const int64_t reachedBy = std::count_if(firstSure.begin(), firstSure.end(), [left](int64_t t) { return t <= left; });
    figures.sureByClosing = static_cast<double>(reachedBy) / n;
    // The lower middle for an even count: of 1000 futures, the 500th. Futures never sure hold left
    // + 1 and sort last, so a median among them becomes -1.
    const int64_t median = firstSure[static_cast<size_t>((futures - 1) / 2)];
    figures.medianGames = median <= left ? median : -1;
    return figures;
}
