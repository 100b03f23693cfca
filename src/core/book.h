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
};
