// The entrance screen, its keys and rate entries, and the installation of a
// machine, driven through the headless kit with scripted keys.
//
// [SECTION] the screen
// [SECTION] waits and keys
// [SECTION] rate entries
// [SECTION] the wallet file going wrong
// [SECTION] installation
#include <errno.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "entrance/entrance.h"
#include "files/file_io.h"
#include "files/files.h"
#include "record/record.h"

namespace {

const std::string HouseRules = "ベル・ピエロ・中段チェリー・重複チェリーはすべてこぼします";
const std::string QuickOff = "クイックモードOFFです(Qキーで切替)";
const std::string QuickOn = "クイックモードONです(Qキーで切替)";
const std::string SettingOff = "設定表示モードOFFです(TABキーで切替)";
const std::string SettingOn = "設定表示モードONです(TABキーで切替)";
const std::string LendPrompt = "千円でのメダルの貸出枚数を入力してください";
const std::string ExchangePrompt = "千円に交換できるメダルの枚数を入力してください";

// A file of the data format: a label line before every value, CR LF ends.
std::string LabelledValues(const std::vector<int64_t>& values) {
    std::string text;
    for (int64_t v : values) text += "label\r\n" + std::to_string(v) + "\r\n";
    return text;
}

void WriteWalletFile(int funds, int lendRate, int exchangeRate, int days) {
    WriteBytes("data/money.txt", LabelledValues({funds, 0, lendRate, exchangeRate, days, 0, 30, 0, 0}));
}

void WriteOddsFile(int type, const std::vector<int64_t>& weights) {
    const std::string path = "data/settei" + std::to_string(type) + ".txt";
    WriteBytes(path, LabelledValues(weights) + "note\r\n");
}

// Frames that show the entrance screen (its first row is the house rule).
std::vector<headless::Frame> EntranceFrames() {
    std::vector<headless::Frame> found;
    for (const headless::Frame& frame : headless::Frames()) {
        const std::vector<std::string> texts = headless::Texts(frame);
        if (!texts.empty() && texts.front() == HouseRules) found.push_back(frame);
    }
    return found;
}

bool AnyFrameShows(const std::string& text) {
    for (const headless::Frame& frame : headless::Frames())
        if (headless::FindText(frame, text) != nullptr) return true;
    return false;
}

// Every case runs in a fresh folder of its own, with an empty data/ in it.
struct EntranceTest : HallFixture {
    EntranceTest() { dataFolder = true; }
};

// [SECTION] the screen

TEST_F(EntranceTest, FreshWalletScreenShowsEveryRowInPlaceAndOrder) {
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();

    const std::vector<headless::Frame> frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 1u);
    struct Row {
        int x, y;
        std::string text;
    };
    const std::vector<Row> expected = {
        {20, 20, HouseRules},
        {20, 40, "毎日少なくとも千円は使います"},
        {150, 80, "現在の手持ち資金 30千円"},
        {150, 100, "千円＝47枚 千円単位6.0枚交換(60枚で千円)"},
        {100, 300, "無音中央告知タイプ→1キーを押下でスタート"},
        {100, 320, "告知音付き女性向け→2"},
        {100, 340, "幸せな２人の方向け→3"},
        {100, 360, "古典が好きな方向け→4"},
        {150, 400, "ESCキー\u3000押下でゲーム終了"},
        {150, 420, "Kキーで貸出枚数変更"},
        {150, 440, "Mキーで交換枚数変更"},
        {150, 140, SettingOff},
        {150, 180, QuickOff},
        {150, 200, "クイックの速さ 1ゲーム/コマ(Wキーで切替)"},
        {150, 120, "F1キーでキーの説明"},
        {150, 260, "Bキーで収支表"},
        {150, 160, "音ありです(Vキーで消音)"},
        {150, 460, "LキーでEnglish"},
        {150, 120, "Hキーでホールの台を選ぶ"},
    };
    std::vector<const headless::DrawOp*> texts;
    for (const headless::DrawOp& op : frames[0].ops) {
        if (op.kind == headless::DrawOp::Text) texts.push_back(&op);
    }
    ASSERT_EQ(frames[0].ops.front().kind, headless::DrawOp::Clear);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectText(texts[i], expected[i].x, expected[i].y, expected[i].text, DX_DEFAULT_FONT_HANDLE);
        EXPECT_EQ(texts[i]->color, GetColor(255, 255, 255));
    }
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_TRUE(std::filesystem::exists("data/money.txt"));  // made by the read, not by ESC
}

// ESC leaves the file as it was, byte for byte, and the screen shows what
// the file holds, including an exchange rate that is not a multiple of 10.
TEST_F(EntranceTest, EscShowsTheStoredWalletAndWritesNothing) {
    const std::string stored = "a\n123\nb\n2\nc\n50\nd\n57\ne\n9\n";  // bare LF ends, odd labels
    WriteBytes("data/money.txt", stored);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();

    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(ReadBytes("data/money.txt"), stored);
    const std::vector<headless::Frame> frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(headless::FindText(frames[0], "現在の手持ち資金 123千円"), nullptr);
    EXPECT_NE(headless::FindText(frames[0], "千円＝50枚 千円単位5.7枚交換(57枚で千円)"), nullptr);
}

