// The answers players come for, computed from the very tables the game plays:
// the odds and payout rate of each setting and of the hall's mix, the setting
// estimate from a machine's counts, whole days played as quick mode plays
// them, the worth of going on with the option to stop and how sure the
// estimate can get. Pure computations: every input is an argument; nothing here touches
// the kit or the hall's state record.
//
// [SECTION] the lottery's slices
// [SECTION] odds and payout rates
// [SECTION] setting estimate
// [SECTION] whole days
// [SECTION] net coins over many games
// [SECTION] play on or leave
// [SECTION] the hall's mix as played
// [SECTION] stop when it pays
// [SECTION] how sure it can get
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
//
// A data counter shows totals instead: `totals[0]` every BIG, `totals[1]`
// every REG (-1: not shown). A total takes in the bonuses of its kind whose
// own counts are unknown, as one class whose chance is the sum of theirs;
// the counts known apart are taken out of it.
struct MachineCounts {
    int64_t games = 0;
    std::array<int64_t, OutcomeCount> wins{};
    std::array<bool, OutcomeCount> unknown{};
    std::array<int64_t, 2> totals{-1, -1};  // by history kind 1 (BIG), 2 (REG)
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

// The figures a player reads first: the chance of setting 4 or better, of 5
// or 6 and of 6.
struct HighSettingChances {
    double atLeast4 = 0, atLeast5 = 0, setting6 = 0;
};
HighSettingChances HighChances(const SettingEstimate& estimate);
// Coins paid out per coin bet to expect under the estimate: each setting's
// payout rate weighted by its chance (every game bets the same).
double ExpectedPayoutRate(const MachineTable& table, int type, const SettingEstimate& estimate);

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
// The money's standard errors come from the days themselves: every setting
// plays the same day seeds, so each day's figures, weighted over the
// settings, are one draw and the error is their spread.
PlayOnFigures PlayOn(const MachineTable& table, const SettingEstimate& estimate, const MachineNow& now, int64_t games,
                     const PlayOnRun& run);
// The seed of the simulated days for one question: the player's seed mixed
// with the counts and the machine as it stands, so that the answers to other
// counts do not all share one luck, while the same question gives the same
// answer.
uint64_t QuestionSeed(uint64_t seed, const MachineCounts& counts, const MachineNow& now);

// [SECTION] the hall's mix as played

// Machines met of each setting (index 0..5) against what the installation's
// odds give: the exact multinomial test (the chance, under the odds, of every
// mix no likelier than the one met) wherever its ways can be summed (some 4
// million: about 50 machines over six settings), and beyond the same chance
// from mixes drawn under the odds, with its standard error. A setting the
// odds never give, met, has p = 0 (exactly).
constexpr int HighSettingFrom = 3;  // setting index of "4 or better"
struct MixTest {
    int64_t machines = 0;
    std::array<int64_t, SettingCount> met{};
    std::array<double, SettingCount> expected{};  // machines the odds give
    bool exact = false;
    int64_t samples = 0;      // mixes drawn, when not exact
    double pValueError = 0;   // its standard error, when not exact
    // Machines of setting 4 to 6 met, and what the odds give: the direction.
    int64_t metHigh = 0;
    double expectedHigh = 0;
    // The chance of a mix no likelier than this one, under the odds; -1
    // without machines.
    double pValue = -1;
};
constexpr double MixMostWays = 4e6;  // ways summed at most; `mostWays` 0 samples always
MixTest TestMix(const std::array<int64_t, SettingCount>& met, const SettingCounts& shares,
                double mostWays = MixMostWays);
// The chance that a chi-square of `degrees` degrees of freedom is `x` or more.
double ChiSquareAbove(double x, int degrees);

// The chance of each setting for the next machine: a Dirichlet posterior
// whose prior is the odds, weighing as many machines as their shares add up
// to (100), updated by the machines met.
std::array<double, SettingCount> MixPosterior(const SettingCounts& shares, const std::array<int64_t, SettingCount>& met);

// [SECTION] stop when it pays

// The worth, up to the closing, of going on when the player may stop: net
// coins expected under the estimate's chance of each setting, the setting
// staying all day, every game played in quick mode, the coins lent as
// needed (net coins count no rates: no money here).
//
// The way of going on is the best of a family of look-again rules,
// evaluated exactly: play K more games (K a multiple of the table's step,
// before the closing), look at the counts the machine shows then, and play
// on to the closing only where they say the rest is worth more than 0;
// with "leave now" (0), "play to the closing" and every fixed N beside them
// (a fixed N is worth N times the next game, so the best fixed N is 0 or the
// closing). The counts are read through one score, a whole-numbered weight
// for each counted outcome (the slope of its log odds against each
// setting's coins per game), whose distribution after K games is exact for
// each setting (a sum of independent games); the best choice for each score
// is taken. The worth is therefore one the player can reach, never below the
// best fixed N and never above the worth were the setting known (test-bound).
//
// Everything that depends on the table alone is built once per machine
// type (`MakeStopTable`, some milliseconds); each answer then costs a pass
// over the scores of each look (well under a millisecond).
struct StopTable {
    int type = Center;
    int64_t step = 250;                           // games between two looks
    std::array<double, SettingCount> perGame{};   // expected net coins a game, each setting
    std::array<int, OutcomeCount + 1> score{};    // each outcome's weight (Miss last)
    struct Look {
        int64_t games = 0;
        int64_t low = 0;                          // the score of chance[0]
        std::vector<std::array<double, SettingCount>> chance;  // by score, each setting
    };
    std::vector<Look> looks;                      // after step, 2 step, ... up to the closing
};
// Looks up to `mostLeft` games on (a machine with fewer games left needs no more).
StopTable MakeStopTable(const MachineTable& table, int type, int64_t step = 250, int64_t mostLeft = DayGames);

struct StopFigures {
    int64_t gamesLeft = 0;
    double worth = 0;        // the best way found, net coins; 0 at worst (leave now)
    int64_t lookAfter = 0;   // its K: games before the look; 0 decide now, gamesLeft play to the closing
    double chanceGoOn = 0;   // the chance it plays on after the look
    double toClosing = 0;    // play to the closing
    double bestFixed = 0;    // the best fixed number of games: max(0, toClosing)
    double knownWorth = 0;   // were the setting known: each setting's own best, weighted
};
StopFigures StopWorth(const StopTable& stop, const SettingEstimate& estimate, int64_t gamesPlayed);
// The same, the table built for this one answer.
StopFigures StopWorth(const MachineTable& table, int type, const SettingEstimate& estimate, int64_t gamesPlayed);

// [SECTION] how sure it can get

// How sure the estimate of "setting 4 or better" can get by playing on: the
// chance that after N more games it is above 90 % or below 10 %, and the
// median games until it first is (looked at every `step` games). From
// `futures` sampled futures of the machine: a setting drawn from the
// estimate, then the counts of every counted outcome block by block (exact
// binomial draws of each outcome's count in each block), the estimate
// carried on from the chances now; each chance with its standard error.
// Assumes every count from now on is seen, the setting stays, no early end.
struct SurenessRun {
    int64_t futures = 2000;
    uint64_t seed = 1;
    int64_t step = 100;
};
struct SurenessAt {
    int64_t games = 0;
    double above90 = 0, below10 = 0;
    double above90Error = 0, below10Error = 0;
};
struct SurenessFigures {
    std::vector<SurenessAt> at;  // one per horizon asked (cut at the closing)
    // Median games more until the estimate is first above 90 % or below 10 %
    // (0 when it is already); -1 when fewer than half the futures get there
    // before the closing.
    int64_t medianGames = -1;
    double sureByClosing = 0;  // the chance it gets there before the closing
};
SurenessFigures Sureness(const MachineTable& table, const SettingEstimate& estimate, int64_t gamesPlayed,
                         std::span<const int64_t> horizons, const SurenessRun& run = {});
