// Play on or leave: the exact distribution of net coins over many games (a
// sum of independent games: the power of one game's characteristic function,
// turned back by fast Fourier transform, the far tails dropped), and the
// money of those games from simulated days.
//
// [SECTION] the transform
// [SECTION] distributions
// [SECTION] play on or leave
#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

#include "analysis/analysis.h"

namespace {

// [SECTION] the transform

using Complex = std::complex<double>;

// In place, size a power of two; `inverse` without the division by the size.
void Transform(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = 2 * std::numbers::pi / static_cast<double>(length) * (inverse ? 1 : -1);
        const size_t half = length / 2;
        // The twiddles of this length once, each from the angle itself: no
        // error piles up along a row of multiplications.
        std::vector<Complex> twiddle(half);
        for (size_t k = 0; k < half; ++k) twiddle[k] = std::polar(1.0, angle * static_cast<double>(k));
        for (size_t i = 0; i < n; i += length) {
            for (size_t k = 0; k < half; ++k) {
                const Complex u = a[i + k], v = a[i + k + half] * twiddle[k];
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
        }
    }
}

// [SECTION] distributions

// Chance below this at either end goes, each time a distribution is made.
constexpr double Tail = 1e-15;

void Trim(CoinsDistribution& d) {
    for (double& c : d.chance) c = std::max(c, 0.0);  // the transform's rounding, below 0
    size_t first = 0, last = d.chance.size();
    double low = 0, high = 0;
    while (first + 1 < last && low + d.chance[first] < Tail) low += d.chance[first++];
    while (last - 1 > first && high + d.chance[last - 1] < Tail) high += d.chance[--last];
    d.chance.erase(d.chance.begin() + static_cast<std::ptrdiff_t>(last), d.chance.end());
    d.chance.erase(d.chance.begin(), d.chance.begin() + static_cast<std::ptrdiff_t>(first));
    d.low += static_cast<int64_t>(first);
    d.dropped += low + high;
}

}  // namespace

CoinsDistribution NetCoinsOfGame(const MachineTable& table, int type, int setting) {
    const OutcomeCounts draws = CountOutcomes(table, setting);
    int lowest = 0, highest = 0;
    for (int i = 0; i <= OutcomeCount; ++i) {
        const int net = PayoutOn(static_cast<Outcome>(i), type) - GameBet;
        lowest = std::min(lowest, net);
        highest = std::max(highest, net);
    }
    CoinsDistribution game;
    game.low = lowest;
    game.chance.assign(static_cast<size_t>(highest - lowest + 1), 0.0);
    for (int i = 0; i <= OutcomeCount; ++i) {
        const int net = PayoutOn(static_cast<Outcome>(i), type) - GameBet;
        game.chance[static_cast<size_t>(net - lowest)] += static_cast<double>(draws[i]) / LotteryRange;
    }
    return game;
}

namespace {

// The mean and variance of one game.
struct Moments {
    double mean = 0, variance = 0;
};
Moments MomentsOf(const CoinsDistribution& d) {
    Moments m;
    m.mean = MeanOf(d);
    for (size_t i = 0; i < d.chance.size(); ++i) {
        const double x = static_cast<double>(d.low + static_cast<int64_t>(i)) - m.mean;
        m.variance += d.chance[i] * x * x;
    }
    return m;
}

}  // namespace

