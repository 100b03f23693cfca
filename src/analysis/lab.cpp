// The strategy lab: rules read from their written form, the player's day on
// the floor's model, chains of days over threads, and what the days come to.
//
// [SECTION] rules
// [SECTION] what a counter says
// [SECTION] choosing and leaving
// [SECTION] the player's day
// [SECTION] chains of days
// [SECTION] summaries
#include "analysis/lab.h"
#include "analysis/mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// [SECTION] rules

struct Named {
    const char* name;
    int value;
};
// ParseLabRule casts the stored int back to ChooseRule, and LabRuleChoices lists the names in this
// order.
constexpr Named chooseNames[] = {{"random", int(ChooseRule::Random)},
                                 {"due", int(ChooseRule::Due)},
                                 {"yesterday-loser", int(ChooseRule::YesterdayLoser)},
                                 {"best-rate", int(ChooseRule::BestRate)},
                                 {"estimate", int(ChooseRule::Estimate)},
                                 {"best", int(ChooseRule::Best)}};
struct LeaveName {
    const char* name;
    LeaveRule rule;
    int low, high;  // the number's range; 0, 0 for none
};
// A high of 0 marks a rule that takes no number, so a rule with a number needs a high above 0. The
// estimate rule may have a low of 0 because only high is tested.
constexpr LeaveName leaveNames[] = {{"never", LeaveRule::Never, 0, 0},
                                    {"drought", LeaveRule::Drought, 1, DayGames},
                                    {"games", LeaveRule::Games, 1, DayGames},
                                    {"loss", LeaveRule::Loss, 1, 1000},
                                    {"estimate", LeaveRule::Estimate, 0, 100},
                                    {"best", LeaveRule::Best, 0, 0}};

// Strips spaces only, so a tab stays part of the word. Text of nothing but spaces comes back
// empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Keeps empty parts: "a::b" gives "a", "" and "b". The result has at least one part even for empty
// text, which ParseLabRule relies on when it reads parts[0] unchecked.
std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1) parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

std::string LabRuleChoices() {
    std::string text = "choose: ";
    // The loop must run by reference: the last name is told by its address, and it alone gets no
    // comma.
    for (const Named& n : chooseNames) text += std::string(n.name) + (&n == &chooseNames[std::size(chooseNames) - 1] ? "" : ", ");
    // The leaving and after rules are written out by hand here, so a change to leaveNames must be
    // repeated in this text.
    text += "; leave: never, drought N, games N, loss N (1000 yen), estimate P (percent), best; after: move, home";
    return text;
}

