// The ends of a machine: settlement of the coins in hand, and game over.
// Each saves the wallet and the machine's row in the balance book together,
// as soon as the money is settled and before any screen waits for a key.
#include <cstdio>
#include <string>

#include "core/book.h"
#include "core/hall_state.h"
#include "core/saturate.h"
#include "files/files.h"
#include "record/record.h"
#include "kit/kit.h"
#include "text/text.h"
#include "play/play.h"

namespace {

// Told on the screen that follows a save that failed.
constexpr const char* NotSavedLine = TrLater("資金ファイルを保存できません");
// Told instead when nothing of the end could be saved: the machine stays kept.
constexpr const char* NotSettledLine = TrLater("精算を保存できません：この台は打ちかけのまま残ります");

const char* EndName(MachineEnd end) {
    switch (end) {
    case MachineEnd::Abandoned: return "abandon";
    case MachineEnd::Closed: return "closed";
    case MachineEnd::HistoryFull: return "history";
    case MachineEnd::GameOver: return "gameover";
    default: return "quit";
    }
}

// The book's row for the machine being left, with the wallet as it now
// stands; `day` is the day the machine was played on.
BookRow MachineRow(MachineEnd end, int day) {
    const MachineSession& m = hall.session;
    const Wallet& w = hall.wallet;
    DATEDATA date{};
    GetDateTime(&date);
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d", date.Year, date.Mon, date.Day, date.Hour,
                  date.Min, date.Sec);
    BookRow row;
    row.time = time;
    row.day = day;
    row.machineType = m.machineType;
    row.typeName = MachineTypeName(m.machineType);
    row.setting = m.setting + 1;
    row.games = m.gamesPlayed;
    row.big = m.bigCount;
    row.reg = m.regCount;
    row.grapes = m.grapeCount;
    row.moneyIn = m.investment;
    row.coinsAtEnd = m.coins;
    row.moneyOut = m.exchanged;
    row.fundsAfter = w.funds;
    row.lendRate = w.lendRate;
    row.exchangeRate = w.exchangeRate;
    row.end = EndName(end);
    row.quickMode = hall.quickMode;
    row.settingDisplay = hall.settingDisplay;
    row.machine = MachineIdentityText(hall.kept.identity);
    if (hall.floor.playing) {
        const FloorState& floor = hall.floor.state;
        row.floorMachine = std::to_string(floor.seat + 1);
        row.hallDay = std::to_string(floor.day);
        row.dayKind = DayKindName(floor.kind);
        // The choice of this machine, as it was weighed when the player sat down.
        if (hall.floor.choiceCount > 0 && hall.floor.choices[hall.floor.choiceCount - 1].machine == floor.seat) {
            const FloorChoice& choice = hall.floor.choices[hall.floor.choiceCount - 1];
            char worth[32];
            std::snprintf(worth, sizeof worth, "%.4f", choice.worth);
            row.choiceWorth = worth;
            std::snprintf(worth, sizeof worth, "%.4f", choice.bestWorth);
            row.bestWorth = worth;
        }
    }
    return row;
}

// Draws the line of a failed save at (x, y) when the last save failed.
void TellNotSaved(int x, int y) {
    if (hall.kept.notSettled) {
        DrawString(x, y, Tr(NotSettledLine), GetColor(255, 255, 255), 0);
    } else if (hall.files.walletSaveFailed) {
        DrawString(x, y, Tr(NotSavedLine), GetColor(255, 255, 255), 0);
    }
}

// Game over, saved with `before` as the wallet to go back to when nothing of
// it can be saved.
void GameOverFrom(const Wallet& before);

}  // namespace

void SettleMachine(MachineEnd end) {
    Wallet& w = hall.wallet;
    MachineSession& m = hall.session;
    const unsigned white = GetColor(255, 255, 255);
    const int oldFunds = w.funds;
    // The kept file as the machine now stands, should its end not be saved.
    KeepMachine();
    const Wallet before = w;

    ClearDrawScreen();
    DrawFormatString(200, 40, white, Tr("投資 %d千円"), m.investment);
    // An edited wallet can hold a rate of 0 or less: then nothing is exchanged.
    const int cash = w.exchangeRate > 0 ? m.coins / w.exchangeRate : 0;
    DrawFormatString(200, 80, white, TrCount("%d枚→%d千円", m.coins), m.coins, cash);
    m.exchanged = cash;
    w.funds = ClampToInt(int64_t{w.funds} + cash - m.investment);
    if (w.funds > w.bestFunds) w.bestFunds = w.funds;
    if (w.days > w.bestDays) w.bestDays = w.days;

    if (w.funds < oldFunds) {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (▼%d千円)"), oldFunds, w.funds,
                         SaturatingSub(oldFunds, w.funds));
    } else if (w.funds > oldFunds) {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (＋%d千円)"), oldFunds, w.funds,
                         SaturatingSub(w.funds, oldFunds));
    } else {
        DrawFormatString(100, 200, white, Tr("資金計 %d千円→%d千円 (変わらず)"), oldFunds, w.funds);
    }

    // Funds of exactly 0 end in a game over, which saves this machine with
    // the wallet it leaves; a window already gone settles the machine alone.
    const bool gameOver = w.funds == 0 && ProcessMessage() != -1;
    const bool windowGone = !gameOver && SaveMachineEnd(MachineRow(end, w.days), before);
    if (!gameOver) TellNotSaved(100, 260);
    ScreenFlip();
    if (windowGone) return;
    // The settlement screen stays up until the game over draws over it.
    if (gameOver) {
        GameOverFrom(before);
        return;
    }
    WaitKey();
}

void GameOver() {
    KeepMachine();
    GameOverFrom(hall.wallet);
}

namespace {

void GameOverFrom(const Wallet& before) {
    Wallet& w = hall.wallet;
    const unsigned white = GetColor(255, 255, 255);

    const int day = w.days;
    // A machine of the floor keeps its setting to the floor's closing.
    const bool fromTheFloor = hall.floor.playing;
    w.gameOverCount = SaturatingAdd(w.gameOverCount, 1);
    if (w.days > w.bestDays) w.bestDays = w.days;
    w.funds = StartingFunds;
    w.days = 0;
    const int count = w.gameOverCount;  // shown even when the end is not saved
    SaveMachineEnd(MachineRow(MachineEnd::GameOver, day), before);

    ClearDrawScreen();
    DrawString(200, 100, Tr("資金が底を尽きました"), white, 0);
    DrawFormatString(200, 200, white, Tr("%d回目のゲームオーバー"), count);
    TellNotSaved(200, 300);
    ScreenFlip();
    WaitKey();

    if (fromTheFloor) return;
    ClearDrawScreen();
    DrawString(200, 100, Tr("終了します"), white, 0);
    DrawFormatStringToHandle(200, 230, white, hall.bigFont, Tr("設定は%dでした"), hall.session.setting + 1);
    TellNotSaved(200, 300);
    ScreenFlip();
    WaitKey();
}

}  // namespace
