// The hall's entrance and the installation of the chosen machine.
//
// [SECTION] the screen: rows, keys and rate entries as tables
// [SECTION] the entrance: clearing, wallet, screen, waits, key loop
// [SECTION] the installation
#include "entrance/entrance.h"
#include "entrance/entrance_local.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/hall_state.h"
#include "core/outcomes.h"
#include "core/saturate.h"
#include "core/setting_draw.h"
#include "analysis/balance.h"
#include "display/display.h"
#include "files/files.h"
#include "record/record.h"
#include "kit/kit.h"
#include "play/play.h"
#include "text/text.h"

namespace {

// [SECTION] the screen: rows, keys and rate entries as tables

enum class RowKind { Fixed, Funds, Rates, Mode, Sound, LanguageKey, Kept, QuickSpeed };

struct EntranceRow {
    int x, y;
    RowKind kind;
    const char* text;              // the text, the format, or the mode's OFF text
    const char* onText = nullptr;  // Mode: the text while the flag is 1
    int HallState::*flag = nullptr;
};

// In drawing order.
constexpr EntranceRow Rows[] = {
    {20, 20, RowKind::Fixed, TrLater("ベル・ピエロ・中段チェリー・重複チェリーはすべてこぼします")},
    {20, 40, RowKind::Fixed, TrLater("毎日少なくとも千円は使います")},
    {150, 80, RowKind::Funds, TrLater("現在の手持ち資金 %d千円")},
    {150, 100, RowKind::Rates, TrLater("千円＝%d枚 千円単位%d.%d枚交換(%d枚で千円)")},
    {100, 300, RowKind::Fixed, machineTypes[0].entranceLine},
    {100, 320, RowKind::Fixed, machineTypes[1].entranceLine},
    {100, 340, RowKind::Fixed, machineTypes[2].entranceLine},
    {100, 360, RowKind::Fixed, machineTypes[3].entranceLine},
    {150, 400, RowKind::Fixed, TrLater("ESCキー　押下でゲーム終了")},
    {150, 420, RowKind::Fixed, TrLater("Kキーで貸出枚数変更")},
    {150, 440, RowKind::Fixed, TrLater("Mキーで交換枚数変更")},
    {150, 140, RowKind::Mode, TrLater("設定表示モードOFFです(TABキーで切替)"), TrLater("設定表示モードONです(TABキーで切替)"),
     &HallState::settingDisplay},
    {150, 180, RowKind::Mode, TrLater("クイックモードOFFです(Qキーで切替)"), TrLater("クイックモードONです(Qキーで切替)"),
     &HallState::quickMode},
    {150, 200, RowKind::QuickSpeed, TrLater("クイックの速さ %s(Wキーで切替)")},
    {150, 120, RowKind::Fixed, TrLater("F1キーでキーの説明")},
    {150, 260, RowKind::Fixed, TrLater("Bキーで収支表")},
    {150, 160, RowKind::Sound, TrLater("音ありです(Vキーで消音)"), TrLater("消音中です(Vキーで音あり)"), &HallState::mute},
    // Names the next language in that language, so that a player who cannot
    // read this one finds it: "LキーでEnglish", "L: 日本語".
    {150, 460, RowKind::LanguageKey, TrLater("Lキーで%s")},
    {150, 120, RowKind::Fixed, TrLater("Hキーでホールの台を選ぶ")},
    // Only while a kept machine waits: its type, games, coins and money put in.
    {20, 280, RowKind::Kept, TrLaterCount("打ちかけの台 %s %dゲーム %d枚 投資%d千円 Cで続き Rで精算")},
};

// Said when a key would start another machine while a kept one waits.
constexpr int KeptRefusedX = 100;
constexpr int KeptRefusedY = 380;
constexpr const char* KeptRefusedLine = TrLater("打ちかけの台があります：Cで続きを遊ぶかRで精算してください");

struct RateEntry {
    const char* prompt;
    int max;
    int Wallet::*rate;
};

constexpr RateEntry LendRateEntry = {TrLater("千円でのメダルの貸出枚数を入力してください"), LendRateMax, &Wallet::lendRate};
constexpr RateEntry ExchangeRateEntry = {TrLater("千円に交換できるメダルの枚数を入力してください"), ExchangeRateMax,
                                         &Wallet::exchangeRate};

enum class KeyAction { Toggle, Rate, Leave, Install, Floor, Balance, Language, Mute, Help, ContinueKept, SettleKept, Speed };

struct EntranceKey {
    int code;
    int otherCode;  // a second key with the same meaning, or 0
    KeyAction action;
    int HallState::*flag = nullptr;  // Toggle
    const RateEntry* rate = nullptr;  // Rate
    int machineType = 0;              // Install
    const char* keyName = "";         // as the key help prints it
    const char* help = "";            // what it does, for the key help
};

// The keypad key and the main key of a machine type's digit.
constexpr EntranceKey InstallKey(const MachineTypeRow& type) {
    constexpr int padKeys[] = {KEY_INPUT_NUMPAD1, KEY_INPUT_NUMPAD2, KEY_INPUT_NUMPAD3, KEY_INPUT_NUMPAD4};
    constexpr int mainKeys[] = {KEY_INPUT_1, KEY_INPUT_2, KEY_INPUT_3, KEY_INPUT_4};
    constexpr const char* names[] = {"1", "2", "3", "4"};
    return {padKeys[type.key - '1'], mainKeys[type.key - '1'], KeyAction::Install, nullptr, nullptr, type.type,
            names[type.key - '1'], TrLater("%sの台で遊ぶ")};
}

// Tested in this order; the first key down wins.
constexpr EntranceKey Keys[] = {
    {KEY_INPUT_Q, 0, KeyAction::Toggle, &HallState::quickMode, nullptr, 0, "Q", TrLater("クイックモードの切替")},
    {KEY_INPUT_K, 0, KeyAction::Rate, nullptr, &LendRateEntry, 0, "K", TrLater("貸出枚数の変更")},
    {KEY_INPUT_M, 0, KeyAction::Rate, nullptr, &ExchangeRateEntry, 0, "M", TrLater("交換枚数の変更")},
    {KEY_INPUT_TAB, 0, KeyAction::Toggle, &HallState::settingDisplay, nullptr, 0, "TAB", TrLater("設定表示モードの切替")},
    {KEY_INPUT_ESCAPE, 0, KeyAction::Leave, nullptr, nullptr, 0, "ESC", TrLater("ゲーム終了")},
    InstallKey(machineTypes[0]),
    InstallKey(machineTypes[1]),
    InstallKey(machineTypes[2]),
    InstallKey(machineTypes[3]),
    {KEY_INPUT_B, 0, KeyAction::Balance, nullptr, nullptr, 0, "B", TrLater("収支表を見る")},
    {KEY_INPUT_L, 0, KeyAction::Language, nullptr, nullptr, 0, "L", TrLater("次の言語へ")},
    {KEY_INPUT_V, 0, KeyAction::Mute, nullptr, nullptr, 0, "V", TrLater("音の切替")},
    {KEY_INPUT_W, 0, KeyAction::Speed, nullptr, nullptr, 0, "W", TrLater("クイックの速さの切替")},
    {KEY_INPUT_F1, 0, KeyAction::Help, nullptr, nullptr, 0, "F1", TrLater("この説明")},
    {KEY_INPUT_C, 0, KeyAction::ContinueKept, nullptr, nullptr, 0, "C", TrLater("打ちかけの台を続ける")},
    {KEY_INPUT_R, 0, KeyAction::SettleKept, nullptr, nullptr, 0, "R", TrLater("打ちかけの台を精算する")},
    {KEY_INPUT_H, 0, KeyAction::Floor, nullptr, nullptr, 0, "H", TrLater("ホールの台を選ぶ")},
};

// Keys that only a kept machine answers, and keys that would change what it
// was played with (another machine, the rates), which it refuses.
bool ForKeptOnly(KeyAction action) { return action == KeyAction::ContinueKept || action == KeyAction::SettleKept; }
bool RefusedWhileKept(KeyAction action) {
    return action == KeyAction::Install || action == KeyAction::Floor || action == KeyAction::Rate;
}

// Lines about the data files, in the free rows under the modes: the first
// two that apply, most pressing first.
constexpr int NoticeX = 150;
constexpr int NoticeRows[] = {220, 240};

enum class NoticeKind { WalletUnreadable, WalletNotSaved, WalletValuesMissing, MachineFileUnreadable,
                        MediaNotLoaded, MediaUnreadable, MachineValuesMissing, BookNotWritten, KeptSetAside,
                        JournalSetAside, WalletRatesRefused, LampMoved };

struct FileNotice {
    NoticeKind kind;
    const char* text;  // a format where the line counts something
};

constexpr FileNotice Notices[] = {
    {NoticeKind::WalletUnreadable, TrLater("資金ファイルを読めません：初期値で遊び、保存しません")},
    {NoticeKind::WalletNotSaved, TrLater("資金ファイルを保存できません：次の保存でやり直します")},
    {NoticeKind::BookNotWritten, TrLater("収支表book.csvに書けません(%s)：詳細はzelvane.log")},
    {NoticeKind::KeptSetAside, TrLater("読めない打ちかけの台を.bakに移しました：詳細はzelvane.log")},
    {NoticeKind::JournalSetAside, TrLater("壊れた途中の保存を使わず.bakに移しました")},
    {NoticeKind::WalletValuesMissing, TrLater("資金ファイルに無く初期値にした値：%s")},
    {NoticeKind::WalletRatesRefused, TrLater("範囲外で初期値にした資金ファイルの値：%s")},
    {NoticeKind::LampMoved, TrLater("機種%dのランプは画面外のため%d,%dに移しました")},
    {NoticeKind::MachineFileUnreadable, TrLater("機種%dのファイルを読めず初期値で遊びました")},
    {NoticeKind::MediaNotLoaded, TrLater("読めずに遊んだ画像・音：%s")},
    {NoticeKind::MediaUnreadable, TrLater("読めない画像・音：%s")},
    {NoticeKind::MachineValuesMissing, TrLaterCount("機種%dのファイルに無い値が%d個ありました")},
};

// The lamp images and the notice sound of a machine type, in loading order.
struct MediaFile {
    const char* MachineTypeRow::*image;  // nullptr: the notice sound, the same for every type
    int bit;                             // in FileStatus::mediaNotLoaded
};
constexpr const char* NoticeSoundFile = "oto.wav";
constexpr MediaFile MediaFiles[] = {
    {&MachineTypeRow::lampOnImage, 1}, {&MachineTypeRow::lampOffImage, 2}, {nullptr, 4}};

const char* MediaName(const MediaFile& media, int type) {
    return media.image ? MachineTypeOf(type).*media.image : NoticeSoundFile;
}

// A bit of FileStatus::mediaUnreadable: two lamps a type, then the sound.
int MediaIndex(const MediaFile& media, int type) {
    if (!media.image) return 2 * Classic;
    return 2 * (type - Center) + (media.image == &MachineTypeRow::lampOnImage ? 0 : 1);
}

// The wallet's values in `mask` by their short names: the first, and how
// many more, so that the line keeps to the screen.
std::string WalletValueNames(uint32_t mask) {
    std::vector<int> named;
    for (int n = 0; n < WalletValueCount; ++n)
        if (mask & (uint32_t{1} << n)) named.push_back(n);
    if (named.empty()) return "";
    std::string names = Tr(WalletValueName(named[0]));
    if (named.size() > 1) {
        const int more = static_cast<int>(named.size()) - 1;
        char text[160];
        std::snprintf(text, sizeof text, TrCount("%s 他%d個", more), names.c_str(), more);
        names = text;
    }
    return names;
}

// [SECTION] the entrance: clearing, wallet, screen, waits, key loop


bool Applies(NoticeKind kind) {
    const FileStatus& f = hall.files;
    switch (kind) {
    case NoticeKind::WalletUnreadable: return f.walletUnreadable;
    case NoticeKind::WalletNotSaved: return f.walletSaveFailed;
    case NoticeKind::WalletValuesMissing: return f.walletValuesMissing > 0;
    case NoticeKind::MachineFileUnreadable: return f.machineFileUnreadable;
    case NoticeKind::MediaNotLoaded: return f.mediaNotLoaded != 0;
    case NoticeKind::MediaUnreadable: return f.mediaUnreadable != 0;
    case NoticeKind::MachineValuesMissing: return !f.machineFileUnreadable && f.machineValuesMissing > 0;
    case NoticeKind::BookNotWritten: return f.bookNotWritten;
    case NoticeKind::KeptSetAside: return hall.kept.setAside;
    case NoticeKind::JournalSetAside: return f.journalSetAside;
    case NoticeKind::WalletRatesRefused: return f.walletRatesRefused != 0;
    case NoticeKind::LampMoved: return f.lampMoved;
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
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), WalletValueNames(f.walletMissingMask).c_str());
            break;
        case NoticeKind::BookNotWritten:
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), Tr(ReasonOf(f.bookError)));
            break;
        case NoticeKind::LampMoved:
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), f.machineType, hall.table.lampX, hall.table.lampY);
            break;
        case NoticeKind::WalletRatesRefused:
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), WalletValueNames(f.walletRatesRefused).c_str());
            break;
        case NoticeKind::MachineFileUnreadable:
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), f.machineType);
            break;
        case NoticeKind::MediaNotLoaded: {
            std::string names;
            for (const MediaFile& media : MediaFiles) {
                if (!(f.mediaNotLoaded & media.bit)) continue;
                if (!names.empty()) names += ' ';
                names += MediaName(media, f.machineType);
            }
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), names.c_str());
            break;
        }
        case NoticeKind::MediaUnreadable: {
            // The first few, so that the line keeps to the screen.
            std::string names;
            int named = 0;
            for (int type = Center; type <= Classic; ++type) {
                for (const MediaFile& media : MediaFiles) {
                    if (!(f.mediaUnreadable & (1 << MediaIndex(media, type)))) continue;
                    if (!media.image && type != Center) continue;
                    if (named++ == 3) names += " ...";
                    if (named > 3) continue;
                    if (!names.empty()) names += ' ';
                    names += MediaName(media, type);
                }
            }
            DrawFormatString(NoticeX, y, White(), Tr(notice.text), names.c_str());
            break;
        }
        case NoticeKind::MachineValuesMissing:
            DrawFormatString(NoticeX, y, White(), TrCount(notice.text, f.machineValuesMissing), f.machineType,
                             f.machineValuesMissing);
            break;
        default:
            DrawString(NoticeX, y, Tr(notice.text), White(), 0);
            break;
        }
    }
}

