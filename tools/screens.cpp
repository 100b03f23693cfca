// Pictures of the play screens for looking at by eye: sets up a few hall
// states, plays real games on the headless kit and writes the status
// screen, the reveal panel, the odds table and the setting estimate as PNG
// files; with "en", the English screens, named *_en.png.
//
//   tool_screens OUTPUT_FOLDER [ja|en]
//
// Machine tables are read from data/ in the working folder (created with
// their defaults when missing), the lamps from data/nasi*.png there; run it
// from a scratch folder holding a copy of the lamp images to leave the
// project's data/ untouched.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/balance.h"
#include "core/hall_state.h"
#include "core/outcomes.h"
#include "display/display.h"
#include "entrance/entrance.h"
#include "files/files.h"
#include "record/record.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "play/play.h"
#include "text/text.h"

#ifndef ZELVANE_CATALOG_FOLDER
#define ZELVANE_CATALOG_FOLDER "locale"
#endif

namespace {

// Plays `games` quick games the way the play loop does: a status screen
// before each (it takes the slump samples), an investment when coins run short.
void PlayGames(int games) {
    MachineSession& m = hall.session;
    for (int i = 0; i < games && m.gamesPlayed < 8000; ++i) {
        DrawStatusScreen();
        ScreenFlip();
        if (m.coins < 3) {
            m.investment += 1;
            m.coins += hall.wallet.lendRate;
            if (m.historyCount < HistorySize) m.history[m.historyCount++] = {3, m.gamesSinceBonus};
        }
        PlayOneGame();
    }
    DrawStatusScreen();
}

std::string chosenLanguage;

// A fresh hall, in the language asked for (the hall's reset brings back Japanese).
void ResetHall() {
    ResetHallState();
    SetLanguage(chosenLanguage);
}

// A machine of `type` at setting index `setting`, just installed.
bool Install(int type, int setting) {
    ResetHall();
    hall.bigFont = CreateFontToHandle(nullptr, 40, 3, -1, -1, -1, 0, -1);
    hall.smallFont = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1);
    hall.quickMode = 1;
    hall.wallet = {.funds = 120, .gameOverCount = 1, .lendRate = 50, .exchangeRate = 56, .days = 7,
                   .bestDays = 12, .bestFunds = 180, .bestCoinsInHand = 2460, .bestDifference = 2310};
    hall.session.machineType = type;
    hall.session.setting = setting;
    hall.session.investment = 1;
    hall.session.coins = hall.wallet.lendRate;
    if (ReadMachineTable()) return false;
    const std::string lamp = "data/nasi" + std::to_string(type) + ".png";
    hall.lampOffImage = LoadGraph(lamp.c_str());
    return true;
}

std::string suffix;  // "_en" for the English screens, and so on

bool Save(const std::string& folder, const char* name) {
    std::string file = name;
    file.insert(file.rfind('.'), suffix);
    const std::string path = folder + "/" + file;
    if (!headless::SavePng(path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string language = argc == 3 ? argv[2] : Language::Japanese;
    if (argc < 2 || argc > 3 || !IsLanguage(language)) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [%s]\n", argv[0], LanguageChoices().c_str());
        return 2;
    }
    const std::string out = argv[1];
    if (language != Language::Japanese) {
        std::string problem;
        if (!LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        suffix = "_" + language;
    }
    chosenLanguage = language;
    SetLanguage(language);
    headless::Reset();
    headless::SeedRand(20240611);
    // Many thousands of games pass many virtual minutes.
    headless::SetTimeLimit(INT_MAX);
    if (DxLib_Init() == -1) return 1;
    SetDrawScreen(DX_SCREEN_BACK);
    bool ok = true;

    // The entrance of a hall with 100 thousand yen, as the wallet file in data/ says.
    ResetHall();
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    if (!headless::Frames().empty()) {
        ok = Save(out, "entrance.png") && ok;
    }

    // A fresh machine: every rate 1/0, no graph, no history.
    ok = Install(Center, 0) && ok;
    DrawStatusScreen();
    ok = Save(out, "status_fresh.png") && ok;

    // Well into a day with the setting shown.
    ok = Install(Ladies, 3) && ok;
    hall.settingDisplay = 1;
    PlayGames(3456);
    ok = Save(out, "status_playing.png") && ok;

    ShowRevealPanel("今の台を捨てます");
    ok = Save(out, "reveal.png") && ok;

    ShowOddsTable();
    ok = Save(out, "odds_table.png") && ok;

    // The pause menu's setting estimate, well into a day at setting 6.
    ok = Install(Center, 5) && ok;
    PlayGames(7000);
    SettingOdds odds;
    ok = !ReadSettingOdds(odds) && ok;
    ShowSettingEstimate(odds);
    ok = Save(out, "estimate.png") && ok;

    // A whole day: the graph across the full width, the hall about to close.
    ok = Install(Classic, 5) && ok;
    PlayGames(8000);
    ok = Save(out, "status_closing.png") && ok;
    ShowRevealPanel("お疲れ様でした");
    ok = Save(out, "reveal_closing.png") && ok;

    // A week of machines in the balance book: abandoned after a few thousand
    // games each, the funds going up and down.
    std::vector<BookRow> book;
    int funds = 30;
    for (int i = 0; i < 40; ++i) {
        ok = Install(Center + i % 4, GetRand(5)) && ok;
        hall.wallet.funds = funds;
        PlayGames(500 + GetRand(4000));
        const MachineSession& m = hall.session;
        BookRow row;
        row.machineType = m.machineType;
        row.setting = m.setting + 1;
        row.games = m.gamesPlayed;
        row.big = m.bigCount;
        row.reg = m.regCount;
        row.moneyIn = m.investment;
        row.coinsAtEnd = m.coins;
        row.moneyOut = m.coins / hall.wallet.exchangeRate;
        row.lendRate = hall.wallet.lendRate;
        row.exchangeRate = hall.wallet.exchangeRate;
        funds += row.moneyOut - row.moneyIn;
        row.fundsAfter = funds;
        book.push_back(row);
    }
    ShowBalanceScreen(book, true);
    TypeTables tables;
    tables.fill(DefaultMachineTable());
    DrawBalanceLuck(SummarizeLuck(book, tables));
    ok = Save(out, "balance.png") && ok;
    ShowBalanceScreen({}, false);
    ok = Save(out, "balance_empty.png") && ok;

    DxLib_End();
    return ok ? 0 : 1;
}