// Reads the parts from left to right and stops at the first that fails, so the error speaks of
// that one alone. On success the error text is left untouched.
std::optional<LabRule> ParseLabRule(const std::string& text, std::string& error) {
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() > 3) {
        error = "a rule has at most three parts, choose:leave:after: " + text;
        return std::nullopt;
    }
    LabRule rule;
    const std::string choose = Trimmed(parts[0]);
    bool found = false;
    for (const Named& n : chooseNames) {
        if (choose == n.name) rule.choose = static_cast<ChooseRule>(n.value), found = true;
    }
    if (!found) {
        error = "no choosing rule \"" + choose + "\" (" + LabRuleChoices() + ")";
        return std::nullopt;
    }
    std::string leaveText = "never";
    if (parts.size() > 1) {
        std::string leave = Trimmed(parts[1]);
        std::replace(leave.begin(), leave.end(), '=', ' ');
        const size_t space = leave.find(' ');
        // With no space in the text the whole of it is the word. An empty leaving part, as in
        // "due::home", gives an empty word and is refused, unlike a part left out, which means
        // never.
        const std::string word = leave.substr(0, space);
        const std::string number = space == std::string::npos ? "" : Trimmed(leave.substr(space));
        const LeaveName* match = nullptr;
        for (const LeaveName& n : leaveNames) {
            if (word == n.name) match = &n;
        }
        if (!match) {
            error = "no leaving rule \"" + word + "\" (" + LabRuleChoices() + ")";
            return std::nullopt;
        }
        rule.leave = match->rule;
        if (match->high == 0) {
            if (!number.empty()) {
                error = "\"" + word + "\" takes no number: " + text;
                return std::nullopt;
            }
            leaveText = word;
        } else {
            // Six digits at most keep std::stoi within an int. Anything else, such as a sign, a
            // decimal point or no number, becomes -1, which is below every low in the table, so
            // the range check refuses it with the same message.
            const bool digits = !number.empty() && number.size() <= 6 && number.find_first_not_of("0123456789") == std::string::npos;
            const int value = digits ? std::stoi(number) : -1;
            if (value < match->low || value > match->high) {
                error = "\"" + word + "\" takes a whole number from " + std::to_string(match->low) + " to " +
                        std::to_string(match->high) + ": " + text;
                return std::nullopt;
            }
            rule.leaveValue = value;
            leaveText = std::string(word) + " " + std::to_string(value);
        }
    }
    if (parts.size() > 2) {
        const std::string after = Trimmed(parts[2]);
        if (after == "move") {
            rule.after = AfterRule::Move;
        } else if (after == "home") {
            rule.after = AfterRule::Home;
        } else {
            error = "after leaving: move or home, not \"" + after + "\"";
            return std::nullopt;
        }
    }
    // Built from the values read, not the text given, so "due : drought=0500" and "due:drought
    // 500" are both named "due:drought 500:move".
    rule.name = choose + ":" + leaveText + ":" + (rule.after == AfterRule::Move ? "move" : "home");
    return rule;
}

// [SECTION] what a counter says

CounterOdds MakeCounterOdds(const FloorModel& model) {
    CounterOdds odds;
    // Only the address is kept, so the model must outlive the odds. The stop tables stay null
    // until AddStopTables is called.
    odds.model = &model;
    return odds;
}

std::array<double, SettingCount> CounterChances(const CounterOdds& odds, int type, int kind, int64_t games,
                                                int64_t big, int64_t reg) {
    return CounterSettingChances(*odds.model, type, kind, games, big, reg);
}

void AddStopTables(CounterOdds& odds, const FloorModel& model) {
    // Filled while still mutable, then handed over as a pointer to const, so copies of the odds
    // share one set of tables.
    auto stops = std::make_shared<std::array<StopTable, MachineTypeCount>>();
    for (int t = 0; t < MachineTypeCount; ++t) (*stops)[t] = MakeStopTable(model.tables[t], Center + t);
    odds.stops = std::move(stops);
}

// PlayLab builds the tables only if this is true for some rule. A new rule that calls
// CounterStopWorth must be added here, or it will get default figures.
bool UsesStopTables(const LabRule& rule) { return rule.choose == ChooseRule::Best || rule.leave == LeaveRule::Best; }

StopFigures CounterStopWorth(const CounterOdds& odds, int kind, const MachineCounter& counter, int clock) {
    // Must come before the lookup below, which follows the stops pointer and indexes by type - 1.
    if (!odds.stops || !IsMachineType(counter.type)) return StopFigures{};
    SettingEstimate estimate;
    estimate.chance = CounterChances(odds, counter.type, kind, counter.games, counter.big, counter.reg);
    return StopWorth((*odds.stops)[counter.type - 1], estimate, clock);
}

// [SECTION] choosing and leaving

