// The hall's mix as played: the settings of the machines met against the
// installation's odds, by an exact multinomial test (or sampled mixes, with
// their error, where the ways are too many to sum), and the
// mix to expect of the next machine.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/mixer.h"

namespace {

// The regularized lower incomplete gamma function P(a, x), by its series
// below a + 1 and by a continued fraction above.
double LowerGamma(double a, double x) {
    if (x <= 0) return 0;
    const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
    if (x < a + 1) {
        double term = 1 / a, sum = term;
        for (int n = 1; n < 1000 && std::fabs(term) > std::fabs(sum) * 1e-16; ++n) {
            term *= x / (a + n);
            sum += term;
        }
        return sum * front;
    }
    // Lentz's method for the upper part.
    constexpr double Tiny = 1e-300;
    double b = x + 1 - a, c = 1 / Tiny, d = 1 / b, h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < Tiny) d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny) c = Tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16) break;
    }
    return 1 - front * h;
}

}  // namespace

double ChiSquareAbove(double x, int degrees) {
    if (degrees <= 0) return 1;
    return std::clamp(1 - LowerGamma(degrees / 2.0, x / 2.0), 0.0, 1.0);
}

namespace {

// Ways of spreading `machines` over `settings` settings: C(machines + settings - 1, settings - 1).
double Spreads(int64_t machines, int settings) {
    double ways = 1;
    for (int i = 1; i < settings; ++i) ways = ways * static_cast<double>(machines + i) / i;
    return ways;
}

// Machine draws the sampled test may take in all, and its least and most mixes.
constexpr double SampledDraws = 2e7;
constexpr int64_t FewestSamples = 20000, MostSamples = 200000;

}  // namespace

MixTest TestMix(const std::array<int64_t, SettingCount>& met, const SettingCounts& shares, double mostWays) {
    MixTest test;
    test.met = met;
    int total = 0;
    for (int s = 0; s < SettingCount; ++s) {
        test.machines += met[s];
        total += shares[s];
    }
    if (test.machines <= 0 || total <= 0) return test;
    std::array<double, SettingCount> p{};
    bool impossible = false;
    for (int s = 0; s < SettingCount; ++s) {
        p[s] = static_cast<double>(shares[s]) / total;
        test.expected[s] = p[s] * static_cast<double>(test.machines);
        // A setting the odds never give, met: no chance at all.
        if (p[s] == 0 && met[s] > 0) impossible = true;
        if (s >= HighSettingFrom) {
            test.metHigh += met[s];
            test.expectedHigh += test.expected[s];
        }
    }
    test.exact = true;
    if (impossible) {
        test.pValue = 0;
        return test;
    }
    // The chance of a mix under the odds, in logarithms; the settings the
    // odds never give take no machine.
    const int n = static_cast<int>(std::min<int64_t>(test.machines, INT32_MAX - 1));
    std::vector<double> logFactorial(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) logFactorial[static_cast<size_t>(i)] = logFactorial[static_cast<size_t>(i) - 1] + std::log(i);
    std::vector<int> given;
    std::array<double, SettingCount> logP{};
    for (int s = 0; s < SettingCount; ++s) {
        if (p[s] > 0) {
            given.push_back(s);
            logP[s] = std::log(p[s]);
        }
    }
    double seen = logFactorial[static_cast<size_t>(n)];
    for (int s : given) seen += static_cast<double>(met[s]) * logP[s] - logFactorial[static_cast<size_t>(met[s])];
    const double limit = seen + 1e-9;
    const int kinds = static_cast<int>(given.size());

    if (Spreads(n, kinds) <= mostWays) {
        // Every way of spreading the machines over the settings the odds
        // give, the chances of those no likelier than the mix met summed.
        double sum = 0;
        std::function<void(int, int, double)> spread = [&](int i, int left, double l) {
            const int s = given[static_cast<size_t>(i)];
            if (i == kinds - 1) {
                const double all = l + left * logP[s] - logFactorial[static_cast<size_t>(left)];
                if (all <= limit) sum += std::exp(all);
                return;
            }
            for (int c = 0; c <= left; ++c) spread(i + 1, left - c, l + c * logP[s] - logFactorial[static_cast<size_t>(c)]);
        };
        spread(0, n, logFactorial[static_cast<size_t>(n)]);
        test.pValue = std::min(1.0, sum);
        return test;
    }

    // Too many ways to sum: mixes drawn under the odds, the share no likelier
    // than the one met, with its standard error.
    test.exact = false;
    test.samples = std::clamp<int64_t>(static_cast<int64_t>(SampledDraws / n), FewestSamples, MostSamples);
    std::array<double, SettingCount> upTo{};
    double running = 0;
    for (int s = 0; s < SettingCount; ++s) upTo[s] = running += p[s];
    SplitMix stream{0x5EEDULL + static_cast<uint64_t>(n)};
    int64_t asFar = 0;
    std::array<int, SettingCount> k{};
    for (int64_t i = 0; i < test.samples; ++i) {
        k.fill(0);
        for (int m = 0; m < n; ++m) {
            const double u = stream.Unit() * running;
            int s = 0;
            while (s < SettingCount - 1 && (u >= upTo[s] || p[s] == 0)) ++s;
            k[s] += 1;
        }
        double l = logFactorial[static_cast<size_t>(n)];
        for (int s : given) l += k[s] * logP[s] - logFactorial[static_cast<size_t>(k[s])];
        asFar += l <= limit;
    }
    test.pValue = static_cast<double>(asFar) / static_cast<double>(test.samples);
    test.pValueError = std::sqrt(std::max(test.pValue * (1 - test.pValue), 1.0 / static_cast<double>(test.samples)) /
                                 static_cast<double>(test.samples));
    return test;
}

std::array<double, SettingCount> MixPosterior(const SettingCounts& shares, const std::array<int64_t, SettingCount>& met) {
    std::array<double, SettingCount> posterior{};
    double total = 0;
    for (int s = 0; s < SettingCount; ++s) {
        posterior[s] = shares[s] + static_cast<double>(std::max<int64_t>(0, met[s]));
        total += posterior[s];
    }
    if (total > 0) {
        for (double& p : posterior) p /= total;
    }
    return posterior;
}