// The previous machine's figures go at once; its coins, setting, type and
// history wait for the next installation.
TEST_F(EntranceTest, EntranceClearsTheFiguresButKeepsTheMachine) {
    MachineSession& s = hall.session;
    s.machineType = Couple;
    s.setting = 4;
    s.coins = 812;
    s.difference = -90;
    s.investment = 7;
    s.gamesPlayed = 1234;
    s.gamesSinceBonus = 99;
    s.bigCount = s.regCount = s.grapeCount = 5;
    s.singleBigCount = s.cherryBigCount = s.singleRegCount = s.cherryRegCount = 2;
    s.maxCoinsInHand = 900;
    s.maxDifference = 40;
    s.minDifference = -300;
    s.slumpSamples[0] = 3;
    s.slumpSamples[SlumpSampleCount - 1] = -7;
    s.history[0] = {1, 120};
    s.historyCount = 1;
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();

    for (int value : {s.difference, s.gamesPlayed, s.gamesSinceBonus, s.bigCount, s.regCount, s.grapeCount,
                      s.singleBigCount, s.cherryBigCount, s.singleRegCount, s.cherryRegCount, s.maxCoinsInHand,
                      s.maxDifference, s.minDifference, s.slumpSamples[0], s.slumpSamples[SlumpSampleCount - 1]})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(s.investment, 1);
    EXPECT_EQ(s.machineType, Couple);
    EXPECT_EQ(s.setting, 4);
    EXPECT_EQ(s.coins, 812);
    EXPECT_EQ(s.historyCount, 1);
    EXPECT_EQ(s.history[0].games, 120);
}

// [SECTION] waits and keys

TEST_F(EntranceTest, AKeyHeldWhenTheScreenAppearsDoesNothingUntilReleased) {
    headless::KeyDown(KEY_INPUT_1, 0);
    headless::KeyUp(KEY_INPUT_1, 500);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();

    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.session.machineType, 0);
    EXPECT_EQ(hall.wallet.days, 0);
    EXPECT_GE(headless::Now(), 500);
}

TEST_F(EntranceTest, HeldToggleKeysSwitchOnceAndTheScreenFollows) {
    struct Case {
        std::vector<int> keys;
        int quickMode, settingDisplay;
    };
    const Case cases[] = {
        {{KEY_INPUT_Q}, 1, 0},
        {{KEY_INPUT_TAB}, 0, 1},
        {{KEY_INPUT_Q, KEY_INPUT_Q}, 0, 0},
        {{KEY_INPUT_Q, KEY_INPUT_TAB, KEY_INPUT_TAB, KEY_INPUT_TAB}, 1, 1},
    };
    for (const Case& c : cases) {
        Restart();
        for (int key : c.keys) headless::QueueTap(key, 400);  // held across many polls
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();

        SCOPED_TRACE(::testing::Message() << "keys " << c.keys.size() << " first " << c.keys[0]);
        EXPECT_EQ(hall.quickMode, c.quickMode);
        EXPECT_EQ(hall.settingDisplay, c.settingDisplay);
        EXPECT_EQ(hall.quitRequested, 1);
        const std::vector<headless::Frame> frames = EntranceFrames();
        ASSERT_EQ(frames.size(), c.keys.size() + 1);  // one showing per toggle
        const headless::Frame& last = frames.back();
        EXPECT_NE(headless::FindText(last, c.quickMode ? QuickOn : QuickOff), nullptr);
        EXPECT_NE(headless::FindText(last, c.settingDisplay ? SettingOn : SettingOff), nullptr);
    }
}

// Keys down together: the first in the table wins.
TEST_F(EntranceTest, KeysDownTogetherFollowTheTableOrder) {
    struct Case {
        std::vector<int> chord;
        int quickMode, settingDisplay, quitRequested, machineType;
    };
    const Case cases[] = {
        {{KEY_INPUT_K, KEY_INPUT_Q}, 1, 0, 1, 0},
        {{KEY_INPUT_1, KEY_INPUT_ESCAPE}, 0, 0, 1, 0},
        {{KEY_INPUT_ESCAPE, KEY_INPUT_TAB}, 0, 1, 1, 0},
        {{KEY_INPUT_4, KEY_INPUT_NUMPAD2}, 0, 0, 0, Ladies},
        {{KEY_INPUT_NUMPAD3, KEY_INPUT_1}, 0, 0, 0, Center},
    };
    for (const Case& c : cases) {
        Restart();
        // Each case starts with no machine kept from the case before.
        std::filesystem::remove("data/kept_machine.txt");
        headless::QueueTap(c.chord);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();

        SCOPED_TRACE(::testing::Message() << "chord " << c.chord[0] << "+" << c.chord[1]);
        EXPECT_EQ(hall.quickMode, c.quickMode);
        EXPECT_EQ(hall.settingDisplay, c.settingDisplay);
        EXPECT_EQ(hall.quitRequested, c.quitRequested);
        EXPECT_EQ(hall.session.machineType, c.machineType);
        EXPECT_FALSE(AnyFrameShows(LendPrompt));
        EXPECT_FALSE(headless::WindowGone());
    }
}

// An unlisted key, a pad button or a mouse button ends the press wait, but
// nothing happens and nothing is drawn until a listed key goes down.
TEST_F(EntranceTest, UnlistedInputNeitherRedrawsNorActs) {
    enum Input { OtherKey, Pad, Mouse };
    for (Input input : {OtherKey, Pad, Mouse}) {
        Restart();
        if (input == OtherKey) headless::Tap(KEY_INPUT_S, 100, 200);
        if (input == Pad) headless::PadButton(100, 200);
        if (input == Mouse) headless::MouseButton(100, 200);
        headless::Tap(KEY_INPUT_ESCAPE, 1000);
        RunEntrance();

        SCOPED_TRACE(input);
        EXPECT_EQ(headless::FrameCount(), 1);
        EXPECT_EQ(hall.quickMode, 0);
        EXPECT_EQ(hall.session.machineType, 0);
        EXPECT_EQ(hall.quitRequested, 1);
        EXPECT_GE(headless::Now(), 1000);
        EXPECT_FALSE(headless::WindowGone());
    }
}

// [SECTION] rate entries