void DrawEntranceScreen(bool refused) {
    ClearDrawScreen();
    const unsigned white = White();
    const Wallet& w = hall.wallet;
    for (const EntranceRow& row : Rows) {
        switch (row.kind) {
        case RowKind::Fixed:
            DrawString(row.x, row.y, Tr(row.text), white, 0);
            break;
        case RowKind::Funds:
            DrawFormatString(row.x, row.y, white, Tr(row.text), w.funds);
            break;
        case RowKind::Rates:
            DrawFormatString(row.x, row.y, white, Tr(row.text), w.lendRate, w.exchangeRate / 10, w.exchangeRate % 10,
                             w.exchangeRate);
            break;
        case RowKind::Mode:
            DrawString(row.x, row.y, Tr(hall.*row.flag == 1 ? row.onText : row.text), white, 0);
            break;
        case RowKind::Sound:  // V still keeps the choice for a run that has a device
            DrawString(row.x, row.y,
                       CheckSoundDevice() == 1 ? Tr(hall.*row.flag == 1 ? row.onText : row.text) : Tr(NoSoundDevice),
                       white, 0);
            break;
        case RowKind::QuickSpeed:
            DrawFormatString(row.x, row.y, white, Tr(row.text), Tr(QuickSpeedName(hall.quickSpeed)));
            break;
        case RowKind::LanguageKey:
            DrawFormatString(row.x, row.y, white, Tr(row.text), LanguageName(NextLanguage(CurrentLanguage())));
            break;
        case RowKind::Kept: {
            const KeptStatus& kept = hall.kept;
            if (!kept.waiting) break;
            // One form per count of games: "1 game", "2 games".
            DrawFormatString(row.x, row.y, white, TrCount(row.text, kept.gamesPlayed),
                             Tr(MachineTypeOf(kept.machineType).screenName),
                             kept.gamesPlayed, kept.coins, kept.investment);
            break;
        }
        }
    }
    if (refused) DrawString(KeptRefusedX, KeptRefusedY, Tr(KeptRefusedLine), white, 0);
    DrawFileNotices();
    ScreenFlip();
}

