// The simulator's tables against the game's own lottery: for every draw
// 0..65535, every machine type and every setting, of the default table and of
// an edited one with zero, negative and huge weights, the same outcome and the
// same payout as DrawOutcome and Payout on the hall's installed machine.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "analysis/analysis.h"
#include "core/hall_state.h"
#include "kit/headless.h"
#include "play/play.h"
#include "play/play_local.h"

namespace {

MachineTable EditedTable() {
    MachineTable table = DefaultMachineTable();
    // Setting 1: nothing at all; setting 2: a negative weight and a sum
    // past 65536; setting 3: the extremes of a 32-bit value; setting 4: one
    // weight covering everything; setting 5: zeros between; setting 6 as it is.
    for (const OutcomeRow& row : outcomeTable) (table.*row.weights)[0] = 0;
    const int second[OutcomeCount] = {500, -200, 300, 1000, 40, 60000, 9000, 9000};
    const int third[OutcomeCount] = {INT_MIN, INT_MAX, INT_MIN, 100, INT_MAX, -5, 77, INT_MIN};
    const int fourth[OutcomeCount] = {0, 0, 0, 0, 0, 0, 0, 65536};
    const int fifth[OutcomeCount] = {1, 0, 0, 0, 1, 0, 0, 65534};
    for (int i = 0; i < OutcomeCount; ++i) {
        (table.*outcomeTable[i].weights)[1] = second[i];
        (table.*outcomeTable[i].weights)[2] = third[i];
        (table.*outcomeTable[i].weights)[3] = fourth[i];
        (table.*outcomeTable[i].weights)[4] = fifth[i];
    }
    return table;
}

void ExpectSameAsTheGame(const MachineTable& table, const char* name) {
    auto outcomes = std::make_unique<OutcomeByDraw>();
    auto entries = std::make_unique<DayTable>();
    ResetHallState();
    hall.table = table;
    for (int type = Center; type <= Classic; ++type) {
        hall.session.machineType = type;
        for (int s = 0; s < SettingCount; ++s) {
            hall.session.setting = s;
            FillOutcomeByDraw(table, s, *outcomes);
            FillDayTable(table, type, s, *entries);
            OutcomeCounts seen{};
            int mismatches = 0;
            for (int r = 0; r < LotteryRange; ++r) {
                const Outcome game = DrawOutcome(r);
                const int kind = game == Miss ? 0 : outcomeTable[game].historyKind;
                const DayEntry entry = entries->entry[r];
                const bool same = (*outcomes)[r] == game && NetOfEntry(entry) == Payout(game) - 3 &&
                                  BigsOfEntry(entry) == (kind == 1 ? 1 : 0) &&
                                  RegsOfEntry(entry) == (kind == 2 ? 1 : 0);
                if (!same && ++mismatches <= 3) {
                    ADD_FAILURE() << name << ", type " << type << ", setting " << s + 1 << ", draw " << r;
                }
                seen[game] += 1;
            }
            EXPECT_EQ(mismatches, 0) << name << ", type " << type << ", setting " << s + 1;
            EXPECT_EQ(CountOutcomes(table, s), seen) << name << ", setting " << s + 1;
        }
    }
}

TEST(LotteryMatch, DefaultTableEveryDrawTypeAndSetting) { ExpectSameAsTheGame(DefaultMachineTable(), "default"); }

TEST(LotteryMatch, EditedTableEveryDrawTypeAndSetting) { ExpectSameAsTheGame(EditedTable(), "edited"); }

}  // namespace