TEST_F(EntranceTest, RateEntriesAreShownAndSaved) {
    headless::QueueTap(KEY_INPUT_K);
    for (int key : {KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_RETURN}) headless::QueueTap(key);
    headless::QueueTap(KEY_INPUT_M);
    for (int key : {KEY_INPUT_3, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_RETURN}) headless::QueueTap(key);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();

    ASSERT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.wallet.lendRate, 50);
    EXPECT_EQ(hall.wallet.exchangeRate, 3000);
    const std::vector<headless::Frame> frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(headless::FindText(frames[1], "千円＝50枚 千円単位6.0枚交換(60枚で千円)"), nullptr);
    EXPECT_NE(headless::FindText(frames[2], "千円＝50枚 千円単位300.0枚交換(3000枚で千円)"), nullptr);

    for (const std::string& prompt : {LendPrompt, ExchangePrompt}) {
        SCOPED_TRACE(prompt);
        const headless::DrawOp* shown = nullptr;
        const headless::DrawOp* arrow = nullptr;
        for (const headless::Frame& frame : headless::Frames()) {
            if ((shown = headless::FindText(frame, prompt)) != nullptr) {
                arrow = headless::FindText(frame, "→");
                break;
            }
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->x, 100);
        EXPECT_EQ(shown->y, 200);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->x, 320);
        EXPECT_EQ(arrow->y, 300);
    }

    // The typed digits stand in the entry field at (340, 300).
    for (const std::string& typed : {std::string("50"), std::string("3000")}) {
        SCOPED_TRACE(typed);
        const headless::DrawOp* field = nullptr;
        for (const headless::Frame& frame : headless::Frames())
            if ((field = headless::FindText(frame, typed)) != nullptr) break;
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->x, 340);
        EXPECT_EQ(field->y, 300);
    }

    // Already on disk: the next visit reads the new rates back.
    ResetHallState();
    ASSERT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.lendRate, 50);
    EXPECT_EQ(hall.wallet.exchangeRate, 3000);
    EXPECT_EQ(hall.wallet.funds, 30);
}

// The entry tells the rate as it stands and its range; a number out of range
// is told in one line and typed again; ESC keeps the old rate and writes
// nothing.
TEST_F(EntranceTest, RateEntryTellsTheRangeRefusesOutsideItAndEscKeepsTheRate) {
    struct Case {
        int key;
        std::vector<int> typed;
        int lendRate, exchangeRate;
        std::string now, refused;
    } cases[] = {
        {KEY_INPUT_K, {KEY_INPUT_2, KEY_INPUT_RETURN, KEY_INPUT_9, KEY_INPUT_RETURN}, 9, 60,
         "今は47枚です(3〜1000枚、ESCキーで変更なし)", "2枚は範囲外です。3〜1000枚で入力してください"},
        {KEY_INPUT_M, {KEY_INPUT_3, KEY_INPUT_0, KEY_INPUT_0, KEY_INPUT_1, KEY_INPUT_RETURN, KEY_INPUT_ESCAPE}, 47, 60,
         "今は60枚です(3〜3000枚、ESCキーで変更なし)", "3001枚は範囲外です。3〜3000枚で入力してください"},
        {KEY_INPUT_K, {KEY_INPUT_5, KEY_INPUT_ESCAPE}, 47, 60, "今は47枚です(3〜1000枚、ESCキーで変更なし)", ""},
        // ENTER with nothing typed, after a refused number: the line says what is wanted.
        {KEY_INPUT_K, {KEY_INPUT_2, KEY_INPUT_RETURN, KEY_INPUT_RETURN, KEY_INPUT_8, KEY_INPUT_RETURN}, 8, 60,
         "今は47枚です(3〜1000枚、ESCキーで変更なし)", "枚数を3〜1000で入力してからENTERを押してください"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now + " " + c.refused);
        Restart();
        WriteWalletFile(30, 47, 60, 0);
        const std::string stored = ReadBytes("data/money.txt");
        headless::QueueTap(c.key);
        for (int key : c.typed) headless::QueueTap(key);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();

        ASSERT_EQ(hall.quitRequested, 1);
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        EXPECT_EQ(hall.wallet.lendRate, c.lendRate);
        EXPECT_EQ(hall.wallet.exchangeRate, c.exchangeRate);
        const headless::DrawOp* now = nullptr;
        const headless::DrawOp* refused = nullptr;
        for (const headless::Frame& frame : headless::Frames()) {
            if (!now) now = headless::FindText(frame, c.now);
            if (!refused && !c.refused.empty()) refused = headless::FindText(frame, c.refused);
        }
        ExpectText(now, 100, 240, c.now, DX_DEFAULT_FONT_HANDLE);
        if (c.refused.empty()) {
            EXPECT_FALSE(AnyFrameShows("範囲外"));
        } else {
            ExpectText(refused, 100, 340, c.refused, DX_DEFAULT_FONT_HANDLE);
        }
        if (c.lendRate == 47 && c.exchangeRate == 60) {
            EXPECT_EQ(ReadBytes("data/money.txt"), stored);
        }
    }
}

// The entry answers 2 when the window goes during it: the old rate stays
// and the file is not touched.
TEST_F(EntranceTest, WindowClosedDuringARateEntryKeepsTheOldRate) {
    for (int key : {KEY_INPUT_K, KEY_INPUT_M}) {
        Restart();
        WriteWalletFile(30, 47, 60, 0);
        const std::string stored = ReadBytes("data/money.txt");
        headless::QueueTap(key);
        headless::CloseWindowAt(2000);
        RunEntrance();

        SCOPED_TRACE(key);
        EXPECT_TRUE(AnyFrameShows(key == KEY_INPUT_K ? LendPrompt : ExchangePrompt));
        EXPECT_EQ(hall.wallet.lendRate, 47);
        EXPECT_EQ(hall.wallet.exchangeRate, 60);
        EXPECT_EQ(ReadBytes("data/money.txt"), stored);
        EXPECT_EQ(hall.quitRequested, 0);
        EXPECT_EQ(hall.session.machineType, 0);
        EXPECT_EQ(EntranceFrames().size(), 1u);
    }
}