CoinsDistribution MixedSums(std::span<const WeightedSum> sums) {
    // The window the sums lie in: around each one's mean twelve standard
    // deviations and twice the widest game to either side. What lies beyond
    // (far below 1e-15) would fold back in, modulo the window's size.
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const WeightedSum& sum : sums) {
        if (sum.weight <= 0) continue;
        double mean = 0, variance = 0;
        int64_t widest = 1;
        for (const GamesOf& part : sum.parts) {
            if (part.games <= 0) continue;
            const Moments m = MomentsOf(part.game);
            mean += static_cast<double>(part.games) * m.mean;
            variance += static_cast<double>(part.games) * m.variance;
            widest = std::max<int64_t>(widest, static_cast<int64_t>(part.game.chance.size()));
        }
        const int64_t half = static_cast<int64_t>(std::ceil(12 * std::sqrt(variance))) + 2 * widest;
        low = std::min<int64_t>(low, std::llround(mean) - half);
        high = std::max<int64_t>(high, std::llround(mean) + half);
    }
    CoinsDistribution result;  // nothing at all: 0 for sure
    if (low > high) return result;
    const int64_t size = static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(high - low + 1)));
    const int64_t centre = low + (high - low) / 2;

    // The characteristic function at the window's frequencies: each kind of
    // game's raised to its number of games (as a sum of logarithms), their
    // product moved to the centre, the sums weighted. The few values a game
    // can take each walk round the circle of roots one step per frequency.
    std::vector<Complex> root(static_cast<size_t>(size));
    for (int64_t m = 0; m < size; ++m)
        root[static_cast<size_t>(m)] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(size));
    std::vector<int64_t> values = {centre};
    struct Term {
        size_t value;
        double chance;
    };
    struct Part {
        std::vector<Term> terms;
        double games;
    };
    std::vector<std::vector<Part>> cases(sums.size());
    for (size_t c = 0; c < sums.size(); ++c) {
        if (sums[c].weight <= 0) continue;
        for (const GamesOf& part : sums[c].parts) {
            if (part.games <= 0) continue;
            Part terms{{}, static_cast<double>(part.games)};
            for (size_t i = 0; i < part.game.chance.size(); ++i) {
                if (part.game.chance[i] == 0) continue;
                const int64_t x = part.game.low + static_cast<int64_t>(i);
                const size_t at = static_cast<size_t>(std::find(values.begin(), values.end(), x) - values.begin());
                if (at == values.size()) values.push_back(x);
                terms.terms.push_back({at, part.game.chance[i]});
            }
            cases[c].push_back(std::move(terms));
        }
    }
    std::vector<int64_t> step(values.size()), at(values.size(), 0);
    for (size_t v = 0; v < values.size(); ++v) step[v] = (values[v] % size + size) % size;
    std::vector<Complex> rootOfValue(values.size());
    std::vector<Complex> phi(static_cast<size_t>(size));
    for (int64_t k = 0; k < size; ++k) {
        for (size_t v = 0; v < values.size(); ++v) {
            rootOfValue[v] = root[static_cast<size_t>(at[v])];
            at[v] += step[v];
            if (at[v] >= size) at[v] -= size;
        }
        Complex mixed = 0;
        for (size_t c = 0; c < sums.size(); ++c) {
            if (sums[c].weight <= 0) continue;
            Complex logSum = 0;
            bool zero = false;
            for (const Part& part : cases[c]) {
                Complex one = 0;
                for (const Term& term : part.terms) one += term.chance * rootOfValue[term.value];
                if (one == Complex(0)) {
                    zero = true;
                    break;
                }
                logSum += part.games * std::log(one);
            }
            if (!zero) mixed += sums[c].weight * std::exp(logSum);
        }
        phi[static_cast<size_t>(k)] = mixed * std::conj(rootOfValue[0]);
    }
    Transform(phi, true);
    result.low = centre - size / 2;
    result.chance.resize(static_cast<size_t>(size));
    for (int64_t y = -size / 2; y < size / 2; ++y) {
        result.chance[static_cast<size_t>(y + size / 2)] =
            phi[static_cast<size_t>((y + size) % size)].real() / static_cast<double>(size);
    }
    Trim(result);
    return result;
}

CoinsDistribution SumOfGames(std::span<const GamesOf> parts) {
    const WeightedSum sum{{parts.begin(), parts.end()}, 1.0};
    return MixedSums(std::span(&sum, 1));
}

CoinsDistribution NetCoinsOfGames(const MachineTable& table, int type, int setting, int64_t games) {
    const GamesOf part{NetCoinsOfGame(table, type, setting), games};
    return SumOfGames(std::span(&part, 1));
}

double MeanOf(const CoinsDistribution& d) {
    double mean = 0, total = 0;
    for (size_t i = 0; i < d.chance.size(); ++i) {
        mean += d.chance[i] * static_cast<double>(d.low + static_cast<int64_t>(i));
        total += d.chance[i];
    }
    return total > 0 ? mean / total : 0;
}

double ChanceAbove(const CoinsDistribution& d, int64_t value) {
    double above = 0;
    for (size_t i = d.chance.size(); i-- > 0 && d.low + static_cast<int64_t>(i) > value;) above += d.chance[i];
    return above;
}

double ChanceBelow(const CoinsDistribution& d, int64_t value) {
    double below = 0;
    for (size_t i = 0; i < d.chance.size() && d.low + static_cast<int64_t>(i) < value; ++i) below += d.chance[i];
    return below;
}

int64_t QuantileOf(const CoinsDistribution& d, double q) {
    double reached = 0;
    for (size_t i = 0; i < d.chance.size(); ++i) {
        reached += d.chance[i];
        if (reached >= q) return d.low + static_cast<int64_t>(i);
    }
    return d.low + static_cast<int64_t>(d.chance.size()) - 1;
}

// [SECTION] play on or leave

int64_t GamesToClosing(int64_t gamesPlayed) { return std::max<int64_t>(0, DayGames - gamesPlayed); }

std::vector<int64_t> DefaultHorizons(int64_t gamesPlayed) {
    const int64_t left = GamesToClosing(gamesPlayed);
    std::vector<int64_t> horizons;
    for (int64_t games : {int64_t{1000}, int64_t{2000}}) {
        if (games < left) horizons.push_back(games);
    }
    if (left > 0) horizons.push_back(left);
    return horizons;
}

