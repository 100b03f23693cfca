// The hall's mix as played: the settings of the machines met against the
// installation's odds, by an exact multinomial test or a chi-square, and the
// mix to expect of the next machine.
#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/analysis.h"

namespace {

constexpr int64_t MostExact = 30;  // machines; beyond, the chi-square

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

MixTest TestMix(const std::array<int64_t, SettingCount>& met, const SettingCounts& shares) {
    MixTest test;
    test.met = met;
    int total = 0;
    for (int s = 0; s < SettingCount; ++s) {
        test.machines += met[s];
        total += shares[s];
    }
    if (test.machines <= 0 || total <= 0) return test;
    std::array<double, SettingCount> p{};
    for (int s = 0; s < SettingCount; ++s) {
        p[s] = static_cast<double>(shares[s]) / total;
        test.expected[s] = p[s] * static_cast<double>(test.machines);
        // A setting the odds never give, met: no chance at all.
        if (p[s] == 0 && met[s] > 0) {
            test.pValue = 0;
            test.exact = test.machines <= MostExact;
            return test;
        }
    }
    if (test.machines <= MostExact) {
        // Every way of spreading the machines over the settings the odds
        // give, the chances of those no likelier than the mix met summed.
        test.exact = true;
        const int n = static_cast<int>(test.machines);
        auto logChance = [&](const std::array<int, SettingCount>& k) {
            double l = std::lgamma(n + 1.0);
            for (int s = 0; s < SettingCount; ++s) {
                if (k[s] > 0) l += k[s] * std::log(p[s]) - std::lgamma(k[s] + 1.0);
            }
            return l;
        };
        std::array<int, SettingCount> seen{};
        for (int s = 0; s < SettingCount; ++s) seen[s] = static_cast<int>(met[s]);
        const double limit = logChance(seen) + 1e-9;
        double sum = 0;
        std::array<int, SettingCount> k{};
        std::function<void(int, int)> spread = [&](int s, int left) {
            if (s == SettingCount - 1) {
                if (p[s] == 0 && left > 0) return;
                k[s] = left;
                const double l = logChance(k);
                if (l <= limit) sum += std::exp(l);
                return;
            }
            for (int c = 0; c <= left; ++c) {
                if (p[s] == 0 && c > 0) break;
                k[s] = c;
                spread(s + 1, left - c);
            }
        };
        spread(0, n);
        test.pValue = std::min(1.0, sum);
        return test;
    }
    for (int s = 0; s < SettingCount; ++s) {
        if (p[s] == 0) continue;
        const double d = static_cast<double>(met[s]) - test.expected[s];
        test.statistic += d * d / test.expected[s];
        test.degrees += 1;
    }
    test.degrees -= 1;
    test.pValue = ChiSquareAbove(test.statistic, test.degrees);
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
