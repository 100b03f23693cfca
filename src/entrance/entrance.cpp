// The hall's entrance and the installation of the chosen machine.
//
// [SECTION] the screen: rows, keys and rate entries as tables
// [SECTION] the entrance: clearing, wallet, screen, waits, key loop
// [SECTION] the installation
#include "entrance/entrance.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/hall_state.h"
#include "core/saturate.h"
#include "display/display.h"
#include "files/files.h"
#include "kit/kit.h"

namespace {

// [SECTION] the screen: rows, keys and rate entries as tables

enum class RowKind { Fixed, Funds, Rates, Mode };

struct EntranceRow {
    int x, y;
    RowKind kind;
    const char* text;              // the text, the format, or the mode's OFF text
    const char* onText = nullptr;  // Mode: the text while the flag is 1
    int HallState::*flag = nullptr;
};

// In drawing order.
constexpr EntranceRow Rows[] = {
    {20, 20, RowKind::Fixed, "ベル・ピエロ・中段チェリー・重複チェリーはすべてこぼします"},
    {20, 40, RowKind::Fixed, "毎日少なくとも千円は使います"},
    {150, 80, RowKind::Funds, "現在の手持ち資金 %d千円"},
    {150, 100, RowKind::Rates, "千円＝%d枚 千円単位%d.%d枚交換(%d枚で千円)"},
    {100, 300, RowKind::Fixed, "無音中央告知タイプ→1キーを押下でスタート"},
    {100, 320, RowKind::Fixed, "告知音付き女性向け→2"},
    {100, 340, RowKind::Fixed, "幸せな２人の方向け→3"},
    {100, 360, RowKind::Fixed, "古典が好きな方向け→4"},
    {150, 400, RowKind::Fixed, "ESCキー　押下でゲーム終了"},
    {150, 420, RowKind::Fixed, "Kキーで貸出枚数変更"},
    {150, 440, RowKind::Fixed, "Mキーで交換枚数変更"},
    {150, 140, RowKind::Mode, "設定表示モードOFFです(TABキーで切替)", "設定表示モードONです(TABキーで切替)",
     &HallState::settingDisplay},
    {150, 180, RowKind::Mode, "クイックモードOFFです(Qキーで切替)", "クイックモードONです(Qキーで切替)",
     &HallState::quickMode},
    {150, 260, RowKind::Fixed, "Bキーで収支表"},
};

struct RateEntry {
    const char* prompt;
    int max;
    int Wallet::*rate;
};

constexpr int RateMin = 3;
constexpr RateEntry LendRateEntry = {"千円でのメダルの貸出枚数を入力してください", 1000, &Wallet::lendRate};
constexpr RateEntry ExchangeRateEntry = {"千円に交換できるメダルの枚数を入力してください", 3000, &Wallet::exchangeRate};

enum class KeyAction { Toggle, Rate, Leave, Install, Balance };

struct EntranceKey {
    int code;
    int otherCode;  // a second key with the same meaning, or 0
    KeyAction action;
    int HallState::*flag = nullptr;  // Toggle
    const RateEntry* rate = nullptr;  // Rate
    int machineType = 0;              // Install
};

// Tested in this order; the first key down wins.
constexpr EntranceKey Keys[] = {
    {KEY_INPUT_Q, 0, KeyAction::Toggle, &HallState::quickMode},
    {KEY_INPUT_K, 0, KeyAction::Rate, nullptr, &LendRateEntry},
    {KEY_INPUT_M, 0, KeyAction::Rate, nullptr, &ExchangeRateEntry},
    {KEY_INPUT_TAB, 0, KeyAction::Toggle, &HallState::settingDisplay},
    {KEY_INPUT_ESCAPE, 0, KeyAction::Leave},
    {KEY_INPUT_NUMPAD1, KEY_INPUT_1, KeyAction::Install, nullptr, nullptr, Center},
    {KEY_INPUT_NUMPAD2, KEY_INPUT_2, KeyAction::Install, nullptr, nullptr, Ladies},
    {KEY_INPUT_NUMPAD3, KEY_INPUT_3, KeyAction::Install, nullptr, nullptr, Couple},
    {KEY_INPUT_NUMPAD4, KEY_INPUT_4, KeyAction::Install, nullptr, nullptr, Classic},
    {KEY_INPUT_B, 0, KeyAction::Balance},
};

// Lines about the data files, in the free rows under the modes: the first
// two that apply, most pressing first.
constexpr int NoticeX = 150;
constexpr int NoticeRows[] = {220, 240};

enum class NoticeKind { WalletUnreadable, WalletNotSaved, WalletValuesMissing, MachineFileUnreadable,
                        MachineValuesMissing };

struct FileNotice {
    NoticeKind kind;
    const char* text;  // a format where the line counts something
};

constexpr FileNotice Notices[] = {
    {NoticeKind::WalletUnreadable, "資金ファイルを読めません：初期値で遊び、保存しません"},
    {NoticeKind::WalletNotSaved, "資金ファイルを保存できません：次の保存でやり直します"},
    {NoticeKind::WalletValuesMissing, "資金ファイルに無い値%d個を初期値で補いました"},
    {NoticeKind::MachineFileUnreadable, "機種%dのファイルを読めず初期値で遊びました"},
    {NoticeKind::MachineValuesMissing, "機種%dのファイルに無い値が%d個ありました"},
};

unsigned White() { return GetColor(255, 255, 255); }

// [SECTION] the entrance: clearing, wallet, screen, waits, key loop

// The previous machine's figures go; its coins, setting, table and history
// stay until the next installation replaces them.
void ClearMachineFigures() {
    MachineSession& s = hall.session;
    for (int& sample : s.slumpSamples) sample = 0;
    s.gamesPlayed = 0;
    s.gamesSinceBonus = 0;
    s.bigCount = 0;
    s.regCount = 0;
    s.grapeCount = 0;
    s.singleBigCount = 0;
    s.cherryBigCount = 0;
    s.singleRegCount = 0;
    s.cherryRegCount = 0;
    s.difference = 0;
    s.investment = 1;  // the first 1000 yen, which every machine costs
    s.maxCoinsInHand = 0;
    s.maxDifference = 0;
    s.minDifference = 0;
    s.exchanged = 0;
}

bool Applies(NoticeKind kind) {
    const FileStatus& f = hall.files;
    switch (kind) {
    case NoticeKind::WalletUnreadable: return f.walletUnreadable;
    case NoticeKind::WalletNotSaved: return f.walletSaveFailed;
    case NoticeKind::WalletValuesMissing: return f.walletValuesMissing > 0;
    case NoticeKind::MachineFileUnreadable: return f.machineFileUnreadable;
    case NoticeKind::MachineValuesMissing: return !f.machineFileUnreadable && f.machineValuesMissing > 0;
    }
    return false;
}

void DrawFileNotices() {
    const FileStatus& f = hall.files;
    int row = 0;
    for (const FileNotice& notice : Notices) {
        if (row == sizeof NoticeRows / sizeof NoticeRows[0]) return;
        if (!Applies(notice.kind)) continue;
        const int y = NoticeRows[row++];
        switch (notice.kind) {
        case NoticeKind::WalletValuesMissing:
            DrawFormatString(NoticeX, y, White(), notice.text, f.walletValuesMissing);
            break;
        case NoticeKind::MachineFileUnreadable:
            DrawFormatString(NoticeX, y, White(), notice.text, f.machineType);
            break;
        case NoticeKind::MachineValuesMissing:
            DrawFormatString(NoticeX, y, White(), notice.text, f.machineType, f.machineValuesMissing);
            break;
        default:
            DrawString(NoticeX, y, notice.text, White(), 0);
            break;
        }
    }
}

void DrawEntranceScreen() {
    ClearDrawScreen();
    const unsigned white = White();
    const Wallet& w = hall.wallet;
    for (const EntranceRow& row : Rows) {
        switch (row.kind) {
        case RowKind::Fixed:
            DrawString(row.x, row.y, row.text, white, 0);
            break;
        case RowKind::Funds:
            DrawFormatString(row.x, row.y, white, row.text, w.funds);
            break;
        case RowKind::Rates:
            DrawFormatString(row.x, row.y, white, row.text, w.lendRate, w.exchangeRate / 10, w.exchangeRate % 10,
                             w.exchangeRate);
            break;
        case RowKind::Mode:
            DrawString(row.x, row.y, hall.*row.flag == 1 ? row.onText : row.text, white, 0);
            break;
        }
    }
    DrawFileNotices();
    ScreenFlip();
}

// The listed keys, for a browser's touch keys.
void TellEntranceKeys() {
    std::vector<int> codes;
    for (const EntranceKey& key : Keys) {
        codes.push_back(key.code);
        if (key.otherCode != 0) codes.push_back(key.otherCode);
    }
    SetScreenKeys(codes.data(), static_cast<int>(codes.size()));
}

const EntranceKey* FirstListedKeyDown() {
    for (const EntranceKey& key : Keys) {
        if (CheckHitKey(key.code) == 1) return &key;
        if (key.otherCode != 0 && CheckHitKey(key.otherCode) == 1) return &key;
    }
    return nullptr;
}

// True when the window is gone. The entry answers below its smallest value
// only then; the old rate stays and nothing is written.
bool EnterRate(const RateEntry& entry) {
    const unsigned white = White();
    ClearDrawScreen();
    DrawString(100, 200, entry.prompt, white, 0);
    DrawString(320, 300, "→", white, 0);
    ScreenFlip();
    const int value = KeyInputNumber(340, 300, entry.max, RateMin, 0);
    if (value < RateMin) return true;
    hall.wallet.*entry.rate = value;
    return WriteWallet();
}

// The balance screen until a key is pressed.
void ShowBalance() {
    bool found = false;
    const std::vector<BookRow> rows = ReadBook(DataPath("book.csv"), found);
    ShowBalanceScreen(rows, found);
    ScreenFlip();
    WaitKey();
}

// [SECTION] the installation

// Index 0..5 of the setting, drawn against the running sums of the odds in
// the order setting 6 down to 2; what is left of 100 is setting 1. The sums
// are kept wide so that edited odds near the integer limit cannot overflow.
int DrawSetting(const SettingOdds& odds) {
    const int r = GetRand(99);
    int64_t sum = 0;
    for (int s = 5; s >= 1; --s) {
        sum += odds.weight[s];
        if (r < sum) return s;
    }
    return 0;
}

}  // namespace