namespace {

// Higher is better; -inf never wins over a finite score but ties among itself.
double Score(const LabRule& rule, const RuleView& view, const CounterOdds& odds, const MachineCounter& c) {
    switch (rule.choose) {
        case ChooseRule::Random:
            return 0;
        case ChooseRule::Due:
            // The machine longest without a bonus scores highest.
            return c.gamesSinceBonus;
        case ChooseRule::YesterdayLoser:
            // Among the machines played well yesterday: one nobody played gave no bonus and lost nothing.
            if (c.pastDays == 0 || c.past[0].games < BestRateMinGames) return -INFINITY;
            // Negated so that fewer bonuses win: 9 in all scores -9 and beats 20, which scores
            // -20.
            return -(c.past[0].big + c.past[0].reg);
        case ChooseRule::BestRate:
            // Keeps a short lucky run, such as 1 bonus in 10 games, from beating a long record,
            // and keeps the divisor below above zero. If no free machine has games enough, they
            // all tie at -inf and one is drawn from among them.
            if (c.games < BestRateMinGames) return -INFINITY;
            return double(c.big + c.reg) / c.games;
        case ChooseRule::Estimate:
            return ChanceOfFiveOrSix(CounterChances(odds, c.type, view.kind, c.games, c.big, c.reg));
        case ChooseRule::Best: {
            // A machine worth nothing with the option to stop is no choice at all.
            const double worth = CounterStopWorth(odds, view.kind, c, view.clock).worth;
            // If every free machine scores -inf, ChooseMachine sends the player home at once, even
            // when occupied machines might still come free.
            return worth > 0 ? worth : -INFINITY;
        }
    }
    return 0;
}

}  // namespace

// One pass gathers the free machines that share the best score, then the draw picks among them.
// Occupied machines are counted as open but not scored, which is how waiting is told from having
// nothing left.
int ChooseMachine(const LabRule& rule, const RuleView& view, const CounterOdds& odds,
                  const std::array<bool, FloorMachinesMax>& left, uint64_t tieDraw) {
    double best = 0;
    int ties = 0, open = 0;
    std::array<int, FloorMachinesMax> tied{};
    for (size_t m = 0; m < view.counters.size(); ++m) {
        if (left[m]) continue;
        open += 1;
        const MachineCounter& c = view.counters[m];
        if (c.occupant != FreeSeat) continue;
        const double score = Score(rule, view, odds, c);
        // The first free machine is taken whatever its score, even -inf. A better one empties the
        // list before it is added: scores 3, 5, 5 at machines 0, 1, 2 leave 1 and 2 tied.
        if (ties == 0 || score > best) {
            best = score;
            ties = 0;
        }
        if (score == best) tied[ties++] = static_cast<int>(m);
    }
    // Tested before the ties, since both counts are 0 when the player has left every machine, and
    // waiting would then bring nothing.
    if (open == 0) return NoMachineLeft;
    if (ties == 0) return NoMachineFree;
    // The option to stop says none is worth sitting down at: home.
    if (rule.choose == ChooseRule::Best && best == -INFINITY) return NoMachineLeft;
    return tied[Below(tieDraw, ties)];
}

bool LeavesSeat(const LabRule& rule, const RuleView& view, const CounterOdds& odds) {
    switch (rule.leave) {
        case LeaveRule::Never:
            return false;
        case LeaveRule::Drought:
            // Counts from sitting down, not from the counter: a machine taken 400 games into a
            // drought still starts at 0 here.
            return view.seat.gamesSinceBonus >= rule.leaveValue;
        case LeaveRule::Games:
            return view.seat.games >= rule.leaveValue;
        case LeaveRule::Loss:
            // Both sides are in thousands of yen: "loss 20" leaves at -20 or lower.
            return view.seat.money <= -rule.leaveValue;
        case LeaveRule::Estimate: {
            const MachineCounter& c = view.counters[view.seat.machine];
            const auto chance = CounterChances(odds, c.type, view.kind, c.games, c.big, c.reg);
            // Indices 3 to 5 are settings 4 to 6, a wider group than the choosing rule of the same
            // name asks for. The test is strict, so a value of 0 never leaves, while 40 leaves at
            // a chance of 39 percent.
            return (chance[3] + chance[4] + chance[5]) * 100 < rule.leaveValue;
        }
        case LeaveRule::Best:
            // Looked at before the first game and every BestLeaveEvery games on.
            if (view.seat.games % BestLeaveEvery != 0) return false;
            // A worth of exactly 0 leaves, in line with Score, which does not count such a machine
            // as a choice.
            return CounterStopWorth(odds, view.kind, view.counters[view.seat.machine], view.clock).worth <= 0;
    }
    return false;
}