// The listed keys, for a browser's touch keys.
void TellEntranceKeys() {
    std::vector<int> codes;
    std::vector<std::string> names;
    for (const EntranceKey& key : Keys) {
        if (ForKeptOnly(key.action) && !hall.kept.waiting) continue;
        std::string name = Tr(key.help);
        if (key.action == KeyAction::Install) {
            char line[200];
            std::snprintf(line, sizeof line, Tr(key.help), Tr(MachineTypeOf(key.machineType).screenName));
            name = line;
        }
        codes.push_back(key.code);
        names.push_back(name);
        if (key.otherCode != 0) {
            codes.push_back(key.otherCode);
            names.push_back(name);
        }
    }
    SetScreenKeys(codes.data(), static_cast<int>(codes.size()));
    std::vector<const char*> named;
    for (const std::string& name : names) named.push_back(name.c_str());
    SetKeyNames(codes.data(), named.data(), static_cast<int>(codes.size()));
}

// Keys for a kept machine are not even read while none waits: the page
// offers as touch keys exactly the keys a screen reads.
const EntranceKey* FirstListedKeyDown() {
    for (const EntranceKey& key : Keys) {
        if (ForKeptOnly(key.action) && !hall.kept.waiting) continue;
        if (CheckHitKey(key.code) == 1) return &key;
        if (key.otherCode != 0 && CheckHitKey(key.otherCode) == 1) return &key;
    }
    return nullptr;
}

