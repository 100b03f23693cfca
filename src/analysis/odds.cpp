// The lottery's slices of the 65536 draws, the installation's slices of its
// 100 draws, and the exact odds and payout rates that follow from them.
//
// [SECTION] slices
// [SECTION] fractions
// [SECTION] figures
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "analysis/analysis.h"

namespace {

// [SECTION] slices

// The lottery takes the first outcome whose running sum lies above the draw.
// So an outcome gets the draws from the highest sum before it up to its own
// sum, within 0..65535; with odd weights (negative, huge) a slice may be
// empty. The sums are 64-bit, as the lottery's, so no weight can overflow them.
struct Slice {
    int64_t from, to;  // draws from <= r < to
};

std::array<Slice, OutcomeCount + 1> Slices(const MachineTable& table, int setting) {
    std::array<Slice, OutcomeCount + 1> slices{};
    int64_t sum = 0;
    int64_t reached = 0;  // every draw below it has its outcome already
    for (int i = 0; i < OutcomeCount; ++i) {
        sum += (table.*outcomeTable[i].weights)[setting];
        const int64_t top = std::clamp<int64_t>(sum, 0, LotteryRange);
        slices[i] = {reached, std::max(reached, top)};
        reached = std::max(reached, top);
    }
    slices[Miss] = {reached, LotteryRange};
    return slices;
}

}  // namespace

OutcomeCounts CountOutcomes(const MachineTable& table, int setting) {
    OutcomeCounts counts{};
    const auto slices = Slices(table, setting);
    for (int i = 0; i <= OutcomeCount; ++i) counts[i] = slices[i].to - slices[i].from;
    return counts;
}

void FillOutcomeByDraw(const MachineTable& table, int setting, OutcomeByDraw& out) {
    const auto slices = Slices(table, setting);
    for (int i = 0; i <= OutcomeCount; ++i) {
        std::fill(out.begin() + slices[i].from, out.begin() + slices[i].to, static_cast<uint8_t>(i));
    }
}

std::array<int8_t, SettingRange> SettingByDraw(const SettingOdds& odds) {
    std::array<int8_t, SettingRange> settings{};
    for (int r = 0; r < SettingRange; ++r) settings[r] = static_cast<int8_t>(SettingOfDraw(odds.weight, r));
    return settings;
}

SettingCounts CountSettings(const SettingOdds& odds) {
    SettingCounts counts{};
    for (int8_t s : SettingByDraw(odds)) counts[s] += 1;
    return counts;
}

// [SECTION] fractions

namespace {

using Wide = __int128;

Wide Abs(Wide v) { return v < 0 ? -v : v; }

Wide Gcd(Wide a, Wide b) {
    a = Abs(a), b = Abs(b);
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Every figure here is far inside 64 bits once reduced; the products on the
// way may not be.
Fraction ReducedWide(Wide numerator, Wide denominator) {
    if (denominator < 0) numerator = -numerator, denominator = -denominator;
    const Wide g = Gcd(numerator, denominator);
    if (g > 1) numerator /= g, denominator /= g;
    return {static_cast<int64_t>(numerator), static_cast<int64_t>(denominator)};
}

}  // namespace

Fraction Reduced(int64_t numerator, int64_t denominator) { return ReducedWide(numerator, denominator); }

int64_t PercentHundredths(Fraction f) {
    const Wide twice = Wide{f.numerator} * 20000;
    const Wide denominator = Wide{f.denominator} * 2;
    const Wide magnitude = (Abs(twice) + f.denominator) / denominator;
    return static_cast<int64_t>(twice < 0 ? -magnitude : magnitude);
}

double ToDouble(Fraction f) { return static_cast<double>(f.numerator) / static_cast<double>(f.denominator); }

// [SECTION] figures

OddsFigures SettingFigures(const MachineTable& table, int setting) {
    return {CountOutcomes(table, setting), LotteryRange};
}

OddsFigures MixFigures(const MachineTable& table, const SettingOdds& odds) {
    OddsFigures mix{{}, int64_t{LotteryRange} * SettingRange};
    const SettingCounts shares = CountSettings(odds);
    for (int s = 0; s < SettingCount; ++s) {
        if (shares[s] == 0) continue;
        const OutcomeCounts counts = CountOutcomes(table, s);
        for (int i = 0; i <= OutcomeCount; ++i) mix.counts[i] += shares[s] * counts[i];
    }
    return mix;
}

int64_t BonusDraws(const OddsFigures& figures, int kind) {
    int64_t draws = 0;
    for (const OutcomeRow& row : outcomeTable) {
        if (IsBonus(row) && (kind == 0 || row.historyKind == kind)) draws += figures.counts[row.outcome];
    }
    return draws;
}

int64_t CoinsPaid(const OddsFigures& figures, int type) {
    int64_t coins = 0;
    for (int i = 0; i <= OutcomeCount; ++i) coins += figures.counts[i] * PayoutOn(static_cast<Outcome>(i), type);
    return coins;
}

Fraction CoinsPerGame(const OddsFigures& figures, int type) { return Reduced(CoinsPaid(figures, type), figures.draws); }

Fraction PayoutRate(const OddsFigures& figures, int type) {
    return ReducedWide(CoinsPaid(figures, type), Wide{figures.draws} * GameBet);
}

Fraction NetCoins(const OddsFigures& figures, int type, int64_t games) {
    const Wide perDraws = Wide{CoinsPaid(figures, type)} - Wide{figures.draws} * GameBet;
    return ReducedWide(perDraws * games, figures.draws);
}
