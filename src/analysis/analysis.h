// The answers players come for, computed from the very tables the game plays:
// the odds and payout rate of each setting and of the hall's mix, the setting
// estimate from a machine's counts, and whole days played as quick mode plays
// them. Pure computations: every input is an argument; nothing here touches
// the kit or the hall's state record.
//
// [SECTION] the lottery's slices
// [SECTION] odds and payout rates
// [SECTION] setting estimate
// [SECTION] whole days
// [SECTION] net coins over many games
// [SECTION] play on or leave
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/records.h"
#include "core/outcomes.h"
#include "core/setting_draw.h"
#include "files/files.h"

// [SECTION] the lottery's slices

// How many of the 65536 draws give each outcome (Miss last) at setting index
// `setting`, walking the running sums as the lottery does: a weight that is
// zero, negative, huge or beyond what is left gives what that walk gives.
using OutcomeCounts = std::array<int64_t, OutcomeCount + 1>;
OutcomeCounts CountOutcomes(const MachineTable& table, int setting);

// The outcome of every draw, by the same walk.
using OutcomeByDraw = std::array<uint8_t, LotteryRange>;
void FillOutcomeByDraw(const MachineTable& table, int setting, OutcomeByDraw& out);

// How many of the 100 draws of an installation give each setting index:
// running sums of settings 6 down to 2, setting 1 takes the rest. Any file's
// numbers (negative, summing past 100) give what the installation gives.
using SettingCounts = std::array<int, SettingCount>;
SettingCounts CountSettings(const SettingOdds& odds);
// The installation's setting for each draw 0..99.
std::array<int8_t, SettingRange> SettingByDraw(const SettingOdds& odds);

// [SECTION] odds and payout rates

// A fraction in lowest terms; the denominator is positive.
struct Fraction {
    int64_t numerator = 0;
    int64_t denominator = 1;
    bool operator==(const Fraction&) const = default;
};
Fraction Reduced(int64_t numerator, int64_t denominator);
// In hundredths of a percent, rounded half away from zero: 9593 is 95.93 %.
int64_t PercentHundredths(Fraction f);
double ToDouble(Fraction f);

// Draws that give each outcome out of `draws` equally likely ones: 65536 for
// one setting, 100 x 65536 for the hall's mix (each setting weighted by its
// share of the installation's 100 draws).
struct OddsFigures {
    OutcomeCounts counts{};
    int64_t draws = LotteryRange;
};
OddsFigures SettingFigures(const MachineTable& table, int setting);
OddsFigures MixFigures(const MachineTable& table, const SettingOdds& odds);

// Draws that give a bonus of history kind `kind` (1 BIG, 2 REG), or any bonus (0).
int64_t BonusDraws(const OddsFigures& figures, int kind);
// Coins paid over all the draws on machine type `type`.
int64_t CoinsPaid(const OddsFigures& figures, int type);
// Coins paid per game, coins out per coin in, and the expected net coins of
// `games` games.
Fraction CoinsPerGame(const OddsFigures& figures, int type);
Fraction PayoutRate(const OddsFigures& figures, int type);
Fraction NetCoins(const OddsFigures& figures, int type, int64_t games = DayGames);

// [SECTION] setting estimate

// The outcomes a machine keeps a count of; the rest (and misses) are one class.
constexpr bool IsCounted(const OutcomeRow& row) { return row.counters[0] != nullptr; }

// Games played and wins of each counted outcome (the others are not read).
// A count marked unknown was not seen: it is no observed zero, and its
// outcome joins the games of another kind.
struct MachineCounts {
    int64_t games = 0;
    std::array<int64_t, OutcomeCount> wins{};
    std::array<bool, OutcomeCount> unknown{};
};
// The counts of a machine session. An outcome counted only in a shared
// counter (a middle-cherry BIG in bigCount) is what that counter holds beyond
// the outcomes with counters of their own.
MachineCounts CountsOf(const MachineSession& session);

enum class EstimateResult {
    Done,
    NoSettingCan,  // every setting with a chance gives some count probability 0
    BadCounts,     // a negative count, or more wins than games
};

struct SettingEstimate {
    EstimateResult result = EstimateResult::Done;
    std::array<double, SettingCount> chance{};  // by setting index, summing to 1 when Done
};