// Where the entry screen tells the rate as it stands, and a number it refused.
constexpr int RateNowY = 240;
constexpr int RateRefusedY = 340;

// The number entry, asked for every number of as many digits as the largest
// rate has, so that a number out of range can be told instead of silently
// cleared. ESC (or a close request) keeps the old rate and writes nothing.
// True when the window is gone.
constexpr int EmptyEnter = -2;  // the field's answer to ENTER with nothing typed

bool EnterRate(const RateEntry& entry) {
    const unsigned white = White();
    int fieldMax = 9;
    while (fieldMax < entry.max) fieldMax = fieldMax * 10 + 9;
    int refused = -1;
    for (;;) {
        ClearDrawScreen();
        DrawString(100, 200, Tr(entry.prompt), white, 0);
        DrawFormatString(100, RateNowY, white, Tr("今は%d枚です(%d〜%d枚、ESCキーで変更なし)"), hall.wallet.*entry.rate,
                         RateMin, entry.max);
        DrawString(320, 300, "→", white, 0);
        if (refused == EmptyEnter)
            DrawFormatString(100, RateRefusedY, white, Tr("枚数を%d〜%dで入力してからENTERを押してください"), RateMin,
                             entry.max);
        else if (refused >= 0)
            DrawFormatString(100, RateRefusedY, white, Tr("%d枚は範囲外です。%d〜%d枚で入力してください"), refused,
                             RateMin, entry.max);
        ScreenFlip();
        SetEmptyEnterValue(EmptyEnter);
        const int value = KeyInputNumber(340, 300, fieldMax, 0, 1);
        SetEmptyEnterValue(0);
        if (value == EmptyEnter) {
            refused = EmptyEnter;
            continue;
        }
        if (value < 0) return ProcessMessage() == -1;
        if (value >= RateMin && value <= entry.max) {
            hall.wallet.*entry.rate = value;
            return WriteWallet();
        }
        refused = value;
    }
}