TEST_F(EntranceTest, WindowClosedWhileWaitingReturnsWithNothingInstalled) {
    headless::CloseWindowAt(300);
    RunEntrance();
    EXPECT_TRUE(headless::WindowGone());
    EXPECT_EQ(hall.quitRequested, 0);
    EXPECT_EQ(hall.session.machineType, 0);
    EXPECT_EQ(hall.wallet.days, 0);
    EXPECT_LT(headless::Now(), 10000);
}

// [SECTION] the wallet file going wrong

const std::string Unreadable = "資金ファイルを読めません：初期値で遊び、保存しません";
const std::string NotSaved = "資金ファイルを保存できません：次の保存でやり直します";

// The texts of a frame in the free rows under the modes.
std::vector<std::string> Notices(const headless::Frame& frame) {
    std::vector<std::string> notices;
    for (const headless::DrawOp& op : frame.ops) {
        // The rows between the modes and the balance book's line.
        if (op.kind != headless::DrawOp::Text || op.y <= 200 || op.y >= 260) continue;
        EXPECT_EQ(op.x, 150);
        notices.push_back(std::to_string(op.y) + " " + op.text);
    }
    return notices;
}

std::string WhatIsAt(const char* path) {
    std::error_code failed;
    if (std::filesystem::is_directory(path, failed)) return "folder";
    return ReadBytes(path);
}

// Whatever is wrong with the wallet, the entrance says so, the game goes on
// with the defaults for what could not be read, and the player's file is
// either left alone or kept as money.txt.bak before a save goes over it.
TEST_F(EntranceTest, BadWalletsAreToldKeptAndNeverLost) {
    std::string longFirstLine(1 << 20, 'x');
    longFirstLine += "\r\n" + LabelledValues({12, 1, 50, 55, 3, 4, 40, 5, 6}).substr(7);
    struct Case {
        const char* name;
        std::string bytes;  // the wallet's bytes, or "folder"
        bool refuseOpen;    // the disk refuses to open it (what permissions do for a user)
        std::string notice;
        std::vector<int> memory;  // the wallet in memory after a lend rate of 50 was entered
        bool backup;              // the old file kept beside it
    };
    const std::vector<int> defaultsWith50 = {30, 0, 50, 60, 0, 0, 30, 0, 0};
    const Case cases[] = {
        {"empty", "", false, "資金ファイルに無く初期値にした値：資金 他8個", defaultsWith50, true},
        {"cut short", LabelledValues({12, 1, 70}) + "label\r\n", false, "資金ファイルに無く初期値にした値：交換率 他5個",
         {12, 1, 50, 60, 0, 0, 30, 0, 0}, true},
        {"two short", LabelledValues({12, 1, 70, 60, 1, 1, 30}), false,
         "資金ファイルに無く初期値にした値：最高獲得枚数 他1個", {12, 1, 50, 60, 1, 1, 30, 0, 0}, true},
        {"lend rate 0", LabelledValues({12, 1, 0, 60, 1, 1, 30, 0, 0}), false,
         "範囲外で初期値にした資金ファイルの値：貸出枚数", {12, 1, 50, 60, 1, 1, 30, 0, 0}, true},
        {"garbage", "\x82\xa0\r\nabc\r\n\r\n\xEF\xBC\x91\r\n", false,
         "資金ファイルに無く初期値にした値：資金 他8個", defaultsWith50, true},
        {"long first line", longFirstLine, false, "資金ファイルに無く初期値にした値：資金 他8個", defaultsWith50, true},
        {"folder", "folder", false, Unreadable, defaultsWith50, false},
        {"refused", LabelledValues({12, 1, 50, 55, 3, 4, 40, 5, 6}), true, Unreadable, defaultsWith50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        if (c.bytes == "folder") {
            std::filesystem::create_directory("data/money.txt");
        } else {
            WriteBytes("data/money.txt", c.bytes);
        }
        const FileSteps realSteps = fileSteps;
        if (c.refuseOpen) {
            fileSteps.openToRead = [](const char*) -> FILE* {
                errno = EACCES;
                return nullptr;
            };
        }
        headless::QueueTap(KEY_INPUT_K);
        for (int key : {KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_RETURN}) headless::QueueTap(key);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        testing::internal::CaptureStderr();
        RunEntrance();
        const std::string told = testing::internal::GetCapturedStderr();
        fileSteps = realSteps;

        const std::vector<headless::Frame> frames = EntranceFrames();
        ASSERT_EQ(frames.size(), 2u);
        for (const headless::Frame& frame : frames) EXPECT_EQ(Notices(frame), std::vector<std::string>{"220 " + c.notice});
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        const Wallet& w = hall.wallet;
        EXPECT_EQ((std::vector<int>{w.funds, w.gameOverCount, w.lendRate, w.exchangeRate, w.days, w.bestDays,
                                    w.bestFunds, w.bestCoinsInHand, w.bestDifference}),
                  c.memory);
        if (c.backup) {
            EXPECT_EQ(ReadBytes("data/money.txt.bak"), c.bytes);
            ResetHallState();
            ASSERT_FALSE(ReadWallet());  // the saved file is whole and holds the memory's values
            EXPECT_EQ(hall.files.walletValuesMissing, 0);
            EXPECT_EQ(hall.wallet.lendRate, 50);
            EXPECT_EQ(hall.wallet.funds, c.memory[0]);
        } else {
            EXPECT_EQ(WhatIsAt("data/money.txt"), c.bytes);
            EXPECT_FALSE(std::filesystem::exists("data/money.txt.bak"));
        }
    }
}

// A save that fails leaves the entered rate in memory: the next entrance
// shows it instead of the file's old one, says the save failed, and the next
// save tries again.
TEST_F(EntranceTest, FailedSaveIsToldAndTheNextEntranceKeepsTheValuesInMemory) {
    WriteWalletFile(12, 47, 60, 3);
    const std::string stored = ReadBytes("data/money.txt");
    const FileSteps realSteps = fileSteps;
    fileSteps.write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    headless::QueueTap(KEY_INPUT_K);
    for (int key : {KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_RETURN}) headless::QueueTap(key);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    testing::internal::CaptureStderr();
    RunEntrance();
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("data/money.txt cannot be saved (No space left on device)"), std::string::npos) << told;
    EXPECT_EQ(ReadBytes("data/money.txt"), stored);
    std::vector<headless::Frame> frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(Notices(frames[0]).empty());
    EXPECT_EQ(Notices(frames[1]), std::vector<std::string>{"220 " + NotSaved});

    // The next entrance: not read again, so the rate entered stands.
    headless::Reset();
    ASSERT_EQ(DxLib_Init(), 0);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(headless::FindText(frames[0], "現在の手持ち資金 12千円"), nullptr);
    EXPECT_NE(headless::FindText(frames[0], "千円＝50枚 千円単位6.0枚交換(60枚で千円)"), nullptr);
    EXPECT_EQ(Notices(frames[0]), std::vector<std::string>{"220 " + NotSaved});

    // The disk mended: the next save goes through and the line goes.
    fileSteps = realSteps;
    headless::Reset();
    ASSERT_EQ(DxLib_Init(), 0);
    headless::QueueTap(KEY_INPUT_M);
    for (int key : {KEY_INPUT_5, KEY_INPUT_5, KEY_INPUT_RETURN}) headless::QueueTap(key);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    frames = EntranceFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(Notices(frames[1]).empty());
    ResetHallState();
    ASSERT_FALSE(ReadWallet());
    EXPECT_EQ(hall.wallet.lendRate, 50);
    EXPECT_EQ(hall.wallet.exchangeRate, 55);
    EXPECT_EQ(hall.wallet.days, 3);
}