uint64_t QuestionSeed(uint64_t seed, const MachineCounts& counts, const MachineNow& now) {
    uint64_t h = DaySeed(seed, 0x51A7);
    auto add = [&h](int64_t value) { h = DaySeed(h, value); };
    add(counts.games);
    for (int i = 0; i < OutcomeCount; ++i) add(counts.unknown[i] ? -1 : counts.wins[i]);
    for (int64_t total : counts.totals) add(total);
    for (int64_t value : {int64_t{now.type}, now.gamesPlayed, int64_t{now.coins}, int64_t{now.records}, int64_t{now.lendRate},
                          int64_t{now.exchangeRate}})
        add(value);
    return h;
}

namespace {

// Settings whose chance is below this are left out of the simulated days:
// what they could add to any figure is below its stated error.
constexpr double SimulatedChance = 1e-6;

struct WeightedValue {
    int64_t value;
    double weight;
};

int64_t WeightedQuantile(std::vector<WeightedValue>& values, double q) {
    std::sort(values.begin(), values.end(), [](const WeightedValue& a, const WeightedValue& b) { return a.value < b.value; });
    double total = 0, reached = 0;
    for (const WeightedValue& v : values) total += v.weight;
    for (const WeightedValue& v : values) {
        reached += v.weight;
        if (reached >= q * total) return v.value;
    }
    return values.empty() ? 0 : values.back().value;
}

}  // namespace

PlayOnFigures PlayOn(const MachineTable& table, const SettingEstimate& estimate, const MachineNow& now, int64_t games,
                     const PlayOnRun& run) {
    PlayOnFigures figures;
    figures.games = std::clamp<int64_t>(games, 0, GamesToClosing(now.gamesPlayed));
    if (figures.games == 0 || estimate.result != EstimateResult::Done) return figures;

    // Net coins: exact.
    std::vector<WeightedSum> sums;
    for (int s = 0; s < SettingCount; ++s) {
        if (estimate.chance[s] <= 0) continue;
        figures.expectedNet +=
            estimate.chance[s] * ToDouble(NetCoins(SettingFigures(table, s), now.type, figures.games));
        sums.push_back({{{NetCoinsOfGame(table, now.type, s), figures.games}}, estimate.chance[s]});
    }
    const CoinsDistribution net = MixedSums(sums);
    figures.chanceNetAhead = ChanceAbove(net, 0);
    figures.net5 = QuantileOf(net, 0.05);
    figures.net95 = QuantileOf(net, 0.95);

    // Money: the days of each setting, weighted by its chance.
    const int64_t leaveNow = now.exchangeRate > 0 ? now.coins / now.exchangeRate : 0;
    auto table6 = std::make_unique<DayTable>();
    DayPlan plan;
    plan.rules.games = static_cast<int>(figures.games);
    plan.rules.lendRate = now.lendRate;
    plan.rules.exchangeRate = now.exchangeRate;
    plan.rules.startCoins = std::max(0, now.coins);
    plan.rules.startRecords = now.records;
    DayRun dayRun;
    dayRun.days = std::max<int64_t>(1, run.days);
    dayRun.seed = run.seed;
    dayRun.threads = run.threads;
    double weightSimulated = 0;
    for (int s = 0; s < SettingCount; ++s) {
        if (estimate.chance[s] >= SimulatedChance) weightSimulated += estimate.chance[s];
    }
    // Every setting plays the same day seeds, so the settings' figures of
    // one day are not independent: the error comes from the spread of each
    // day's weighted sum over the settings, day by day.
    std::vector<WeightedValue> money;
    std::vector<double> dayMoney(static_cast<size_t>(dayRun.days), 0.0), dayAhead(dayMoney.size(), 0.0);
    for (int s = 0; s < SettingCount; ++s) {
        if (estimate.chance[s] < SimulatedChance) continue;
        const double w = estimate.chance[s] / weightSimulated;
        FillDayTable(table, now.type, s, *table6);
        plan.tables.fill(table6.get());
        plan.settingByDraw.fill(static_cast<int8_t>(s));
        const std::vector<DayResult> days = PlayDays(plan, dayRun);
        const double n = static_cast<double>(days.size());
        for (size_t d = 0; d < days.size(); ++d) {
            const int64_t result = days[d].Money() - leaveNow;
            dayMoney[d] += w * static_cast<double>(result);
            dayAhead[d] += w * (result > 0);
            money.push_back({result, w / n});
        }
    }
    auto meanAndError = [](const std::vector<double>& values, double& mean, double& error) {
        const double n = static_cast<double>(values.size());
        double sum = 0, squares = 0;
        for (double v : values) sum += v;
        mean = sum / n;
        for (double v : values) squares += (v - mean) * (v - mean);
        error = n > 1 ? std::sqrt(squares / (n - 1) / n) : 0;
    };
    meanAndError(dayMoney, figures.expectedMoney, figures.moneyError);
    meanAndError(dayAhead, figures.chanceMoneyAhead, figures.chanceMoneyAheadError);
    figures.money5 = WeightedQuantile(money, 0.05);
    figures.money95 = WeightedQuantile(money, 0.95);
    return figures;
}