// The key help over the entrance until a key is pressed.
void ShowEntranceKeys() {
    DrawKeyHelp(EntranceKeyHelp());
    ScreenFlip();
    WaitKey();
}

// The balance screen until a key is pressed.
void ShowBalance() {
    const std::string path = DataPath(BookName);
    const BookRead read = ReadBookFile(path);
    TellBookRead("zelvane", path, read);
    const bool luck = read.state == BookState::Read && !read.rows.empty();
    TypeTables tables{};
    if (luck) {
        // The machine tables of the types played, as their files stand.
        for (int type = Center; type <= Classic; ++type) {
            const bool played =
                std::any_of(read.rows.begin(), read.rows.end(), [type](const BookRow& r) { return r.machineType == type; });
            tables[type - 1] = played ? ReadMachineTableFile(CurrentDataFolder(), type, DefaultMachineTable(), nullptr).table
                                      : DefaultMachineTable();
        }
    }
    const LuckSummary summary = luck ? SummarizeLuck(read.rows, tables) : LuckSummary{};
    ShowUntilKey([&] {
        ShowBalanceScreen(read.rows, read.state == BookState::Read,
                          read.state != BookState::Read && read.state != BookState::Missing,
                          static_cast<int>(read.skipped.size()));
        if (luck) DrawBalanceLuck(summary);
    });
    // A book with machines of the floor has a page for the kinds of day.
    if (read.state == BookState::Read && SummarizeBook(read.rows).floorMachines > 0) {
        ShowUntilKey([&] { ShowBalanceByDayKind(read.rows); });
    }
}

