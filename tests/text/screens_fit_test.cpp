// Every screen in every language of the build (one per catalog), drawn from
// the same hall state with the same keys as in Japanese: the translated
// screen has the same texts in the same places and fonts as the Japanese
// one, none of them left in Japanese, and each fits the room of its place:
// inside the screen, within the room its Japanese twin has up to the next
// text on its line, and over no text its twin leaves free. Numbers in
// fixed-width fields keep their columns. A new catalog is measured here with
// no change to the test.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "core/outcomes.h"
#include "analysis/balance.h"
#include "analysis/floor.h"
#include "display/display.h"
#include "entrance/entrance.h"
#include "files/file_io.h"
#include "files/files.h"
#include "hall/hall.h"
#include "play/play.h"
#include "text/text.h"

namespace {

using headless::DrawOp;
using headless::Frame;

// Kana, which only Japanese writes; or ideographs, Japanese punctuation and
// full-width forms, which other languages of East Asia write too.
bool HasCharacters(const std::string& text, bool kana) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra > 0) cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = cp << 6 | (text[i + k] & 0x3F);
        i += 1 + extra;
        const bool isKana = cp >= 0x3040 && cp <= 0x30FF;
        if (kana ? isKana : (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
                                (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
    }
    return false;
}

// Whether a text of `language` was left in Japanese. The one Japanese a
// translated screen keeps is a language's own name on the L line; a
// language whose own name has no ideographs writes none.
bool LeftInJapanese(std::string text, const std::string& language) {
    for (const std::string& code : Languages()) {
        const std::string name = LanguageName(code);
        for (size_t at; (at = text.find(name)) != std::string::npos;) text.erase(at, name.size());
    }
    return HasCharacters(text, true) || (!HasCharacters(LanguageName(language), false) && HasCharacters(text, false));
}

struct Box {
    int left, top, right, bottom;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

Box BoxOf(const DrawOp& op) {
    return {op.x, op.y, op.x + headless::TextWidth(op.font, op.text), op.y + headless::TextHeight(op.font)};
}

std::vector<const DrawOp*> TextOps(const Frame& frame) {
    std::vector<const DrawOp*> texts;
    for (const DrawOp& op : frame.ops) {
        if (op.kind == DrawOp::Text && !op.text.empty()) texts.push_back(&op);
    }
    return texts;
}

// What is left to see of a text under the filled boxes drawn after it (the
// odds table and the estimate blank the lower part of the play screen).
Box VisibleBox(const Frame& frame, const DrawOp* text) {
    Box box = BoxOf(*text);
    bool after = false;
    for (const DrawOp& op : frame.ops) {
        if (&op == text) after = true;
        else if (after && op.kind == DrawOp::Box && op.fill == 1 && op.x <= box.left && op.x2 >= box.right &&
                 op.y2 >= box.bottom && op.y < box.bottom)
            box.bottom = std::max(box.top, op.y);
    }
    return box;
}

bool Hidden(const Frame& frame, const DrawOp* text) {
    const Box box = VisibleBox(frame, text);
    return box.bottom <= box.top;
}

// The width a text may take at its place: up to the next text that starts to
// its right on its line, or the screen's edge; at least what its Japanese twin takes.
int RoomOf(const Frame& frame, const std::vector<const DrawOp*>& japanese, size_t i) {
    const Box box = VisibleBox(frame, japanese[i]);
    int end = 640;
    for (size_t j = 0; j < japanese.size(); ++j) {
        const Box other = VisibleBox(frame, japanese[j]);
        if (j != i && !Hidden(frame, japanese[j]) && other.left > box.left && other.top < box.bottom &&
            box.top < other.bottom)
            end = std::min(end, other.left);
    }
    return std::max(end - box.left, box.right - box.left);
}

// The part of a text that shows: without the spaces at its ends.
Box InkBox(const DrawOp& op) {
    const size_t first = op.text.find_first_not_of(' ');
    if (first == std::string::npos) return {op.x, op.y, op.x, op.y};
    const size_t last = op.text.find_last_not_of(' ');
    const int left = op.x + headless::TextWidth(op.font, op.text.substr(0, first));
    return {left, op.y, left + headless::TextWidth(op.font, op.text.substr(first, last - first + 1)),
            op.y + headless::TextHeight(op.font)};
}

// The gap between text i and the nearest text of its font that starts to its
// right on its line, or -1 when there is none: the gap between two columns.
int GapToTheRight(const Frame& frame, const std::vector<const DrawOp*>& texts, size_t i) {
    if (Hidden(frame, texts[i])) return -1;
    const Box box = InkBox(*texts[i]);
    int gap = -1;
    for (size_t j = 0; j < texts.size(); ++j) {
        if (j == i || texts[j]->font != texts[i]->font || Hidden(frame, texts[j])) continue;
        const Box other = InkBox(*texts[j]);
        if (other.left <= box.left || other.top >= box.bottom || box.top >= other.bottom) continue;
        if (gap < 0 || other.left - box.right < gap) gap = other.left - box.right;
    }
    return gap;
}

// Two columns must not read as one text: the gap between them is wider than
// the space between two words (a quarter of a space more), unless the Japanese
// screen already sets them that close.
void ExpectColumnsApart(const Frame& japaneseFrame, const Frame& translatedFrame) {
    const auto japanese = TextOps(japaneseFrame), translated = TextOps(translatedFrame);
    for (size_t i = 0; i < translated.size(); ++i) {
        const int gap = GapToTheRight(translatedFrame, translated, i);
        const int japaneseGap = GapToTheRight(japaneseFrame, japanese, i);
        if (gap < 0 || japaneseGap < 0) continue;
        const int wider = headless::TextWidth(translated[i]->font, " ") * 5 / 4;
        EXPECT_GE(gap, std::min(japaneseGap, wider))
            << "\"" << translated[i]->text << "\" runs into the next column (for \"" << japanese[i]->text << "\")";
    }
}

void ExpectFits(const Frame& japaneseFrame, const Frame& englishFrame, const std::string& language) {
    const auto japanese = TextOps(japaneseFrame), english = TextOps(englishFrame);
    ASSERT_EQ(japanese.size(), english.size());
    for (size_t i = 0; i < english.size(); ++i) {
        const DrawOp& ja = *japanese[i];
        const DrawOp& en = *english[i];
        SCOPED_TRACE("\"" + en.text + "\" for \"" + ja.text + "\"");
        EXPECT_EQ(en.x, ja.x);
        EXPECT_EQ(en.y, ja.y);
        EXPECT_EQ(en.font, ja.font);
        EXPECT_EQ(en.color, ja.color);
        EXPECT_FALSE(LeftInJapanese(en.text, language));
        const Box box = BoxOf(en);
        EXPECT_LE(box.right, 640);
        EXPECT_LE(box.bottom, 480);
        if (Hidden(englishFrame, english[i])) continue;
        EXPECT_LE(box.right - box.left, RoomOf(japaneseFrame, japanese, i));
        for (size_t j = 0; j < i; ++j) {
            if (VisibleBox(englishFrame, &en).Overlaps(VisibleBox(englishFrame, english[j]))) {
                EXPECT_TRUE(VisibleBox(japaneseFrame, &ja).Overlaps(VisibleBox(japaneseFrame, japanese[j])))
                    << "runs into \"" << english[j]->text << "\"";
            }
        }
    }
}

// [SECTION] the hall states and keys of the screens

void Keys(std::initializer_list<int> keys) {
    for (int key : keys) headless::QueueTap(key);
}

// The widest figures each field can be asked to show.
void WidestMachine(int type) {
    hall.table = DefaultMachineTable();
    hall.wallet = Wallet{99999, 9999, 1000, 3000, 99999, 99999, 99999, 99999, 99999};
    MachineSession& m = hall.session;
    m = MachineSession{};
    m.machineType = type;
    m.setting = 5;
    m.coins = 99999, m.difference = -9999, m.investment = 999;
    m.gamesPlayed = 8000, m.gamesSinceBonus = 9999, m.bigCount = 999, m.regCount = 999;
    m.singleBigCount = m.cherryBigCount = m.singleRegCount = m.cherryRegCount = m.grapeCount = 1;
    m.maxCoinsInHand = 99999, m.maxDifference = 99999, m.minDifference = -9999;
    for (int i = 0; i < SlumpSampleCount; ++i) m.slumpSamples[i] = (i % 7 - 3) * 3000;
    for (int i = 0; i < 21; ++i) m.history[i] = {1 + i % 3, 9999};
    m.historyCount = 21;
}

// A machine as the entrance leaves it, the coins short of a game.
void FreshMachine() {
    hall.table = DefaultMachineTable();
    hall.wallet = Wallet{30, 0, 47, 60, 1, 0, 30, 0, 0};
    hall.session = MachineSession{};
    hall.session.machineType = Center;
    hall.session.investment = 1;
    hall.session.coins = 47;
}

BookRow WidestRow(int i) {
    BookRow row;
    row.machineType = 1 + i % 4;
    row.setting = 1 + i % 6;
    row.games = 8000, row.big = 1, row.reg = 1, row.moneyIn = 999, row.coinsAtEnd = 99999, row.moneyOut = 33;
    row.fundsAfter = i % 2 ? 99999 : -99999;
    return row;
}

struct Scene {
    const char* name;
    std::function<void()> run;
};

const Scene scenes[] = {
    {"entrance with the modes switched and the file notices",
     [] {
         WriteBytes("data/money.txt", "a\n99999\nb\n9999\nc\n1000\nd\n3000\n");  // lacks five values
         hall.files.machineType = 4;
         hall.files.machineFileUnreadable = true;
         Keys({KEY_INPUT_Q, KEY_INPUT_TAB, KEY_INPUT_V, KEY_INPUT_W, KEY_INPUT_W, KEY_INPUT_W, KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with each wallet value lacking in turn, and a lend rate out of range",
     [] {
         for (int lacking = 0; lacking < WalletValueCount; ++lacking) {
             std::string bytes;
             for (int n = 0; n < WalletValueCount; ++n)
                 bytes += "label\r\n" + std::string(n == lacking ? "x" : n == 2 ? "0" : "5") + "\r\n";
             WriteBytes("data/money.txt", bytes);
             Keys({KEY_INPUT_ESCAPE});
             RunEntrance();
         }
     }},
    {"entrance after a lamp was brought inside the picture",
     [] {
         hall.files.lampMoved = true;
         hall.files.machineType = 4;
         hall.table.lampX = 560;
         hall.table.lampY = 400;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with the other notices",
     [] {
         hall.files.walletSaveFailed = true;
         hall.files.bookNotWritten = true;
         hall.files.machineType = 4;
         hall.files.machineValuesMissing = 99;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance after a killed run's save that failed its checks", [] {
         WriteBytes("data/money.txt.pending", "not a journal");
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with a machine file lacking values", [] {
         hall.files.machineType = 4;
         hall.files.machineValuesMissing = 99;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with one value missing from each file", [] {
         WriteBytes("data/money.txt", "a\n30\nb\n0\nc\n47\nd\n60\ne\n0\nf\n0\ng\n30\nh\n0\n");  // lacks one
         hall.files.machineType = 2;
         hall.files.machineValuesMissing = 1;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with images and sound that could not be read", [] {
         hall.files.machineType = 4;
         hall.files.mediaNotLoaded = 1 | 2 | 4;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with a kept machine, a key it refuses, its key help and a kept file set aside", [] {
         KeptMachine kept;
         kept.session.machineType = Couple;
         kept.session.gamesPlayed = 8000;
         kept.session.coins = 99999;
         kept.session.investment = 999;
         kept.table = DefaultMachineTable();
         kept.wallet = DefaultWallet();
         kept.wallet.funds = 99999;  // the money put in came from somewhere
         kept.randWords[0] = 1;
         ASSERT_TRUE(WriteKeptMachineFile("data", kept));
         hall.kept.setAside = true;
         // The key help lists C and R while the machine waits.
         Keys({KEY_INPUT_1, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with a kept machine of one game", [] {
         KeptMachine kept;
         kept.session.machineType = Couple;
         kept.session.gamesPlayed = 1;
         kept.session.coins = 99999;
         kept.session.investment = 999;
         kept.table = DefaultMachineTable();
         kept.wallet = DefaultWallet();
         kept.wallet.funds = 99999;
         kept.randWords[0] = 1;
         ASSERT_TRUE(WriteKeptMachineFile("data", kept));
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with images and sound found unreadable at start", [] {
         hall.files.mediaUnreadable = 0x1FF;
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"entrance with an unreadable wallet", [] {
         std::filesystem::create_directories("data/money.txt");
         Keys({KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    // The entry flips at every pass: a number typed, not the time limit, ends it.
    {"rate entries", [] {
         Keys({KEY_INPUT_K, KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN, KEY_INPUT_RETURN,
               KEY_INPUT_ESCAPE,
               KEY_INPUT_K, KEY_INPUT_1, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN, KEY_INPUT_M,
               KEY_INPUT_3, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN, KEY_INPUT_ESCAPE});
         RunEntrance();
     }},
    {"balance book",
     [] {
         std::vector<BookRow> rows;
         for (int i = 0; i < 250; ++i) rows.push_back(WidestRow(i));
         ShowBalanceScreen(rows, true);
         // Luck at its widest: every type played, figures of six digits.
         LuckSummary luck;
         for (LuckTotals* t : {&luck.all, &luck.byType[0], &luck.byType[1], &luck.byType[2], &luck.byType[3]}) {
             t->machines = 1, t->actualMoney = -99999, t->expectedMoney = -99999, t->luckierThan = 100;
         }
         luck.byType[3].luckierThan = -1;
         DrawBalanceLuck(luck);
         ScreenFlip();
         ShowBalanceScreen(std::vector<BookRow>{WidestRow(0)}, true);
         ScreenFlip();
         ShowBalanceScreen(std::vector<BookRow>{WidestRow(0)}, true, false, 1);
         ScreenFlip();
         ShowBalanceScreen(std::vector<BookRow>{WidestRow(0)}, true, false, 9999);
         ScreenFlip();
         // Edited rows of no known type or setting: one, and many.
         for (int unknown : {1, 250}) {
             for (int i = 0; i < unknown; ++i) rows[i].machineType = 9;
             ShowBalanceScreen(rows, true);
             ScreenFlip();
         }
         // The page of the floor's machines by the kind of their day.
         for (int i = 0; i < 250; ++i) {
             rows[i] = WidestRow(i);
             rows[i].floorMachine = "200", rows[i].hallDay = "99999", rows[i].dayKind = DayKindName(i % DayKindCount);
             rows[i].choiceWorth = "-0.9999", rows[i].bestWorth = "0.9999";  // the widest sums of the choices
         }
         ShowBalanceByDayKind(rows);
         ScreenFlip();
         ShowBalanceByDayKind(std::vector<BookRow>{rows[0]});
         ScreenFlip();
         ShowBalanceScreen({}, false);
         ScreenFlip();
         ShowBalanceScreen({}, false, true);
         ScreenFlip();
     }},
    {"play screen of a machine that cannot be kept, for each reason",
     [] {
         FreshMachine();
         hall.kept.saveFailed = true;
         for (int error : {ENOSPC, EACCES, EIO, EISDIR}) {
             hall.kept.saveError = error;
             DrawStatusScreen();
             ScreenFlip();
         }
         // A machine of the floor whose floor cannot be kept.
         hall.kept.saveFailed = false;
         hall.floor.playing = 1;
         for (int error : {ENOSPC, EACCES, EIO, EISDIR}) {
             hall.floor.saveFailed = error;
             DrawStatusScreen();
             ScreenFlip();
         }
         hall.floor.playing = 0, hall.floor.saveFailed = 0;
     }},
    {"entrance after a book that could not be written, for each reason",
     [] {
         for (int error : {ENOSPC, EACCES, EIO, EISDIR}) {
             hall.files.bookNotWritten = true;
             hall.files.bookError = error;
             Keys({KEY_INPUT_ESCAPE});
             RunEntrance();
         }
     }},
    {"play-on block where the coins to come and the money differ in sign",
     [] {
         FreshMachine();
         hall.session.gamesPlayed = 6500;
         hall.session.coins = 0;  // 1000 yen goes in, and 3000 coins to the 1000 yen back: money behind
         hall.wallet.exchangeRate = 3000;
         SettingOdds odds;
         odds.weight[5] = 100;
         ShowSettingEstimate(odds);
         ScreenFlip();
     }},
    {"the estimate of a floor machine from its day's counter, each kind of day",
     [] {
         FreshMachine();
         std::array<MachineTable, MachineTypeCount> tables;
         tables.fill(hall.table);
         const std::shared_ptr<const FloorModel> model = BuildFloorModel(FloorConfig{}, tables, {});
         hall.floor.model = model;
         NewFloor(hall.floor.state, *model, 1);
         BeginFloorDay(hall.floor.state, *model);
         FloorSit(hall.floor.state, 0);
         hall.floor.state.clock = 100;
         hall.floor.state.counters[0].games = 8000, hall.floor.state.counters[0].big = 30;
         hall.floor.playing = 1;
         SettingOdds odds;
         for (int kind = 0; kind < DayKindCount; ++kind) {
             hall.floor.state.kind = kind;
             ShowSettingEstimate(odds);
             ScreenFlip();
         }
         hall.floor.playing = 0;
     }},
    {"play screens of a fresh machine",
     [] {
         FreshMachine();
         DrawStatusScreen();
         ScreenFlip();
         hall.session.gamesPlayed = 10, hall.session.bigCount = 10, hall.session.bigCount = 10;
         hall.session.singleBigCount = 10, hall.session.grapeCount = 10;
         SettingOdds odds;
         odds.weight[5] = 100;  // only setting 6, which cannot give ten BIGs in ten games
         ShowSettingEstimate(odds);
         ScreenFlip();
         hall.session = MachineSession{};
         hall.session.machineType = Center;
         hall.session.gamesPlayed = 1;
         ShowSettingEstimate(odds);
         ScreenFlip();
         // The usual odds: the best way on looks again after some games.
         odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
         ShowSettingEstimate(odds);
         ScreenFlip();
         // Near the closing: no time left to get sure.
         hall.session.gamesPlayed = 7950;
         hall.session.bigCount = hall.session.singleBigCount = 28;
         hall.session.regCount = hall.session.singleRegCount = 26;
         hall.session.grapeCount = 1290;
         ShowSettingEstimate(odds);
         ScreenFlip();
     }},
    {"play screens at their widest",
     [] {
         for (int type = Center; type <= Classic; ++type) {
             WidestMachine(type);
             hall.settingDisplay = 1;
             DrawStatusScreen();
             ScreenFlip();
         }
         for (const char* headline : {"今の台を捨てます", "終了します", "お疲れ様でした"}) {
             ShowRevealPanel(headline);
             ScreenFlip();
         }
         ShowOddsTable();
         ScreenFlip();
         SettingOdds odds;
         odds.weight[5] = 3, odds.weight[4] = 7, odds.weight[3] = 14, odds.weight[2] = 20, odds.weight[1] = 26;
         hall.session.grapeCount = 1300, hall.session.bigCount = 30, hall.session.regCount = 30;
         hall.session.singleBigCount = 20, hall.session.cherryBigCount = 7, hall.session.singleRegCount = 20;
         hall.session.cherryRegCount = 10;
         ShowSettingEstimate(odds);
         ScreenFlip();
     }},
    {"bonus banners",
     [] {
         for (int type : {Center, Classic}) {
             WidestMachine(type);
             for (Outcome outcome : {SingleBig, SingleReg, CherryBig, CherryReg, MiddleCherryBig})
                 ShowBonusBanner(outcome);
         }
     }},
    {"pause menu and what it opens",
     [] {
         FreshMachine();
         hall.session.gamesPlayed = 3000, hall.session.grapeCount = 500, hall.session.bigCount = 10;
         hall.session.singleBigCount = 10;
         headless::KeyDown(KEY_INPUT_SPACE, 0);
         headless::KeyUp(KEY_INPUT_SPACE, 100);
         Keys({KEY_INPUT_S, KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_Q, KEY_INPUT_SPACE, KEY_INPUT_Q,
               KEY_INPUT_SPACE, KEY_INPUT_E, KEY_INPUT_SPACE, KEY_INPUT_V, KEY_INPUT_V, KEY_INPUT_W, KEY_INPUT_ESCAPE});
         PlayMachines();
     }},
    {"investment prompt, abandoning and the entrance after it",
     [] {
         FreshMachine();
         hall.session.coins = 0;
         Keys({KEY_INPUT_R, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
         PlayMachines();
     }},
    {"key help over the entrance, play, the pause menu and the investment prompt, and no sound device",
     [] {
         headless::SetSoundDevice(false);
         Keys({KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
         RunEntrance();
         // The investment prompt.
         hall.quitRequested = 0;
         FreshMachine();
         hall.session.coins = 0;
         Keys({KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
         PlayMachines();
         // The pause menu.
         FreshMachine();
         headless::KeyDown(KEY_INPUT_SPACE, headless::Now());
         headless::KeyUp(KEY_INPUT_SPACE, headless::Now() + 100);
         Keys({KEY_INPUT_F1, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
         PlayMachines();
         // Play.
         FreshMachine();
         headless::KeyDown(KEY_INPUT_F1, headless::Now());
         headless::KeyUp(KEY_INPUT_F1, headless::Now() + 50);
         Keys({KEY_INPUT_SPACE, KEY_INPUT_ESCAPE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
         PlayMachines();
     }},
    {"hall closing", [] {
         WidestMachine(Center);
         hall.session.historyCount = 0;
         Keys({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
         PlayMachines();
     }},
    {"full history", [] {
         WidestMachine(Center);
         hall.session.gamesPlayed = 100;
         hall.session.historyCount = HistorySize;
         Keys({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_ESCAPE});
         PlayMachines();
     }},
    {"settlements and the game over",
     [] {
         Keys({KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_SPACE});
         const int coins[] = {0, 99999 * 60 / 3000 * 60, 60, 1};
         for (int c : coins) {
             WidestMachine(Center);
             hall.wallet.exchangeRate = 60;
             hall.session.coins = c;
             hall.session.investment = 1;
             hall.wallet.funds = 99999;
             SettleMachine();
         }
         WidestMachine(Center);
         hall.wallet.funds = 1, hall.session.investment = 1, hall.session.coins = 0;
         SettleMachine();  // down to 0: the game over follows
     }},
    {"a settlement that cannot be saved", [] {
         Keys({KEY_INPUT_SPACE});
         WidestMachine(Center);
         hall.wallet.funds = 99999, hall.session.investment = 1, hall.session.coins = 99999;
         const FileSteps realSteps = fileSteps;
         fileSteps.createNew = [](const char*, mode_t) {
             errno = ENOSPC;
             return -1;
         };
         SettleMachine();
         fileSteps = realSteps;
     }},
    {"the floor: each kind of day and arrival, the chances, its messages, a number typed, the closing, its keys",
     [] {
         std::array<MachineTable, MachineTypeCount> tables;
         tables.fill(DefaultMachineTable());
         FloorConfig config;
         config.machinesOfType = {50, 50, 50, 50};
         const auto model = BuildFloorModel(config, tables, {});
         auto floor = std::make_unique<FloorState>();
         NewFloor(*floor, *model, 1);
         BeginFloorDay(*floor, *model);
         floor->day = 99999;
         floor->clock = DayGames - 1;
         for (int m = 0; m < floor->machineCount; ++m) {
             MachineCounter& c = floor->counters[m];
             c.games = 8000, c.big = 99, c.reg = 99, c.gamesSinceBonus = 8000, c.pastDays = FloorPastDays;
             c.past.fill(DayCount{8000, 99, 99});
             c.historyCount = FloorHistoryMax;
             c.history.fill(FloorBonus{1, 8000});
             c.occupant = m % 3 == 0 ? FreeSeat : m % 3 == 1 ? 0 : PlayerSeat;
         }
         const char* messages[] = {nullptr, "到着はもう選べません", "その番号の台はありません",
                                   "その台は他のお客さんが遊んでいます",
                                   "壊れたホールのファイルを.bakに移し、新しい日にしました"};
         std::array<StopTable, MachineTypeCount> stops;
         for (int t = 0; t < MachineTypeCount; ++t) stops[t] = MakeStopTable(tables[t], Center + t);
         for (int kind = 0; kind < DayKindCount; ++kind) {
             floor->kind = kind;
             FloorView view;
             view.floor = floor.get();
             view.model = model.get();
             view.cursor = 199;
             view.chances = kind == 1;
             // The worth with the option to stop, at its widest (every machine at +9999 or less).
             view.worth = kind == 2;
             view.stops = kind == 2 ? stops.data() : nullptr;
             view.canArrive = true;
             view.arrival = kind;
             view.message = messages[kind + 1];
             DrawFloorScreen(view);
             ScreenFlip();
         }
         FloorView view;
         view.floor = floor.get();
         view.model = model.get();
         view.message = messages[4];
         DrawFloorScreen(view);
         ScreenFlip();
         view.message = nullptr;
         DrawFloorScreen(view);
         ScreenFlip();
         view.typed = "200";
         DrawFloorScreen(view);
         ScreenFlip();
         view.typed.clear();
         floor->clock = DayGames;
         DrawFloorScreen(view);
         ScreenFlip();
         DrawKeyHelp(FloorKeyHelp());
         ScreenFlip();
         std::vector<FloorChoice> choices(16);
         for (int i = 0; i < 16; ++i) {
             choices[i] = FloorChoice{199 - i, 199, 0, 0, 8000, -24000, -1.0, -0.25};
         }
         DrawFloorScore(choices, *floor);
         ScreenFlip();
     }},
};

struct ScreensFitTest : HallFixture {
    ScreensFitTest() { dataFolder = true; }
    void SetUp() override {
        HallFixture::SetUp();
        std::string problem;
        ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) << problem;
    }
    void TearDown() override {
        SetLanguage(Language::Japanese);
        HallFixture::TearDown();
    }

    // The scene's frames in `language`, from a clean hall, kit and data folder.
    std::vector<Frame> Run(const Scene& scene, const std::string& language) {
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        headless::SetTimeLimit(5000);
        headless::SeedRand(7);
        SetLanguage(language);
        scene.run();
        return headless::Frames();
    }
};

// A format as a pattern that finds the texts drawn from it.
std::regex PatternOf(std::string_view format) {
    std::string pattern;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            pattern += '%';
            ++i;
        } else if (format[i] == '%') {
            while (i < format.size() && !std::isalpha(static_cast<unsigned char>(format[i]))) ++i;
            pattern += i < format.size() && format[i] == 's' ? ".+" : "[-+ 0-9.]+";
        } else {
            if (std::strchr("\\^$.|?*+()[]{}", format[i])) pattern += '\\';
            pattern += format[i];
        }
    }
    return std::regex(pattern);
}

// The catalog of a language of the build.
Catalog CatalogOf(const std::string& language) {
    Catalog catalog;
    std::string problem;
    EXPECT_TRUE(ReadCatalog(std::string(ZELVANE_CATALOG_FOLDER) + "/" + language + "/LC_MESSAGES/zelvane.mo", catalog,
                            problem))
        << problem;
    return catalog;
}

TEST_F(ScreensFitTest, EveryScreenFitsInEveryLanguage) {
    ASSERT_GE(Languages().size(), 2u);
    std::vector<std::string> drawn;  // every Japanese text of every scene
    std::vector<std::string> drawnTranslated;  // and every translated one
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const std::vector<Frame> japanese = Run(scene, Language::Japanese);
        for (const Frame& frame : japanese) {
            for (const DrawOp* op : TextOps(frame)) drawn.push_back(op->text);
        }
        for (const std::string& language : Languages()) {
            if (language == Language::Japanese) continue;
            SCOPED_TRACE(language);
            const std::vector<Frame> translated = Run(scene, language);
            ASSERT_EQ(translated.size(), japanese.size());
            EXPECT_GT(translated.size(), 0u);
            for (size_t f = 0; f < translated.size(); ++f) {
                SCOPED_TRACE("frame " + std::to_string(f));
                for (const DrawOp* op : TextOps(translated[f])) drawnTranslated.push_back(op->text);
                ExpectFits(japanese[f], translated[f], language);
                ExpectColumnsApart(japanese[f], translated[f]);
            }
        }
    }
    // The scenes show every text each catalog translates, but the charts' of
    // zelvane-stats, the browser page's own, the lines said to a screen
    // reader (never drawn), the lines drawn on touch in the place of longer
    // ones ("tap" for "press any key") and the languages' names (which the L
    // line shows).
    for (const std::string& language : Languages()) {
        if (language == Language::Japanese) continue;
        SCOPED_TRACE(language);
        const Catalog catalog = CatalogOf(language);
        EXPECT_FALSE(catalog.texts.empty());
        for (const auto& entry : catalog.texts) {
            std::string_view original = entry.first;
            if (const size_t context = original.find('\x04'); context != std::string_view::npos) {
                const std::string_view name = original.substr(0, context);
                if (name == "chart" || name == "page" || name == "speech" || name == "touch" || name == LanguageNameContext) continue;
                original.remove_prefix(context + 1);
            }
            const std::regex pattern = PatternOf(original);
            bool seen = false;
            for (const std::string& text : drawn) seen = seen || std::regex_search(text, pattern);
            EXPECT_TRUE(seen) << "no scene shows \"" << original << "\"";
        }
        // A text with forms by count: every form is drawn by some scene.
        for (const auto& [original, forms] : catalog.plurals) {
            for (const char* form : forms) {
                const std::regex pattern = PatternOf(form);
                bool seen = false;
                for (const std::string& text : drawnTranslated) seen = seen || std::regex_search(text, pattern);
                EXPECT_TRUE(seen) << "no scene shows \"" << form << "\" (for \"" << original << "\")";
            }
        }
    }
}

// Where a format pads its numbers to a width, each number starts at the same
// pixel in both languages, so the columns of the screen stay put.
TEST_F(ScreensFitTest, PaddedNumbersKeepTheirColumns) {
    // The pixel where each conversion with a width starts.
    auto columns = [](const std::string& format) {
        std::vector<int> at;
        for (size_t i = 0; (i = format.find('%', i)) != std::string::npos; i += 2) {
            if (i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9')
                at.push_back(headless::TextWidth(DX_DEFAULT_FONT_HANDLE, format.substr(0, i)));
        }
        return at;
    };
    int checked = 0;
    for (const std::string& language : Languages()) {
        if (language == Language::Japanese) continue;
        const Catalog catalog = CatalogOf(language);
        for (const auto& [original, translation] : catalog.texts) {
            const std::string ja(original), translated(translation);
            if (columns(ja).empty()) continue;
            ++checked;
            EXPECT_EQ(columns(translated), columns(ja)) << language << ": " << translated;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