// Two free rows: the most pressing lines first, the machine files' last.
TEST_F(EntranceTest, FileNoticesTakeTheTwoFreeRowsMostPressingFirst) {
    struct Case {
        const char* name;
        FileStatus status;
        std::vector<std::string> notices;
    };
    FileStatus unreadableAndMachine;
    unreadableAndMachine.walletUnreadable = true;
    unreadableAndMachine.machineType = 3;
    unreadableAndMachine.machineFileUnreadable = true;
    FileStatus allAtOnce = unreadableAndMachine;
    allAtOnce.walletSaveFailed = true;
    FileStatus machineValues;
    machineValues.walletSaveFailed = true;
    machineValues.machineType = 2;
    machineValues.machineValuesMissing = 12;
    const Case cases[] = {
        {"unreadable wallet and machine file", unreadableAndMachine,
         {"220 " + Unreadable, "240 機種3のファイルを読めず初期値で遊びました"}},
        {"three at once", allAtOnce, {"220 " + Unreadable, "240 " + NotSaved}},
        {"machine values missing", machineValues, {"220 " + NotSaved, "240 機種2のファイルに無い値が12個ありました"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        hall.files = c.status;
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();
        const std::vector<headless::Frame> frames = EntranceFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(Notices(frames[0]), c.notices);
    }
}

// [SECTION] installation

TEST_F(EntranceTest, EachTypeKeyInstallsItsOwnMachine) {
    struct Case {
        int key, type;
    };
    const Case cases[] = {
        {KEY_INPUT_1, Center},  {KEY_INPUT_NUMPAD1, Center},  {KEY_INPUT_2, Ladies},   {KEY_INPUT_NUMPAD2, Ladies},
        {KEY_INPUT_3, Couple},  {KEY_INPUT_NUMPAD3, Couple},  {KEY_INPUT_4, Classic}, {KEY_INPUT_NUMPAD4, Classic},
    };
    for (const Case& c : cases) {
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        WriteWalletFile(12, 50, 60, 4);
        hall.session.history[3] = {3, 40};
        hall.session.historyCount = 4;
        hall.session.coins = 999;
        headless::QueueTap(c.key);
        RunEntrance();

        SCOPED_TRACE(c.key);
        EXPECT_EQ(hall.session.machineType, c.type);
        EXPECT_EQ(hall.quitRequested, 0);
        EXPECT_EQ(hall.wallet.days, 5);
        EXPECT_EQ(hall.session.coins, 50);
        EXPECT_EQ(hall.session.investment, 1);
        EXPECT_EQ(hall.session.historyCount, 0);
        EXPECT_EQ(hall.session.history[3].kind, 0);
        EXPECT_EQ(hall.session.history[3].games, 0);
        EXPECT_EQ(hall.table.singleBig[5], 196);  // defaults of a new table
        EXPECT_EQ(hall.table.lampY, 360);
        for (int type = 1; type <= 4; ++type) {
            const std::string suffix = std::to_string(type) + ".txt";
            EXPECT_EQ(std::filesystem::exists("data/settei_dai" + suffix), type == c.type);
            EXPECT_EQ(std::filesystem::exists("data/settei" + suffix), type == c.type);
        }
        EXPECT_EQ(headless::RandCalls(), std::vector<int>{99});
        EXPECT_GE(headless::Now(), 200);  // the pause before the machine
    }
}

// A window gone before the table is read stops the installation there: no
// setting is drawn, no day counted, the old machine's coins, history and
// handles stay, and the odds file is not even created.
TEST_F(EntranceTest, WindowClosedDuringTheInstallationLeavesTheMachineUnfinished) {
    hall.session.machineType = Ladies;
    hall.session.setting = 3;
    hall.session.coins = 812;
    hall.session.history[0] = {2, 75};
    hall.session.historyCount = 1;
    hall.wallet.lendRate = 47;
    hall.lampOnImage = 7;
    headless::CloseWindowAt(0);
    InstallMachine();

    EXPECT_GE(headless::Now(), 200);  // the pause runs its full time all the same
    EXPECT_TRUE(headless::RandCalls().empty());
    EXPECT_EQ(hall.session.setting, 3);
    EXPECT_EQ(hall.session.coins, 812);
    EXPECT_EQ(hall.wallet.days, 0);
    EXPECT_EQ(hall.session.historyCount, 1);
    EXPECT_EQ(hall.session.history[0].games, 75);
    EXPECT_EQ(hall.lampOnImage, 7);
    EXPECT_EQ(hall.noticeSound, 0);
    EXPECT_TRUE(std::filesystem::exists("data/settei_dai2.txt"));
    EXPECT_FALSE(std::filesystem::exists("data/settei2.txt"));
}

// With the default odds 3, 7, 14, 20, 26 (and 30 for setting 1), and with
// odds files that do not add up to 100.
TEST_F(EntranceTest, SettingDrawFollowsTheRunningSums) {
    struct Case {
        const char* odds;  // "default", "empty" or a file of five weights
        std::vector<int64_t> weights;
        int r, setting;  // setting index
    };
    const Case cases[] = {
        {"default", {}, 0, 5},  {"default", {}, 2, 5},  {"default", {}, 3, 4},  {"default", {}, 9, 4},
        {"default", {}, 10, 3}, {"default", {}, 23, 3}, {"default", {}, 24, 2}, {"default", {}, 43, 2},
        {"default", {}, 44, 1}, {"default", {}, 69, 1}, {"default", {}, 70, 0}, {"default", {}, 99, 0},
        {"empty", {}, 0, 0},    {"empty", {}, 99, 0},
        {"file", {0, 0, 0, 0, 0}, 0, 0},
        {"file", {60, 60, 0, 0, 0}, 59, 5},
        {"file", {60, 60, 0, 0, 0}, 60, 4},
        {"file", {60, 60, 0, 0, 0}, 99, 4},
        {"file", {100, 0, 0, 0, 0}, 99, 5},
        {"file", {0, 0, 0, 0, 100}, 0, 1},
        {"file", {50, 2147483647, 5, 0, 0}, 60, 4},  // the sums pass the integer limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.odds << " r=" << c.r);
        Restart();
        std::filesystem::remove("data/settei1.txt");
        if (std::string(c.odds) == "empty") WriteBytes("data/settei1.txt", "");
        if (std::string(c.odds) == "file") WriteOddsFile(1, c.weights);
        hall.session.machineType = Center;
        hall.session.setting = -1;
        headless::QueueRand({c.r});
        InstallMachine();

        EXPECT_EQ(hall.session.setting, c.setting);
        EXPECT_EQ(headless::RandCalls(), std::vector<int>{99});
    }
}

// The second machine's table lies over the first: only what its file lacks
// survives from the machine before, whatever its type.
TEST_F(EntranceTest, ASecondTypeReadsItsTableOverTheFirst) {
    WriteBytes("data/settei_dai2.txt", LabelledValues({500, 400}));  // cut after two values
    hall.session.machineType = Center;
    InstallMachine();
    ASSERT_EQ(hall.table.singleBig[3], 176);
    hall.session.machineType = Ladies;
    InstallMachine();

    EXPECT_EQ(hall.table.singleBig[5], 500);
    EXPECT_EQ(hall.table.singleBig[4], 400);
    EXPECT_EQ(hall.table.singleBig[3], 176);
    EXPECT_EQ(hall.table.grape[0], 10240);
    EXPECT_EQ(hall.table.lampX, 270);
    EXPECT_EQ(hall.wallet.days, 2);  // a day for every installation
    EXPECT_TRUE(std::filesystem::exists("data/settei2.txt"));
}

// A WAV file of `ms` milliseconds of silence, 16-bit mono at 8000 Hz.
void WriteSilentWav(const char* path, int ms) {
    const uint32_t dataBytes = 8000u * 2u * static_cast<uint32_t>(ms) / 1000u;
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string wav = "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
                      u32(16000) + u16(2) + u16(16) + "data" + u32(dataBytes);
    wav.append(dataBytes, '\0');
    WriteBytes(path, wav);
}

// The lamp images are the chosen type's, lit first; every installation lets
// go of the images and the sound of the one before and loads them afresh.
// A data folder without lamp images or sound is filled from the program's
// own defaults at the installation; the player's files stay as they are, and
// one that cannot be loaded costs a line on stderr and one at the next
// entrance.
TEST_F(EntranceTest, MissingLampsAndSoundComeFromTheDefaultsAndFailuresAreTold) {
    ClearDrawScreen();
    DrawBox(0, 0, 8, 8, GetColor(255, 0, 0), 1);
    std::filesystem::create_directory("defaults");
    ASSERT_TRUE(headless::SavePng("defaults/lamp1.png"));
    WriteSilentWav("defaults/oto.wav", 250);
    WriteBytes("defaults/nasi1.png", "a default that is never used");
    WriteBytes("data/nasi1.png", "not a picture");
    // The lamp a whole picture: at 0,0 it shows whole.
    std::string table;
    for (int n = 0; n < 48; ++n) table += "w\r\n0\r\n";
    WriteBytes("data/settei_dai1.txt", table + "x\r\n0\r\ny\r\n0\r\n");
    SetDefaultMediaFolder("defaults");
    headless::QueueTap(KEY_INPUT_1);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string err = testing::internal::GetCapturedStderr();
    SetDefaultMediaFolder("");

    EXPECT_EQ(ReadBytes("data/lamp1.png"), ReadBytes("defaults/lamp1.png"));
    EXPECT_EQ(ReadBytes("data/oto.wav"), ReadBytes("defaults/oto.wav"));
    EXPECT_EQ(ReadBytes("data/nasi1.png"), "not a picture");
    EXPECT_NE(hall.lampOnImage, -1);
    EXPECT_EQ(hall.lampOffImage, -1);
    EXPECT_EQ(headless::SoundLengthMs(hall.noticeSound), 250);
    EXPECT_EQ(err, "zelvane: cannot load data/nasi1.png: the machine plays without it\n");

    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    ASSERT_FALSE(EntranceFrames().empty());
    ExpectText(headless::FindText(EntranceFrames().back(), "読めずに遊んだ画像・音：nasi1.png"), 150, 220,
               "読めずに遊んだ画像・音：nasi1.png", DX_DEFAULT_FONT_HANDLE);
}

// The images and the sound that the data folder holds are tried before the
// first entrance: one that cannot be loaded is told there (the first three
// by name) and on stderr, until a machine's installation tells its own.
TEST_F(EntranceTest, ImagesAndSoundThatCannotBeLoadedAreToldAtTheFirstEntrance) {
    for (const char* name : {"lamp2.png", "nasi3.png", "oto.wav", "nasi4.png"}) WriteBytes(std::string("data/") + name, "broken");
    ClearDrawScreen();
    DrawBox(0, 0, 8, 8, GetColor(255, 0, 0), 1);
    ASSERT_TRUE(headless::SavePng("data/lamp1.png"));  // a good picture is not told
    testing::internal::CaptureStderr();
    CheckMediaFiles();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "zelvane: cannot load data/oto.wav: a machine of that type plays without it\n"
              "zelvane: cannot load data/lamp2.png: a machine of that type plays without it\n"
              "zelvane: cannot load data/nasi3.png: a machine of that type plays without it\n"
              "zelvane: cannot load data/nasi4.png: a machine of that type plays without it\n");
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    ASSERT_FALSE(EntranceFrames().empty());
    ExpectText(headless::FindText(EntranceFrames().back(), "読めない画像・音：oto.wav lamp2.png nasi3.png ..."), 150, 220,
               "読めない画像・音：oto.wav lamp2.png nasi3.png ...", DX_DEFAULT_FONT_HANDLE);

    // An installation tells the files of its own type instead.
    hall.quitRequested = 0;
    headless::QueueTap(KEY_INPUT_1);
    RunEntrance();
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_EQ(headless::FindText(EntranceFrames().back(), "読めない画像・音：oto.wav lamp2.png nasi3.png ..."), nullptr);
    EXPECT_NE(headless::FindText(EntranceFrames().back(), "読めずに遊んだ画像・音：nasi1.png oto.wav"), nullptr);
}

TEST_F(EntranceTest, InstallationLoadsTheTypesLampsAndTheSound) {
    auto savePicture = [](const char* path, unsigned color) {
        ClearDrawScreen();
        DrawBox(0, 0, 8, 8, color, 1);
        ASSERT_TRUE(headless::SavePng(path));
    };
    savePicture("data/lamp3.png", GetColor(255, 0, 0));
    savePicture("data/nasi3.png", GetColor(0, 0, 255));
    WriteSilentWav("data/oto.wav", 250);

    hall.session.machineType = Center;  // its pictures are missing
    InstallMachine();
    EXPECT_EQ(hall.lampOnImage, -1);
    EXPECT_EQ(hall.lampOffImage, -1);
    EXPECT_EQ(headless::SoundLengthMs(hall.noticeSound), 250);

    hall.session.machineType = Couple;
    const int firstSound = hall.noticeSound;
    InstallMachine();
    ASSERT_NE(hall.lampOnImage, -1);
    ASSERT_NE(hall.lampOffImage, -1);
    ClearDrawScreen();
    DrawGraph(0, 0, hall.lampOnImage, 1);
    EXPECT_EQ(headless::Pixel(2, 2), 0xFF0000u);
    DrawGraph(0, 0, hall.lampOffImage, 1);
    EXPECT_EQ(headless::Pixel(2, 2), 0x0000FFu);
    EXPECT_EQ(headless::SoundLengthMs(firstSound), -1);  // released
    EXPECT_EQ(headless::SoundLengthMs(hall.noticeSound), 250);

    const int lampOn = hall.lampOnImage, lampOff = hall.lampOffImage;
    InstallMachine();
    EXPECT_EQ(DeleteGraph(lampOn, 0), -1);  // already released
    EXPECT_EQ(DeleteGraph(lampOff, 0), -1);
    EXPECT_NE(hall.lampOnImage, lampOn);
    EXPECT_EQ(DeleteGraph(hall.lampOnImage, 0), 0);
}

}  // namespace

