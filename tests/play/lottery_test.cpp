// The game lottery: the outcome of each random number, what each outcome
// pays and counts, the history records and the records of the wallet.
#include <climits>
#include <cmath>
#include <cstring>

#include "play_fixture.h"

namespace {

// Forces single games to chosen random draws and compares the resulting coins, counters, history
// and wallet records with numbers worked out by hand or from the default odds. The fixture starts
// each test on a Center machine in quick mode, so that no bonus notice waits for a key. Some tests
// ask DrawOutcome directly; the others queue a draw, call PlayOneGame and read hall.session, and
// two helpers recover the outcome from the counters before and after a game. The long run near the
// end seeds the generator instead and compares frequencies with the weights. All of it works on
// the global hall, so changes last until the next Install or set-up.
struct LotteryTest : PlayTest {
    void SetUp() override {
        PlayTest::SetUp();
        Install(Center);
        hall.quickMode = 1;
    }
};

// What a game counted and paid, enough to tell its outcome on a Center machine.
struct Counts {
    int coins, singleBig, singleReg, cherryBig, cherryReg, big, grape;
};

Counts CountsNow() {
    const MachineSession& m = hall.session;
    // The values are matched to the fields of Counts by position, so both lists must keep the same
    // order.
    return {m.coins, m.singleBigCount, m.singleRegCount, m.cherryBigCount, m.cherryRegCount, m.bigCount, m.grapeCount};
}

// Adding the bet of 3 back turns the change in coins into the payout: a replay leaves the coins
// level and gives 3, a miss loses 3 and gives 0. Counters are tested first; only the corner cherry
// and the replay are told apart by payout. This holds for Center, where a corner cherry pays 2; on
// Couple it pays 4 and would be taken for a miss.
Outcome OutcomeBetween(const Counts& before, const Counts& after) {
    const int payout = after.coins - before.coins + 3;
    if (after.singleBig > before.singleBig) return SingleBig;
    if (after.singleReg > before.singleReg) return SingleReg;
    if (after.cherryBig > before.cherryBig) return CherryBig;
    if (after.cherryReg > before.cherryReg) return CherryReg;
    // Every BIG raises bigCount, so this test has to follow the single and cherry ones; a BIG that
    // raised neither of those is the middle cherry.
    if (after.big > before.big) return MiddleCherryBig;
    if (after.grape > before.grape) return Grape;
    if (payout == 2) return CornerCherry;
    if (payout == 3) return Replay;
    return Miss;
}

// One game whose draw is r, played on a copy of the machine.
Outcome PlayWithDraw(int r) {
    // Putting the session back afterwards lets each draw start from the same coins and counters.
    // The setting is chosen before the call and so survives; records the game raised in the wallet
    // are not undone.
    const MachineSession held = hall.session;
    const Counts before = CountsNow();
    headless::QueueRand({r});
    PlayOneGame();
    const Outcome outcome = OutcomeBetween(before, CountsNow());
    hall.session = held;
    return outcome;
}

TEST_F(LotteryTest, EachRunningSumBelongsToTheNextOutcome) {
    for (int s : {0, 5}) {
        hall.session.setting = s;
        const std::vector<int> sums = RunningSums(s);
        EXPECT_EQ(PlayWithDraw(0), SingleBig) << "setting index " << s;
        EXPECT_EQ(PlayWithDraw(65535), Miss) << "setting index " << s;
        for (int i = 0; i < Miss; ++i) {
            const Outcome next = static_cast<Outcome>(i + 1);
            // An outcome owns the draws from the sum before it up to, but not including, its own
            // sum. The last draw below sums[i] is therefore still outcome i, and sums[i] itself is
            // the first of the next one.
            EXPECT_EQ(PlayWithDraw(sums[i] - 1), static_cast<Outcome>(i)) << "setting index " << s << " sum " << i;
            EXPECT_EQ(PlayWithDraw(sums[i]), next) << "setting index " << s << " sum " << i;
            EXPECT_EQ(PlayWithDraw(sums[i] + 1), next) << "setting index " << s << " sum " << i;
        }
    }
    // In quick mode the lottery is the only user of random numbers, so every recorded argument
    // must be 65535, which gives 65536 equally likely draws.
    const std::vector<int>& maxes = headless::RandCalls();
    ASSERT_FALSE(maxes.empty());
    for (int max : maxes) EXPECT_EQ(max, 65535);
}

TEST_F(LotteryTest, CornerCherryIsTestedBeforeReplay) {
    // The corner cherry comes right after the grape, though the file lists
    // the replay first.
    const std::vector<int> sums = RunningSums(0);
    // The sum up to and including the grape is the first draw that the grape no longer takes, so
    // it shows which outcome is tested next.
    EXPECT_EQ(DrawOutcome(sums[Grape]), CornerCherry);
    EXPECT_EQ(DrawOutcome(sums[CornerCherry]), Replay);
}

TEST_F(LotteryTest, AWeightOfZeroMakesItsOutcomeImpossible) {
    hall.table.singleBig[0] = 0;
    hall.table.cherryReg[0] = 0;
    EXPECT_EQ(DrawOutcome(0), SingleReg);
    // Running sums with the two zeros in place. CherryBig ends at 143 and CherryReg ends there
    // too, so its range is empty: 142 is still CherryBig and 143 goes straight to MiddleCherryBig.
    const std::vector<int> sums = {0, 98, 143, 143, 163};
    EXPECT_EQ(DrawOutcome(sums[CherryBig] - 1), CherryBig);
    EXPECT_EQ(DrawOutcome(sums[CherryBig]), MiddleCherryBig);
    for (int r = 0; r < 65536; ++r) ASSERT_NE(DrawOutcome(r), CherryReg) << r;
}

TEST_F(LotteryTest, WeightsPastTheWholeRangeLeaveNoMiss) {
    // This weight alone covers all 65536 draws, so whatever the earlier outcomes leave over
    // becomes a grape, up to the last draw.
    hall.table.grape[0] = 65536;
    EXPECT_EQ(DrawOutcome(65535), Grape);
    // The second running sum lies past the largest 32-bit number.
    hall.table.singleBig[0] = 65535;
    // 65535 + 2147483647 is 2147549182, which a signed 32-bit sum cannot hold. Draw 65535 is the
    // first one past SingleBig and must still compare as below that sum.
    hall.table.singleReg[0] = INT_MAX;
    EXPECT_EQ(DrawOutcome(65534), SingleBig);
    EXPECT_EQ(DrawOutcome(65535), SingleReg);
    hall.table = MachineTable{};
    EXPECT_EQ(DrawOutcome(0), Miss);
}

// One game with the draw r; the coins it changes and the counters it raises.
struct PaidCase {
    int type;
    Outcome outcome;
    int payout;
};

TEST_F(LotteryTest, PayoutsByMachineType) {
    const PaidCase cases[] = {
        {Center, SingleBig, 311},      {Ladies, CherryBig, 311},      {Couple, MiddleCherryBig, 311},
        {Classic, SingleBig, 311},     {Center, SingleReg, 103},      {Ladies, CherryReg, 103},
        {Couple, SingleReg, 103},      {Classic, SingleReg, 116},     {Classic, CherryReg, 116},
        {Center, Grape, 7},            {Classic, Grape, 7},           {Center, CornerCherry, 2},
        {Ladies, CornerCherry, 2},     {Classic, CornerCherry, 2},    {Couple, CornerCherry, 4},
        {Center, Replay, 3},           {Couple, Replay, 3},           {Center, Miss, 0},
    };
    // Install brings back the default odds at setting index 0, which RandFor relies on, and a zero
    // difference. It leaves quickMode alone, so the bonuses here pay without a notice.
    for (const PaidCase& c : cases) {
        Install(c.type);
        hall.session.coins = 100;
        headless::QueueRand({RandFor(c.outcome)});
        PlayOneGame();
        // 100 coins less the bet of 3 leave 97 before the payout. A Couple corner cherry, for
        // example, ends at 101 coins with a difference of 1.
        EXPECT_EQ(hall.session.coins, 97 + c.payout) << "type " << c.type << " outcome " << c.outcome;
        EXPECT_EQ(hall.session.difference, c.payout - 3) << "type " << c.type << " outcome " << c.outcome;
    }
}

TEST_F(LotteryTest, EachOutcomeRaisesItsOwnCounters) {
    struct Counted {
        Outcome outcome;
        // In historyKind 1 stands for a BIG, 2 for a REG and 0 for an outcome that leaves no
        // record.
        int big, singleBig, cherryBig, reg, singleReg, cherryReg, grape, historyKind;
    };
    const Counted cases[] = {
        {SingleBig, 1, 1, 0, 0, 0, 0, 0, 1},       {SingleReg, 0, 0, 0, 1, 1, 0, 0, 2},
        {CherryBig, 1, 0, 1, 0, 0, 0, 0, 1},       {CherryReg, 0, 0, 0, 1, 0, 1, 0, 2},
        {MiddleCherryBig, 1, 0, 0, 0, 0, 0, 0, 1}, {Grape, 0, 0, 0, 0, 0, 0, 1, 0},
        {CornerCherry, 0, 0, 0, 0, 0, 0, 0, 0},    {Replay, 0, 0, 0, 0, 0, 0, 0, 0},
        {Miss, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Counted& c : cases) {
        Install(Center);
        headless::QueueRand({RandFor(c.outcome)});
        PlayOneGame();
        const MachineSession& m = hall.session;
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(m.bigCount, c.big);
        EXPECT_EQ(m.singleBigCount, c.singleBig);
        EXPECT_EQ(m.cherryBigCount, c.cherryBig);
        EXPECT_EQ(m.regCount, c.reg);
        EXPECT_EQ(m.singleRegCount, c.singleReg);
        EXPECT_EQ(m.cherryRegCount, c.cherryReg);
        EXPECT_EQ(m.grapeCount, c.grape);
        EXPECT_EQ(m.historyCount, c.historyKind != 0 ? 1 : 0);
        // Without a bonus this reads the untouched first entry, which the fresh session from
        // Install leaves at kind 0.
        EXPECT_EQ(m.history[0].kind, c.historyKind);
        EXPECT_EQ(m.gamesSinceBonus, c.historyKind != 0 ? 0 : 1);
        EXPECT_EQ(m.gamesPlayed, 1);
    }
}

TEST_F(LotteryTest, HistoryCountsTheGamesUpToEachBonus) {
    // Four misses, a BIG on the fifth game, a REG on the very next one, a
    // grape, then a BIG.
    headless::QueueRand({65535, 65535, 65535, 65535, RandFor(SingleBig), RandFor(CherryReg), RandFor(Grape),
                         RandFor(MiddleCherryBig)});
    // One game for each queued draw. A record's games include the bonus game itself: four misses
    // and the BIG make 5, the REG straight after makes 1, and the grape with the last BIG makes 2.
    for (int i = 0; i < 8; ++i) PlayOneGame();
    const MachineSession& m = hall.session;
    ASSERT_EQ(m.historyCount, 3);
    EXPECT_EQ(m.history[0].kind, 1);
    EXPECT_EQ(m.history[0].games, 5);
    EXPECT_EQ(m.history[1].kind, 2);
    EXPECT_EQ(m.history[1].games, 1);
    EXPECT_EQ(m.history[2].kind, 1);
    EXPECT_EQ(m.history[2].games, 2);
    EXPECT_EQ(m.gamesPlayed, 8);
    EXPECT_EQ(m.gamesSinceBonus, 0);
}

TEST_F(LotteryTest, RecordsFollowEveryGameWithStrictComparisons) {
    MachineSession& m = hall.session;
    Wallet& w = hall.wallet;
    m.coins = 10;
    w.bestCoinsInHand = 40;
    w.bestDifference = 5;

    headless::QueueRand({65535});  // a miss
    PlayOneGame();
    EXPECT_EQ(m.minDifference, -3);
    // The highest difference starts at 0 and a loss does not lower it.
    EXPECT_EQ(m.maxDifference, 0);
    EXPECT_EQ(m.maxCoinsInHand, 7);
    EXPECT_EQ(w.bestCoinsInHand, 40);

    m.coins = 40;  // equal to the record after the game: the record stays
    headless::QueueRand({RandFor(Replay)});
    PlayOneGame();
    EXPECT_EQ(w.bestCoinsInHand, 40);
    EXPECT_EQ(m.maxCoinsInHand, 40);
    // Setting the coins by hand left the difference alone, and the replay returned its bet, so the
    // -3 of the miss still stands.
    EXPECT_EQ(m.difference, -3);

    headless::QueueRand({RandFor(SingleBig)});
    PlayOneGame();
    // 40 - 3 + 311 coins; the difference goes from -3 by the same 308 to 305.
    EXPECT_EQ(m.coins, 348);
    EXPECT_EQ(w.bestCoinsInHand, 348);
    EXPECT_EQ(m.maxCoinsInHand, 348);
    EXPECT_EQ(m.difference, 305);
    EXPECT_EQ(w.bestDifference, 305);
    EXPECT_EQ(m.maxDifference, 305);
    EXPECT_EQ(m.minDifference, -3);
}

TEST_F(LotteryTest, ABonusWithTheHistoryFullKeepsTheRecordsThatAreThere) {
    MachineSession& m = hall.session;
    // Kind 3 with a rising count marks every entry, so a BIG written over the last one would show
    // as kind 1.
    for (int i = 0; i < HistorySize; ++i) m.history[i] = HistoryEntry{3, i};
    m.historyCount = HistorySize;
    headless::QueueRand({RandFor(SingleBig)});
    PlayOneGame();
    EXPECT_EQ(m.historyCount, HistorySize);
    EXPECT_EQ(m.history[HistorySize - 1].kind, 3);
    EXPECT_EQ(m.history[HistorySize - 1].games, HistorySize - 1);
    // Everything else of the bonus happens as always.
    EXPECT_EQ(m.bigCount, 1);
    EXPECT_EQ(m.gamesSinceBonus, 0);
    EXPECT_EQ(m.coins, 47 - 3 + 311);
}

// [SECTION] many games with the real generator

struct Tally {
    // One slot for each outcome, Miss included, indexed by the Outcome value.
    long long count[Miss + 1] = {};
    long long paid = 0;
};

// Plays n quick games and sorts each by what it paid and counted.
Tally PlayMany(int n) {
    Tally t;
    for (int i = 0; i < n; ++i) {
        const Counts before = CountsNow();
        PlayOneGame();
        const Counts after = CountsNow();
        t.paid += after.coins - before.coins + 3;
        ++t.count[OutcomeBetween(before, after)];
        // Only the number of records goes back to 0, so the list is filled again from its start.
        // The coins and bonus counters that sort the games run on undisturbed.
        if (hall.session.historyCount == HistorySize) hall.session.historyCount = 0;
    }
    return t;
}

TEST_F(LotteryTest, FrequenciesAndMeanPayoutMatchTheTable) {
    const int payouts[Miss + 1] = {311, 103, 311, 103, 311, 7, 2, 3, 0};
    const int n = 1500000;
    // A fixed seed makes the run repeatable, so the limits below give the same verdict each time.
    headless::SeedRand(20240611);
    for (int s : {0, 5}) {
        Install(Center, s);
        const std::vector<int> w = LotteryWeights(s);
        std::vector<double> p(Miss + 1);
        double rest = 1.0, mean = 0, square = 0;
        // Each weight becomes a probability and is taken off the rest in one step; what remains
        // after the eight winning outcomes is the chance of a miss.
        for (int i = 0; i < Miss; ++i) rest -= p[i] = w[i] / 65536.0;
        p[Miss] = rest;
        for (int i = 0; i <= Miss; ++i) {
            mean += p[i] * payouts[i];
            square += p[i] * payouts[i] * payouts[i];
        }

        const Tally t = PlayMany(n);
        for (int i = 0; i <= Miss; ++i) {
            const double expected = n * p[i];
            // Five standard deviations of a binomial count. A weight of 98, for instance, gives
            // about 2243 expected hits in 1500000 games and a bound of about 237.
            const double bound = 5 * std::sqrt(n * p[i] * (1 - p[i]));
            EXPECT_NEAR(static_cast<double>(t.count[i]), expected, bound) << "setting index " << s << " outcome " << i;
        }
        // The variance of one payout is the mean square less the squared mean; divided by n, it is
        // the variance of the average over n games.
        const double bound = 5 * std::sqrt((square - mean * mean) / n);
        EXPECT_NEAR(static_cast<double>(t.paid) / n, mean, bound) << "setting index " << s;
        // This checks the odds table rather than the games played: against a bet of 3, index 0
        // returns less than it takes and index 5 more.
        EXPECT_NEAR(mean, s == 0 ? 2.878 : 3.333, 0.001);
    }
}

}  // namespace

namespace {

// The slump sample of a multiple of 50 games is the net coins after its game;
// other counts and counts past the closing store nothing.
TEST_F(LotteryTest, SamplesAreTakenAtEveryMultipleOfFiftyOnly) {
    const struct {
        int games, index, stored;
    } cases[] = {{0, 0, 30}, {50, 1, 30}, {75, 1, 99}, {100, 2, 30}, {8000, 160, 30}, {7999, 159, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.games);
        // The marker 99 differs from the net coins of 30, so the slot shows whether a sample was
        // written. Game 75 belongs to slot 1 by division, yet must leave it alone.
        hall.session.slumpSamples[c.index] = 99;
        hall.session.gamesPlayed = c.games;
        hall.session.difference = 30;
        TakeSlumpSample();
        EXPECT_EQ(hall.session.slumpSamples[c.index], c.stored);
    }
    const HallState before = hall;
    hall.session.gamesPlayed = 8050;
    TakeSlumpSample();
    EXPECT_EQ(std::memcmp(hall.session.slumpSamples, before.session.slumpSamples, sizeof before.session.slumpSamples),
              0);
}

TEST_F(LotteryTest, TheFiftiethGameStoresItsNetCoinsAfterThePayout) {
    // The next game is the fiftieth: 10 - 3 + 7 gives the 14 expected in slot 1. The miss after it
    // lowers the difference to 11 but is game 51, so the sample stays.
    hall.session.gamesPlayed = 49;
    hall.session.difference = 10;
    headless::QueueRand({RandFor(Grape)});
    PlayOneGame();
    EXPECT_EQ(hall.session.slumpSamples[1], 14);
    headless::QueueRand({RandFor(Miss)});
    PlayOneGame();
    EXPECT_EQ(hall.session.slumpSamples[1], 14);
}

}  // namespace
