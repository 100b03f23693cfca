// The balance book: one row for every machine that ended, kept in
// data/book.csv and read back by the balance screen and the companion tool.
#pragma once

#include <string>

struct BookRow {
    std::string time;      // local date and time, ISO 8601
    int day = 0;           // the wallet's day counter while the machine was played
    int machineType = 0;   // 1..4
    std::string typeName;  // Center, Ladies, Couple, Classic
    int setting = 0;       // 1..6
    int games = 0;
    int big = 0;
    int reg = 0;
    int grapes = 0;
    int moneyIn = 0;      // thousands of yen put into the machine
    int coinsAtEnd = 0;   // coins in hand when it ended
    int moneyOut = 0;     // thousands of yen the coins were exchanged for
    int fundsAfter = 0;   // the wallet's funds afterwards
    int lendRate = 0;
    int exchangeRate = 0;
    std::string end;      // abandon, closed, history, quit or gameover
    int quickMode = 0;
    int settingDisplay = 0;
    std::string machine;  // the machine's identity (MachineIdentityText); empty in older rows
    // A machine of the hall floor: its number, the hall day and the day's
    // kind (ordinary, event, collection); all three empty for a machine of 1 to 4.
    std::string floorMachine;
    std::string hallDay;
    std::string dayKind;
    // The choice of that machine as the player could weigh it when sitting
    // down: the expected net coins a game of the machine chosen and of the
    // best free one then, from their counters (empty in a row without them).
    std::string choiceWorth;
    std::string bestWorth;
};

// The book's columns in file order: the header's names, and the field of a
// row each one holds (a text or a number). The writer, the reader and the
// header all go by this table.
struct BookColumn {
    const char* name;
    std::string BookRow::*text;
    int BookRow::*number;
};

inline constexpr BookColumn bookColumns[] = {
    {"time", &BookRow::time, nullptr},
    {"day", nullptr, &BookRow::day},
    {"type", nullptr, &BookRow::machineType},
    {"type_name", &BookRow::typeName, nullptr},
    {"setting", nullptr, &BookRow::setting},
    {"games", nullptr, &BookRow::games},
    {"big", nullptr, &BookRow::big},
    {"reg", nullptr, &BookRow::reg},
    {"grapes", nullptr, &BookRow::grapes},
    {"money_in", nullptr, &BookRow::moneyIn},
    {"coins_end", nullptr, &BookRow::coinsAtEnd},
    {"money_out", nullptr, &BookRow::moneyOut},
    {"funds_after", nullptr, &BookRow::fundsAfter},
    {"lend_rate", nullptr, &BookRow::lendRate},
    {"exchange_rate", nullptr, &BookRow::exchangeRate},
    {"end", &BookRow::end, nullptr},
    {"quick_mode", nullptr, &BookRow::quickMode},
    {"setting_display", nullptr, &BookRow::settingDisplay},
    {"machine", &BookRow::machine, nullptr},
    // Only a row of the floor's machine has these: a row of 1 to 4 ends before them.
    {"floor_machine", &BookRow::floorMachine, nullptr},
    {"hall_day", &BookRow::hallDay, nullptr},
    {"day_kind", &BookRow::dayKind, nullptr},
    {"choice_worth", &BookRow::choiceWorth, nullptr},
    {"best_worth", &BookRow::bestWorth, nullptr},
};
inline constexpr int BookColumnCount = sizeof bookColumns / sizeof bookColumns[0];
inline constexpr int BookFloorColumns = 5;
// A floor machine's row without the choice's worth ends after its kind of day.
inline constexpr int BookFloorWithoutChoiceColumns = BookColumnCount - 2;
// The columns every row holds; a row of an older book ends there, and the
// later ones take their defaults.
inline constexpr int BookRequiredColumns = 18;
// The columns of a row of 1 to 4; a floor machine's row has every column.
inline constexpr int BookPlainColumnCount = BookColumnCount - BookFloorColumns;
// A row holds the required columns, those of 1 to 4, a floor machine's
// without the choice's worth, or every one.
constexpr bool IsBookRowLength(int columns) {
    return columns == BookRequiredColumns || columns == BookPlainColumnCount ||
           columns == BookFloorWithoutChoiceColumns || columns == BookColumnCount;
}