void RunEntrance() {
    ClearMachineFigures();
    if (ReadWallet()) return;
    for (;;) {
        DrawEntranceScreen();
        TellEntranceKeys();
        // A key still held from the screen before must not count as a
        // choice. A closed window only ends the wait; the key loop meets it
        // at its own poll.
        WaitKey();
        const EntranceKey* key;
        while ((key = FirstListedKeyDown()) == nullptr) {
            Sleep(1);
            if (ProcessMessage() == -1) return;
        }
        switch (key->action) {
        case KeyAction::Toggle:
            hall.*key->flag = hall.*key->flag == 1 ? 0 : 1;
            break;
        case KeyAction::Rate:
            if (EnterRate(*key->rate)) return;
            break;
        case KeyAction::Leave:
            hall.quitRequested = 1;
            return;
        case KeyAction::Balance:
            ShowBalance();
            break;
        case KeyAction::Install:
            hall.session.machineType = key->machineType;
            InstallMachine();
            return;
        }
    }
}

void InstallMachine() {
    WaitTimer(200);
    if (ReadMachineTable()) return;
    if (ProcessMessage() == -1) return;
    SettingOdds odds{};
    if (ReadSettingOdds(odds)) return;
    hall.session.setting = DrawSetting(odds);
    hall.session.coins = hall.wallet.lendRate;
    hall.wallet.days = SaturatingAdd(hall.wallet.days, 1);
    hall.session.historyCount = 0;
    for (HistoryEntry& entry : hall.session.history) entry = HistoryEntry{};

    DeleteGraph(hall.lampOnImage, 0);
    DeleteGraph(hall.lampOffImage, 0);
    const std::string type = std::to_string(hall.session.machineType);
    hall.lampOnImage = LoadGraph(DataPath(("lamp" + type + ".png").c_str()).c_str(), 0);
    hall.lampOffImage = LoadGraph(DataPath(("nasi" + type + ".png").c_str()).c_str(), 0);
    DeleteSoundMem(hall.noticeSound, 0);
    hall.noticeSound = LoadSoundMem(DataPath("oto.wav").c_str(), 3, -1);
}
