// Stop when it pays: the worth of going on with the option to leave, by the
// best of a family of look-again rules evaluated exactly.
#include <algorithm>
#include <cmath>

#include "analysis/analysis.h"

namespace {

// The largest score weight of an outcome.
constexpr int ScoreScale = 12;

}  // namespace

StopTable MakeStopTable(const MachineTable& table, int type, int64_t step, int64_t mostLeft) {
    StopTable stop;
    stop.type = type;
    stop.step = std::max<int64_t>(1, step);
    std::array<OutcomeCounts, SettingCount> draws{};
    for (int s = 0; s < SettingCount; ++s) {
        draws[s] = CountOutcomes(table, s);
        stop.perGame[s] = ToDouble(CoinsPerGame(SettingFigures(table, s), type)) - GameBet;
    }
    // The classes the machine shows: each counted outcome, the rest as one.
    // Each one's weight: the slope, over the settings that can give every
    // class, of its log odds against the rest on the coins a game.
    std::array<double, OutcomeCount + 1> slope{};
    std::vector<int> settings;
    for (int s = 0; s < SettingCount; ++s) settings.push_back(s);
    double meanGain = 0;
    for (int s : settings) meanGain += stop.perGame[s] / static_cast<double>(settings.size());
    double spread = 0;
    for (int s : settings) spread += (stop.perGame[s] - meanGain) * (stop.perGame[s] - meanGain);
    auto restOf = [&](int s) {
        int64_t rest = LotteryRange;
        for (const OutcomeRow& row : outcomeTable)
            if (IsCounted(row)) rest -= draws[s][row.outcome];
        return rest;
    };
    double largest = 0;
    for (const OutcomeRow& row : outcomeTable) {
        if (!IsCounted(row) || spread <= 0) continue;
        double mean = 0, across = 0;
        bool usable = true;
        std::array<double, SettingCount> logOdds{};
        for (int s : settings) {
            const int64_t rest = restOf(s);
            if (draws[s][row.outcome] <= 0 || rest <= 0) {
                usable = false;
                break;
            }
            logOdds[s] = std::log(static_cast<double>(draws[s][row.outcome]) / static_cast<double>(rest));
            mean += logOdds[s] / static_cast<double>(settings.size());
        }
        if (!usable) continue;
        for (int s : settings) across += (logOdds[s] - mean) * (stop.perGame[s] - meanGain);
        slope[row.outcome] = across / spread;
        largest = std::max(largest, std::fabs(slope[row.outcome]));
    }
    for (const OutcomeRow& row : outcomeTable) {
        if (IsCounted(row) && largest > 0)
            stop.score[row.outcome] = static_cast<int>(std::lround(ScoreScale * slope[row.outcome] / largest));
    }

    // The score of one game at each setting, then its sum over each look.
    std::array<CoinsDistribution, SettingCount> game{};
    for (int s = 0; s < SettingCount; ++s) {
        game[s].low = -ScoreScale;
        game[s].chance.assign(2 * ScoreScale + 1, 0.0);
        for (int i = 0; i <= OutcomeCount; ++i) {
            const int x = i < OutcomeCount ? stop.score[i] : 0;
            game[s].chance[static_cast<size_t>(x + ScoreScale)] += static_cast<double>(draws[s][i]) / LotteryRange;
        }
    }
    for (int64_t k = stop.step; k < std::min<int64_t>(mostLeft, DayGames); k += stop.step) {
        StopTable::Look look;
        look.games = k;
        std::array<CoinsDistribution, SettingCount> sums{};
        int64_t low = INT64_MAX, high = INT64_MIN;
        for (int s = 0; s < SettingCount; ++s) {
            const GamesOf part{game[s], k};
            sums[s] = SumOfGames(std::span(&part, 1));
            low = std::min(low, sums[s].low);
            high = std::max(high, sums[s].low + static_cast<int64_t>(sums[s].chance.size()) - 1);
        }
        look.low = low;
        look.chance.assign(static_cast<size_t>(high - low + 1), {});
        for (int s = 0; s < SettingCount; ++s) {
            for (size_t i = 0; i < sums[s].chance.size(); ++i)
                look.chance[static_cast<size_t>(sums[s].low - low) + i][static_cast<size_t>(s)] = sums[s].chance[i];
        }
        stop.looks.push_back(std::move(look));
    }
    return stop;
}

StopFigures StopWorth(const StopTable& stop, const SettingEstimate& estimate, int64_t gamesPlayed) {
    StopFigures f;
    f.gamesLeft = GamesToClosing(gamesPlayed);
    if (estimate.result != EstimateResult::Done || f.gamesLeft == 0) return f;
    const double left = static_cast<double>(f.gamesLeft);
    std::array<double, SettingCount> gain{};  // chance x coins a game
    double next = 0;
    for (int s = 0; s < SettingCount; ++s) {
        gain[s] = estimate.chance[s] * stop.perGame[s];
        next += gain[s];
        f.knownWorth += estimate.chance[s] * std::max(0.0, left * stop.perGame[s]);
    }
    f.toClosing = left * next;
    f.bestFixed = std::max(0.0, f.toClosing);
    f.worth = f.bestFixed;
    f.lookAfter = f.toClosing > 0 ? f.gamesLeft : 0;
    f.chanceGoOn = f.toClosing > 0 ? 1 : 0;
    for (const StopTable::Look& look : stop.looks) {
        if (look.games >= f.gamesLeft) break;
        // Play on after the look wherever the score's share of the rest is above 0.
        double onward = 0, goOn = 0;
        for (const auto& c : look.chance) {
            double g = 0, p = 0;
            for (int s = 0; s < SettingCount; ++s) {
                g += gain[s] * c[static_cast<size_t>(s)];
                p += estimate.chance[s] * c[static_cast<size_t>(s)];
            }
            if (g > 0) {
                onward += g;
                goOn += p;
            }
        }
        const double worth = static_cast<double>(look.games) * next + (left - static_cast<double>(look.games)) * onward;
        // A look that gains less than a twentieth of a coin is not worth its trouble.
        if (worth > f.worth + 0.05) {
            f.worth = worth;
            f.lookAfter = look.games;
            f.chanceGoOn = goOn;
        }
    }
    return f;
}

StopFigures StopWorth(const MachineTable& table, int type, const SettingEstimate& estimate, int64_t gamesPlayed) {
    return StopWorth(MakeStopTable(table, type), estimate, gamesPlayed);
}