namespace {

// [SECTION] the balance screen

// B shows the book's balance screen; any key comes back to the entrance as
// it was, with nothing saved.
TEST_F(EntranceTest, BShowsTheBalanceScreenAndAnyKeyReturns) {
    for (bool withBook : {false, true}) {
        SCOPED_TRACE(withBook);
        Restart();
        std::filesystem::remove("data/book.csv");
        if (withBook) {
            WriteBytes("data/book.csv",
                       "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,"
                       "funds_after,lend_rate,exchange_rate,end,quick_mode,setting_display\n"
                       "2026-12-16T03:20:00,1,1,Center,2,900,3,1,150,2,300,6,34,47,60,abandon,0,0\n");
        }
        headless::QueueTap(KEY_INPUT_B);
        headless::QueueTap(KEY_INPUT_SPACE);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();

        const std::vector<headless::Frame>& frames = headless::Frames();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_NE(headless::FindText(frames[0], "Bキーで収支表"), nullptr);
        EXPECT_EQ(headless::FindText(frames[1], "収支表はまだありません") == nullptr, withBook);
        EXPECT_EQ(headless::FindText(frames[1], "収支表  全1台  (投資と回収は千円単位)") != nullptr, withBook);
        EXPECT_EQ(headless::Texts(frames[2]), headless::Texts(frames[0]));
        EXPECT_EQ(hall.quitRequested, 1);
        EXPECT_EQ(hall.session.machineType, 0);
        EXPECT_EQ(std::filesystem::exists("data/book.csv"), withBook);
    }
}

// A folder in the book's place is told as a book that cannot be read, on the
// screen and in one line on stderr, never as "no book yet"; it stays.
TEST_F(EntranceTest, ABookThatCannotBeReadIsToldAsSuch) {
    Restart();
    std::filesystem::remove("data/book.csv");
    std::filesystem::create_directory("data/book.csv");
    headless::QueueTap(KEY_INPUT_B);
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string told = testing::internal::GetCapturedStderr();

    const std::vector<headless::Frame>& frames = headless::Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(headless::FindText(frames[1], "収支表を読めません"), nullptr);
    EXPECT_EQ(headless::FindText(frames[1], "収支表はまだありません"), nullptr);
    EXPECT_EQ(told, "zelvane: the balance book data/book.csv is a folder, not a file; nothing is read from it\n");
    EXPECT_TRUE(std::filesystem::is_directory("data/book.csv"));
    std::filesystem::remove("data/book.csv");
}

}  // namespace