// [SECTION] the player's day

uint64_t LabStream::Next() { return Mix(key + Golden * ++taken); }

LabDay PlayLabDay(FloorState& floor, const FloorModel& model, const CounterOdds& odds, const LabRule& rule,
                  const LabSettings& settings, LabStream& draws, bool keepSeats) {
    LabDay day;
    day.kind = floor.kind;
    std::array<bool, FloorMachinesMax> left{};
    RuleView view;
    // The span looks at the floor's own counters, so it needs no refreshing. The clock and the
    // seat are copies and must be set again as play goes on.
    view.counters = std::span<const MachineCounter>(floor.counters.data(), static_cast<size_t>(floor.machineCount));
    view.kind = floor.kind;
    while (!FloorClosed(floor)) {
        view.clock = floor.clock;
        // A fresh view for each pass, so games and the drought at one machine do not carry over to
        // the next.
        view.seat = SeatView{};
        // Each pass takes one draw, waits included.
        const int machine = ChooseMachine(rule, view, odds, left, draws.Next());
        if (machine == NoMachineLeft) break;
        if (machine == NoMachineFree) {
            FloorTick(floor, model);  // waits a game for a machine to come free
            continue;
        }
        // Marked on sitting down, not on leaving, so a machine given up before its first game
        // cannot be picked again.
        left[machine] = true;
        FloorSit(floor, machine);
        const int type = floor.counters[machine].type;
        // The setting goes to the seat's record and to SeatGame, but not into the view the rule
        // reads.
        const int setting = floor.settings[machine];
        LabSeat sat{machine, setting, floor.clock, FloorSeat{}};
        bool started = false;
        view.seat.machine = machine;
        // Before each game: the rule, then the investment; after it, the seat's count.
        struct Seated {
            const LabRule& rule;
            const LabSettings& settings;
            const CounterOdds& odds;
            const FloorModel& model;
            RuleView& view;
            LabSeat& sat;
            bool& started;
            int type;
            // Bonuses of this seat before the game, compared afterwards to tell whether the game
            // brought one.
            int bonuses = 0;
        } seated{rule, settings, odds, model, view, sat, started, type};
        // Captures nothing; its state comes through the context pointer. A negative draw asks
        // whether the player will play the next game, and any other draw plays it.
        auto game = [](void* context, const FloorState& now, int draw) {
            Seated& s = *static_cast<Seated*>(context);
            if (draw < 0) {
                s.view.clock = now.clock;
                s.view.seat.money = s.started ? SeatMoney(s.sat.seat) : 0;
                if (LeavesSeat(s.rule, s.view, s.odds)) return false;
                // The first 1000 yen goes in at the first game: a machine left unplayed costs nothing.
                if (!s.started) s.sat.seat = NewSeat(s.settings.lendRate, s.settings.exchangeRate), s.started = true;
                // Asked after the leaving rule, so a rule that leaves does so before this step. A
                // seat refused here has already started and still counts in the day's totals.
                if (!SeatReady(s.sat.seat)) return false;
                s.bonuses = s.sat.seat.big + s.sat.seat.reg;
                return true;
            }
            SeatGame(s.sat.seat, s.model, s.type, s.sat.setting, static_cast<unsigned>(draw));
            s.view.seat.games = s.sat.seat.games;
            // With a bonus in game 120 and 30 games without one after it, this reads 30 while
            // games reads 150.
            s.view.seat.gamesSinceBonus =
                s.sat.seat.big + s.sat.seat.reg != s.bonuses ? 0 : s.view.seat.gamesSinceBonus + 1;
            return true;
        };
        FloorPlaySeated(floor, model, game, &seated);
        // Done even if no game was played, to match the FloorSit above before another machine is
        // chosen.
        FloorStand(floor);
        if (started) {
            day.money += SeatMoney(sat.seat);
            day.net += sat.seat.net;
            day.games += sat.seat.games;
            day.gamesOfType[type - 1] += sat.seat.games;
            // The setting is an index from 0, so 3 is setting 4.
            if (setting >= 3) day.highGames += sat.seat.games;
            if (keepSeats) day.seats.push_back(sat);
        }
        // Applies to a machine left unplayed too: under home, sitting down once ends the day.
        if (rule.after == AfterRule::Home) break;
    }
    return day;
}