// The next language, at once and for the runs to come.
void SwitchLanguage() {
    const std::string& next = NextLanguage(CurrentLanguage());
    SetLanguage(next);
    std::snprintf(hall.settings.language, sizeof hall.settings.language, "%s", next.c_str());
    SaveSettings(hall.settings);
}

// [SECTION] the installation

// A lamp image or the notice sound, filled in first from the program's own
// defaults when the data folder lacks it. One that cannot be loaded costs a
// line on stderr and one at the next entrance; the machine plays without it.
int LoadMedia(const MediaFile& media) {
    const char* name = MediaName(media, hall.session.machineType);
    const std::string problem = FillFromDefaults(name);
    std::string path = DataPath(name);
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !DefaultMediaPath(name).empty()) {
        // The folder takes no copy: the program's own is loaded into memory.
        if (!problem.empty()) std::fprintf(stderr, "zelvane: %s: the program's own copy is loaded\n", problem.c_str());
        path = DefaultMediaPath(name);
    } else if (!problem.empty()) {
        std::fprintf(stderr, "zelvane: %s\n", problem.c_str());
    }
    const int handle = media.image ? LoadGraph(path.c_str(), 0) : LoadSoundMem(path.c_str(), 3, -1);
    if (handle == -1) {
        std::fprintf(stderr, "zelvane: cannot load %s: the machine plays without it\n", path.c_str());
        hall.files.mediaNotLoaded |= media.bit;
    }
    return handle;
}

// Index 0..5 of the setting, from one draw of 0..99.
int DrawSetting(const SettingOdds& odds) { return SettingOfDraw(odds, GetRand(SettingRange - 1)); }

// A lamp that the machine file puts (partly) off the picture would light
// unseen: it is brought inside, told on the terminal and at the entrance.
void KeepTheLampInThePicture() {
    hall.files.lampMoved = false;
    int width = 0, height = 0;
    for (int image : {hall.lampOnImage, hall.lampOffImage}) {
        int w = 0, h = 0;
        if (GetGraphSize(image, &w, &h) != 0) continue;
        width = std::max(width, w);
        height = std::max(height, h);
    }
    if (width == 0 && height == 0) return;  // no lamp to show
    MachineTable& t = hall.table;
    // An image larger than the picture moves only when none of it shows.
    auto inside = [](int at, int size, int room) {
        if (size <= room) return std::clamp(at, 0, room - size);
        return at >= room || at + size <= 0 ? 0 : at;
    };
    const int x = inside(t.lampX, width, 640), y = inside(t.lampY, height, 480);
    if (x == t.lampX && y == t.lampY) return;
    std::fprintf(stderr, "zelvane: %s puts the lamp at %d,%d, off the picture: it is drawn at %d,%d\n",
                 MachineTablePath(CurrentDataFolder(), hall.session.machineType).c_str(), t.lampX, t.lampY, x, y);
    hall.files.lampMoved = true;
    t.lampX = x;
    t.lampY = y;
}


// What became of a kept machine at the entrance.
enum class KeptChoice { None, Continued, Settled };

// The kept machine goes on (C) or is settled (R) as R in play settles it.
KeptChoice TakeUpKept(KeyAction action) {
    if (!TakeKeptMachine()) return KeptChoice::None;
    WaitTimer(200);
    LoadMachineMedia();
    if (action == KeyAction::ContinueKept) return KeptChoice::Continued;
    AbandonMachine();
    return KeptChoice::Settled;
}