namespace {

std::string MachineTableWithLampAt(int x, int y) {
    std::string table;
    for (int n = 0; n < 48; ++n) table += "w\r\n0\r\n";
    return table + "x\r\n" + std::to_string(x) + "\r\ny\r\n" + std::to_string(y) + "\r\n";
}

// A lamp the machine file puts off the picture is drawn inside it, told on
// the terminal and at the next entrance; one inside stays where it is.
TEST_F(EntranceTest, ALampOffThePictureIsBroughtInsideAndTold) {
    const std::string data = std::string(ZELVANE_SOURCE_DIR) + "/data/";
    int w = 0, h = 0;
    struct Case {
        int x, y;
        bool moved;
    } cases[] = {{900, 360, true}, {-40, 500, true}, {270, 360, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        for (const char* name : {"lamp1.png", "nasi1.png"}) std::filesystem::copy_file(data + name, std::string("data/") + name);
        WriteBytes("data/settei_dai1.txt", MachineTableWithLampAt(c.x, c.y));
        headless::QueueTap(KEY_INPUT_1);
        testing::internal::CaptureStderr();
        RunEntrance();
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_EQ(GetGraphSize(hall.lampOnImage, &w, &h), 0);
        EXPECT_GE(hall.table.lampX, 0);
        EXPECT_GE(hall.table.lampY, 0);
        EXPECT_LE(hall.table.lampX + w, 640);
        EXPECT_LE(hall.table.lampY + h, 480);
        EXPECT_EQ(hall.table.lampX == c.x && hall.table.lampY == c.y, !c.moved);
        EXPECT_EQ(hall.files.lampMoved, c.moved);
        EXPECT_EQ(told.find("puts the lamp at " + std::to_string(c.x) + "," + std::to_string(c.y)) != std::string::npos,
                  c.moved)
            << told;
    }
    // The next entrance says where it went.
    headless::QueueTap(KEY_INPUT_ESCAPE);
    hall.files.lampMoved = true;
    hall.files.machineType = 1;
    hall.table.lampX = 560;
    hall.table.lampY = 360;
    RunEntrance();
    const std::vector<headless::Frame> frames = EntranceFrames();
    ASSERT_FALSE(frames.empty());
    const std::vector<std::string> notices = Notices(frames.back());
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], "220 機種1のランプは画面外のため560,360に移しました");
}