// [SECTION] chains of days

namespace {

// Writes only its own days' elements of out, so chains on different threads need no lock there.
void PlayChain(const FloorModel& model, const CounterOdds& odds, const std::vector<LabRule>& rules,
               const LabRun& run, int64_t chain, std::vector<std::vector<LabDay>>& out) {
    // Depends on the run's seed and the chain's number alone, so it does not matter which thread
    // plays the chain.
    const uint64_t chainSeed = Mix(Mix(run.seed ^ 0x510E527FADE682D1ULL) + static_cast<uint64_t>(chain) * Golden);
    auto floor = std::make_unique<FloorState>();
    auto copy = std::make_unique<FloorState>();
    NewFloor(*floor, model, chainSeed);
    // A day before the first, so yesterday's counters and kept settings stand as on any other day.
    BeginFloorDay(*floor, model);
    FloorPlayUntil(*floor, model, DayGames);
    auto machineGames = [](const FloorState& f) {
        int64_t games = 0;
        for (int m = 0; m < f.machineCount; ++m) games += f.counters[m].games;
        return games;
    };
    // The day before the first counts as games played, though it gives no result.
    int64_t games = machineGames(*floor);
    // With 120 days, chain 1 has days 50 to 99 and chain 2 only 100 to 119.
    const int64_t first = chain * LabChainDays, last = std::min(run.days, first + LabChainDays);
    for (int64_t d = first; d < last; ++d) {
        BeginFloorDay(*floor, model);
        FloorPlayUntil(*floor, model, ArrivalClock(run.settings.arrival));
        const int64_t atArrival = machineGames(*floor);
        for (size_t r = 0; r < rules.size(); ++r) {
            *copy = *floor;
            // The key has no part of the rule in it, so every rule starts the day with the same
            // draws and the days can be compared in pairs.
            LabStream draws{Mix(chainSeed ^ Mix(static_cast<uint64_t>(d) + 0x1F83D9ABFB41BD6BULL)), 0};
            out[r][d] = PlayLabDay(*copy, model, odds, rules[r], run.settings, draws);
            // The games before the arrival are shared, so they are left out here and counted once
            // with the floor's full day below. A copy going from 3000 to 9000 adds 6000.
            games += machineGames(*copy) - atArrival;
        }
        // The floor itself finishes the day without the player, so no rule affects the next day's
        // start.
        FloorPlayUntil(*floor, model, DayGames);
        games += machineGames(*floor);
        if (run.daysDone) *run.daysDone += 1;
    }
    if (run.machineGames) *run.machineGames += games;
}

}  // namespace

std::vector<std::vector<LabDay>> PlayLab(const FloorModel& model, const std::vector<LabRule>& rules, const LabRun& run) {
    // Sized in full before the threads start, since they write into it by index and it must not
    // move.
    std::vector<std::vector<LabDay>> out(rules.size(), std::vector<LabDay>(static_cast<size_t>(std::max<int64_t>(run.days, 0))));
    if (run.days <= 0 || rules.empty()) return out;
    CounterOdds odds = MakeCounterOdds(model);
    // Done before the threads start; after that they only read the odds.
    if (std::any_of(rules.begin(), rules.end(), UsesStopTables)) AddStopTables(odds, model);
    // Rounded up: 120 days make (120 + 49) / 50 = 3 chains.
    const int64_t chains = (run.days + LabChainDays - 1) / LabChainDays;
    std::atomic<int64_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = static_cast<int>(std::clamp<int64_t>(run.threads, 1, chains));
    auto work = [&] {
        // The atomic step gives each chain to one worker, and a worker that finishes early takes
        // the next.
        for (int64_t c; (c = next++) < chains;) PlayChain(model, odds, rules, run, c, out);
        std::lock_guard<std::mutex> lock(mutex);
        running -= 1;
        finished.notify_all();
    };
    std::vector<std::thread> pool;
    // Copied because workers lower running as they finish, perhaps while the loop below is still
    // starting others.
    const int threads = running;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            // An early wake does no harm, as the loop tests running again under the lock.
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (running > 0 && run.whileWaiting) {
                // Released during the call so that workers can record that they are done.
                lock.unlock();
                run.whileWaiting();
                lock.lock();
            }
        }
    }
    // Still needed once running is 0: a worker may be on its way out, and it uses this function's
    // mutex and locals.
    for (std::thread& t : pool) t.join();
    return out;
}