// The entrance's keys until a machine is installed or taken up, the player
// leaves or the window is gone (None, for the last three).
KeptChoice RunEntranceKeys() {
    bool refused = false;
    for (;;) {
        DrawEntranceScreen(refused);
        refused = false;
        TellEntranceKeys();
        // A key still held from the screen before must not count as a
        // choice. A closed window only ends the wait; the key loop meets it
        // at its own poll.
        WaitKey();
        const EntranceKey* key;
        while ((key = FirstListedKeyDown()) == nullptr) {
            Sleep(1);
            if (ProcessMessage() == -1) return KeptChoice::None;
        }
        if (hall.kept.waiting && RefusedWhileKept(key->action)) {
            refused = true;
            continue;
        }
        switch (key->action) {
        case KeyAction::Toggle:
            hall.*key->flag = hall.*key->flag == 1 ? 0 : 1;
            break;
        case KeyAction::Rate:
            if (EnterRate(*key->rate)) return KeptChoice::None;
            break;
        case KeyAction::Leave:
            hall.quitRequested = 1;
            return KeptChoice::None;
        case KeyAction::Balance:
            ShowBalance();
            break;
        case KeyAction::Language:
            SwitchLanguage();
            break;
        case KeyAction::Mute:
            ChooseMute(hall.mute == 1 ? 0 : 1);
            break;
        case KeyAction::Speed:
            ChooseQuickSpeed((hall.quickSpeed + 1) % QuickSpeedCount);
            break;
        case KeyAction::Help:
            ShowEntranceKeys();
            break;
        case KeyAction::Install:
            hall.session.machineType = key->machineType;
            InstallMachine();
            return KeptChoice::None;
        case KeyAction::Floor:
            if (RunFloor() != FloorExit::Entrance) return KeptChoice::None;
            break;
        case KeyAction::ContinueKept:
        case KeyAction::SettleKept: {
            const KeptChoice choice = TakeUpKept(key->action);
            if (choice != KeptChoice::None) return choice;
            break;  // it could not be taken: the entrance says so
        }
        }
    }
}

}  // namespace

std::vector<KeyHelpLine> EntranceKeyHelp() {
    std::vector<KeyHelpLine> lines;
    for (const EntranceKey& key : Keys) {
        if (ForKeptOnly(key.action) && !hall.kept.waiting) continue;
        const char* name = key.action == KeyAction::Install ? MachineTypeOf(key.machineType).screenName : nullptr;
        lines.push_back({key.keyName, key.help, name});
    }
    return lines;
}

std::vector<KeyHelpLine> KeptMachineKeyHelp() {
    std::vector<KeyHelpLine> lines;
    for (const EntranceKey& key : Keys)
        if (ForKeptOnly(key.action)) lines.push_back({key.keyName, key.help, nullptr});
    return lines;
}

void RunEntrance() {
    // Once more from the top after a kept machine is settled.
    for (;;) {
        ClearMachineFigures();
        hall.kept.playing = false;
        if (ReadWallet()) return;
        // A machine of the floor left for another goes back to the floor.
        if (hall.floor.backToFloor) {
            hall.floor.backToFloor = false;
            if (RunFloor() != FloorExit::Entrance) return;
            continue;
        }
        ReadKeptMachine();
        switch (RunEntranceKeys()) {
        case KeptChoice::None: return;
        case KeptChoice::Continued: return;
        case KeptChoice::Settled:
            if (ProcessMessage() == -1) return;
            break;
        }
    }
}

void CheckMediaFiles() {
    for (int type = Center; type <= Classic; ++type) {
        for (const MediaFile& media : MediaFiles) {
            if (!media.image && type != Center) continue;  // one sound for every type
            const std::string path = DataPath(MediaName(media, type));
            std::error_code error;
            if (!std::filesystem::exists(path, error)) continue;  // filled from the defaults when installed
            const int handle = media.image ? LoadGraph(path.c_str(), 0) : LoadSoundMem(path.c_str(), 3, -1);
            if (handle == -1) {
                std::fprintf(stderr, "zelvane: cannot load %s: a machine of that type plays without it\n", path.c_str());
                hall.files.mediaUnreadable |= 1 << MediaIndex(media, type);
            } else if (media.image) {
                DeleteGraph(handle, 0);
            } else {
                DeleteSoundMem(handle, 0);
            }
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
    LoadMachineMedia();
    // From here the machine is the player's: a kill cannot draw its setting again.
    hall.kept.playing = true;
    NameMachine();
    KeepMachine();
}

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

// The images and sound of hall.session.machineType, in place of the last ones.
void LoadMachineMedia() {
    DeleteGraph(hall.lampOnImage, 0);
    DeleteGraph(hall.lampOffImage, 0);
    hall.files.mediaNotLoaded = 0;
    hall.files.mediaUnreadable = 0;  // the installation tells its own
    hall.lampOnImage = LoadMedia(MediaFiles[0]);
    hall.lampOffImage = LoadMedia(MediaFiles[1]);
    DeleteSoundMem(hall.noticeSound, 0);
    hall.noticeSound = LoadMedia(MediaFiles[2]);
    KeepTheLampInThePicture();
}