// A data folder that takes no new file plays with the program's own images
// and sound, loaded from where the program keeps them.
int (*realRename)(const char*, const char*) = nullptr;

TEST_F(EntranceTest, AFolderThatTakesNoImageOrSoundPlaysWithTheProgramsOwn) {
    SetDefaultMediaFolder(std::string(ZELVANE_SOURCE_DIR) + "/data");
    const FileSteps realSteps = fileSteps;
    realRename = realSteps.rename;
    fileSteps.rename = [](const char* from, const char* to) -> int {
        const std::string target = to;
        if (target.ends_with(".png") || target.ends_with(".wav")) {
            errno = EROFS;
            return -1;
        }
        return realRename(from, to);
    };
    headless::QueueTap(KEY_INPUT_3);
    testing::internal::CaptureStderr();
    RunEntrance();
    const std::string told = testing::internal::GetCapturedStderr();
    fileSteps = realSteps;
    SetDefaultMediaFolder("");
    EXPECT_FALSE(std::filesystem::exists("data/lamp3.png"));
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphSize(hall.lampOnImage, &w, &h), 0) << told;
    EXPECT_EQ(GetGraphSize(hall.lampOffImage, &w, &h), 0);
    EXPECT_GT(headless::SoundLengthMs(hall.noticeSound), 0);
    EXPECT_EQ(hall.files.mediaNotLoaded, 0);
    EXPECT_NE(told.find("the program's own copy is loaded"), std::string::npos) << told;
}

}  // namespace