// The chance of each setting given the counts: the installation's odds as the
// prior, the multinomial likelihood of the counted outcomes that are known and
// of all other games as one class, worked in logarithms so long days stay
// exact enough. A setting that cannot give an observed count gets 0.
SettingEstimate EstimateSetting(const MachineTable& table, const SettingOdds& odds, const MachineCounts& counts);
// The same from any prior: a weight for each setting index (scaled as it likes).
SettingEstimate EstimateSettingFrom(const MachineTable& table, const std::array<double, SettingCount>& prior,
                                    const MachineCounts& counts);

// [SECTION] whole days

// One draw's effect, packed so that a plain 64-bit sum over up to
// DayBlockLimit games keeps every figure: net coins x 65536 + BIG x 256 + REG.
using DayEntry = int32_t;
constexpr int DayBlockLimit = 128;
constexpr int NetOfEntry(int64_t sum) { return static_cast<int>(sum >> 16); }
constexpr int BigsOfEntry(int64_t sum) { return static_cast<int>((sum >> 8) & 0xFF); }
constexpr int RegsOfEntry(int64_t sum) { return static_cast<int>(sum & 0xFF); }

// Net coins and bonus of every draw, for one machine type and setting.
struct DayTable {
    std::array<DayEntry, LotteryRange> entry;
};
void FillDayTable(const MachineTable& table, int type, int setting, DayTable& out);

// How a day is played: its length, and the hall's rates for the money.
struct DayRules {
    int games = DayGames;
    int lendRate = DefaultWallet().lendRate;          // coins per 1000 yen
    int exchangeRate = DefaultWallet().exchangeRate;  // coins taken back per 1000 yen
    // A machine played on rather than a fresh one: the coins in hand and the
    // history records it holds; no first 1000 yen then (startCoins below 0:
    // a fresh machine).
    int startCoins = -1;
    int startRecords = 0;
};

struct DayResult {
    int64_t net = 0;         // net coins at the end
    int64_t lowest = 0;      // lowest net coins after any game (0 at worst before the first)
    int64_t investment = 0;  // thousands of yen put in, the first included
    int64_t coins = 0;       // coins in hand at the end
    int64_t cash = 0;        // thousands of yen the coins are exchanged for
    int32_t games = 0;       // games played (fewer when the history filled up)
    int32_t big = 0;
    int32_t reg = 0;
    int8_t setting = 0;        // setting index of the day's machine
    bool historyFull = false;  // ended early: HistorySize records
    int64_t Money() const { return cash - investment; }
};

// The machine a day is played on: the type's table for each setting and the
// installation's setting for each draw 0..99 (one setting for all 100 when
// the setting is fixed). Every day draws its setting first, so a day of the
// mix plays the same games as the day of its setting.
struct DayPlan {
    std::array<const DayTable*, SettingCount> tables{};
    std::array<int8_t, SettingRange> settingByDraw{};
    DayRules rules;
};

// Net coins after every `sampleEvery` games (element 0 is 0 before the first
// game, the last holds the day's end), written to `samples` when not null.
int SamplesPerDay(int games, int sampleEvery);

// One day of quick-mode play from `seed`: the first 1000 yen lends lendRate
// coins, another 1000 yen goes in whenever fewer than 3 coins remain before a
// game, the machine ends after rules.games games or when HistorySize history records
// (bonuses and investments after the first) are held, and the coins are
// exchanged as the settlement does.
DayResult PlayDay(const DayPlan& plan, uint64_t seed, int32_t* samples, int sampleEvery);

// The numbers a day from `seed` is played with: its setting draw (0..99) and
// the draws (0..65535) of its first `games` games, to check a day against the
// game's own lottery.
struct DayDraws {
    int setting = 0;
    std::vector<int> games;
};
DayDraws DrawsOfDay(uint64_t seed, int games);

// The seed of day `day` of a run seeded with `seed`.
uint64_t DaySeed(uint64_t seed, int64_t day);

struct DayRun {
    int64_t days = 1000;
    uint64_t seed = 1;
    int threads = 1;
    // The first `sampledDays` days keep their samples (SamplesPerDay each).
    int64_t sampledDays = 0;
    int sampleEvery = SlumpSampleEvery;
    // Raised by the games of each finished day; may be null.
    std::atomic<int64_t>* gamesDone = nullptr;
    // Called about ten times a second on the calling thread while the days run.
    std::function<void()> whileWaiting;
};