// [SECTION] summaries

LabSummary SummarizeLab(const std::vector<LabDay>& days, const std::vector<LabDay>* first) {
    LabSummary s;
    const int64_t n = static_cast<int64_t>(days.size());
    s.days = n;
    if (n == 0) return s;
    double money = 0, games = 0, high = 0, net = 0, ahead = 0;
    std::vector<int64_t> sorted;
    sorted.reserve(days.size());
    for (const LabDay& d : days) {
        money += d.money, games += d.games, high += d.highGames, net += d.net;
        ahead += d.money > 0;
        sorted.push_back(d.money);
    }
    std::sort(sorted.begin(), sorted.end());
    const int points[3] = {5, 50, 95};
    for (int p = 0; p < 3; ++p) {
        // The rank is n times the percent, rounded up: 50 days give ranks 3, 25 and 48. The clamp
        // keeps it within the list.
        const int64_t rank = std::clamp<int64_t>((n * points[p] + 99) / 100, 1, n);
        s.quantiles[p] = sorted[rank - 1];
    }
    s.moneyPerDay = money / n;
    s.gamesPerDay = games / n;
    s.aheadPercent = 100 * ahead / n;
    s.highPercent = games > 0 ? 100 * high / games : 0;
    s.netPerGame = games > 0 ? net / games : 0;
    // A ratio of totals, not a mean of daily ratios, so days with more games weigh more: -10 over
    // 1000 games and -2 over 3000 make -3 per 1000.
    const double perGame = games > 0 ? money / games : 0;
    s.moneyPer1000 = 1000 * perGame;
    double squares = 0, ratioSquares = 0, differences = 0;
    for (const LabDay& d : days) {
        squares += (d.money - s.moneyPerDay) * (d.money - s.moneyPerDay);
        // What the day made beyond its games at the overall rate. In that example the residuals
        // are -7 and 7.
        const double residual = d.money - perGame * d.games;
        ratioSquares += residual * residual;
    }
    if (n > 1) {
        // The sample variance over n, under a root. A single day has no spread to measure, so its
        // errors stay 0.
        s.moneyPerDayError = std::sqrt(squares / (n - 1) / n);
        // The ratio's error by the delta method: the residuals over the mean games.
        s.moneyPer1000Error = s.gamesPerDay > 0 ? 1000 * std::sqrt(ratioSquares / (n - 1) / n) / s.gamesPerDay : 0;
    }
    // Days are paired by index, so lists of different lengths get no difference at all.
    if (first && static_cast<int64_t>(first->size()) == n) {
        for (int64_t i = 0; i < n; ++i) differences += days[i].money - (*first)[i].money;
        s.differencePerDay = differences / n;
        double diffSquares = 0;
        for (int64_t i = 0; i < n; ++i) {
            // The spread is taken over the paired differences, so whatever moves both rules alike
            // on a day cancels out.
            const double e = days[i].money - (*first)[i].money - s.differencePerDay;
            diffSquares += e * e;
        }
        if (n > 1) s.differenceError = std::sqrt(diffSquares / (n - 1) / n);
    }
    return s;
}