// Days 0 .. days-1, each from DaySeed(seed, day): the same figures with any
// number of threads.
std::vector<DayResult> PlayDays(const DayPlan& plan, const DayRun& run, std::vector<int32_t>* samples = nullptr);

// [SECTION] net coins over many games

// The exact distribution of a whole number, to within the rounding of the
// transform (some 1e-16 a value): chance[i] is the chance of low + i. Tails
// whose whole chance is below 1e-15 are dropped (`dropped` says how much),
// so that 8000 games take some ten thousand values rather than millions.
struct CoinsDistribution {
    int64_t low = 0;
    std::vector<double> chance = {1.0};
    double dropped = 0;
};

// Net coins of one game at setting index `setting` on machine type `type`.
CoinsDistribution NetCoinsOfGame(const MachineTable& table, int type, int setting);
// The sum of independent games of several kinds: `games` of each `game`.
struct GamesOf {
    CoinsDistribution game;
    int64_t games = 0;
};
CoinsDistribution SumOfGames(std::span<const GamesOf> parts);
// Sums of games weighted (weights summing to 1): which sum holds is drawn first.
struct WeightedSum {
    std::vector<GamesOf> parts;
    double weight = 0;
};
CoinsDistribution MixedSums(std::span<const WeightedSum> sums);
// Net coins of `games` independent games alike (none: 0 for sure).
CoinsDistribution NetCoinsOfGames(const MachineTable& table, int type, int setting, int64_t games);

double MeanOf(const CoinsDistribution& d);
// The chance of a value above `value`, and of one below it.
double ChanceAbove(const CoinsDistribution& d, int64_t value);
double ChanceBelow(const CoinsDistribution& d, int64_t value);
// The smallest value whose chance of being reached or undercut is at least q.
int64_t QuantileOf(const CoinsDistribution& d, double q);

// [SECTION] play on or leave

// The machine in front of the player, as it stands.
struct MachineNow {
    int type = Center;
    int64_t gamesPlayed = 0;
    int coins = 0;    // in hand
    int records = 0;  // history records held
    int lendRate = DefaultWallet().lendRate;
    int exchangeRate = DefaultWallet().exchangeRate;
};

// What `games` more games would give under the estimate's chance of each
// setting, the setting staying as it is. Net coins are exact (a sum of
// independent games); the money, which the investments make depend on the
// road, comes from `days` simulated days per setting, with its standard error.
struct PlayOnFigures {
    int64_t games = 0;
    double expectedNet = 0;
    double chanceNetAhead = 0;  // net coins above 0
    int64_t net5 = 0, net95 = 0;
    // Thousands of yen against leaving now (the coins in hand exchanged at once).
    double expectedMoney = 0, moneyError = 0;
    double chanceMoneyAhead = 0, chanceMoneyAheadError = 0;
    int64_t money5 = 0, money95 = 0;
};

struct PlayOnRun {
    int64_t days = 1000;  // simulated per setting with a chance
    uint64_t seed = 1;
    int threads = 1;
};

// The games left before the hall closes the machine.
int64_t GamesToClosing(int64_t gamesPlayed);
// 1000, 2000 and the closing, those before the closing only; none once closed.
std::vector<int64_t> DefaultHorizons(int64_t gamesPlayed);
PlayOnFigures PlayOn(const MachineTable& table, const SettingEstimate& estimate, const MachineNow& now, int64_t games,
                     const PlayOnRun& run);

// [SECTION] the hall's mix as played

// Machines met of each setting (index 0..5) against what the installation's
// odds give: exact multinomial test for up to 30 machines, Pearson's
// chi-square beyond.
struct MixTest {
    int64_t machines = 0;
    std::array<int64_t, SettingCount> met{};
    std::array<double, SettingCount> expected{};  // machines the odds give
    bool exact = false;
    double statistic = 0;  // chi-square, when not exact
    int degrees = 0;
    // The chance of a mix at least as far from the odds as this one, under
    // the odds; -1 without machines.
    double pValue = -1;
};
MixTest TestMix(const std::array<int64_t, SettingCount>& met, const SettingCounts& shares);
// The chance that a chi-square of `degrees` degrees of freedom is `x` or more.
double ChiSquareAbove(double x, int degrees);

// The chance of each setting for the next machine: a Dirichlet posterior
// whose prior is the odds, weighing as many machines as their shares add up
// to (100), updated by the machines met.
std::array<double, SettingCount> MixPosterior(const SettingCounts& shares, const std::array<int64_t, SettingCount>& met);
