// The top-level flow, from WinMain through the entrance and out again.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/hall_fixture.h"
#include "files/file_io.h"
#include "hall/hall.h"

namespace {

// Every case runs in a fresh folder, so data files are created from scratch;
// WinMain starts the kit itself.
struct HallTest : HallFixture {
    HallTest() { startKit = false; }
};

TEST_F(HallTest, EscOnTheFirstEntranceEndsTheRunWithoutPlaying) {
    headless::QueueTap(KEY_INPUT_ESCAPE);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.session.gamesPlayed, 0);
    EXPECT_EQ(hall.wallet.days, 0);  // no machine was installed
    EXPECT_TRUE(std::filesystem::exists("data/money.txt"));
    EXPECT_FALSE(headless::WindowGone());  // left by ESC, not by the time limit
}

TEST_F(HallTest, ASecondCopyStopsBeforeTouchingAnything) {
    headless::SetOtherCopyRunning(true);
    EXPECT_EQ(WinMain(), -1);
    EXPECT_EQ(headless::FrameCount(), 0);
    EXPECT_TRUE(headless::Settings().fonts.empty()) << "no step after the failed start";
    EXPECT_FALSE(std::filesystem::exists("data"));
}

// The title and window settings must be in place before the kit opens the
// window; the target and cursor follow; the kit is shut down at the end.
TEST_F(HallTest, StartUpMakesBothFontsAndTheWindowTitle) {
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(WinMain(), 0);
    const headless::KitSettings settings = headless::Settings();
    EXPECT_EQ(settings.title, "Zelvane");
    EXPECT_EQ(settings.windowed, 1);
    EXPECT_EQ(settings.userCloseEnabled, 0);
    EXPECT_EQ(settings.logEnabled, 0);
    EXPECT_EQ(settings.drawScreen, DX_SCREEN_BACK);
    EXPECT_EQ(settings.mouseVisible, 1);
    EXPECT_FALSE(settings.started) << "DxLib_End ran";
    // bigFont size 40 thickness 3, then smallFont size 12 in the default thickness.
    EXPECT_EQ(settings.fonts, (std::vector<headless::FontRequest>{{40, 3}, {12, -1}}));
    EXPECT_NE(hall.bigFont, hall.smallFont);
    EXPECT_GT(hall.bigFont, 0);
    EXPECT_GT(hall.smallFont, 0);
}

// The local date and time `seconds` after `date`, as the book writes it.
std::string BookTime(const headless::Date& date, int seconds) {
    std::tm t{};
    t.tm_year = date.year - 1900, t.tm_mon = date.month - 1, t.tm_mday = date.day;
    t.tm_hour = date.hour, t.tm_min = date.minute, t.tm_sec = date.second + seconds;
    const std::time_t when = timegm(&t);
    gmtime_r(&when, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &t);
    return text;
}

// A whole visit: pick the silent type, play a few games in quick mode,
// abandon the machine with R, and leave at the next entrance. The book's row
// keeps the wallet's rates (lend 47, exchange 60), the modes and the date.
TEST_F(HallTest, AbandonedMachineIsSettledAndTheEntranceComesBack) {
    const headless::Date date = {2027, 3, 9, 21, 58, 7};
    headless::SetDate(date);
    headless::QueueTap(KEY_INPUT_Q);  // quick mode on; setting display stays off
    headless::QueueTap(KEY_INPUT_1);  // the first machine type
    headless::Tap(KEY_INPUT_R, 2000, 40);
    // after R: reveal panel key, settlement key, then ESC on the entrance
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_SPACE);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    ASSERT_EQ(WinMain(), 0);
    EXPECT_FALSE(headless::WindowGone());
    EXPECT_EQ(hall.quitRequested, 1);
    EXPECT_EQ(hall.wallet.days, 1);
    EXPECT_EQ(hall.wallet.lendRate, 47);
    EXPECT_EQ(hall.wallet.exchangeRate, 60);
    EXPECT_EQ(headless::QueuedTapsLeft(), 0);
    // The last screen is the second entrance, showing the settled funds.
    ASSERT_FALSE(headless::Frames().empty());
    const std::string funds = "現在の手持ち資金 " + std::to_string(hall.wallet.funds) + "千円";
    EXPECT_NE(headless::FindText(headless::Frames().back(), funds), nullptr) << funds;

    // One row, written between the R and the end of the run.
    const std::string book = ReadBytes("data/book.csv");
    const size_t rowStart = book.find('\n') + 1;
    ASSERT_EQ(std::count(book.begin(), book.end(), '\n'), 2) << book;
    const std::string row = book.substr(rowStart, book.size() - rowStart - 1);
    const std::string time = row.substr(0, row.find(','));
    EXPECT_GE(time, BookTime(date, 2)) << row;
    EXPECT_LE(time, BookTime(date, headless::Now() / 1000)) << row;
    EXPECT_EQ(row.substr(time.size(), 11), ",1,1,Center") << row;
    // Then the machine's identity: when it was installed, and a generator word.
    const std::string end = ",47,60,abandon,1,0,";
    const size_t identity = row.rfind(end);
    ASSERT_NE(identity, std::string::npos) << row;
    const std::string machine = row.substr(identity + end.size());
    ASSERT_EQ(machine.size(), 14u + 1 + 8) << row;
    EXPECT_EQ(machine[14], '-') << row;
    EXPECT_EQ(machine.find_first_not_of("0123456789-abcdef"), std::string::npos) << row;
    std::string installed = time;
    std::erase_if(installed, [](char c) { return c == '-' || c == ':' || c == 'T'; });
    EXPECT_LE(machine.substr(0, 14), installed) << row;
    EXPECT_EQ(machine, MachineIdentityText(hall.kept.identity));
}

// [SECTION] the exit status

// Renames onto the wallet, counted from the start of a case; those from
// `failFrom` to `failTo` fail as a full disk would.
int walletRenames = 0, failFrom = 0, failTo = 0;
int CountingRename(const char* from, const char* to) {
    if (std::string(to) == "data/money.txt") {
        ++walletRenames;
        if (walletRenames >= failFrom && walletRenames <= failTo) {
            errno = ENOSPC;
            return -1;
        }
    }
    return ::rename(from, to);
}

// The run ends with status 1 when the wallet is left unsaved, and only then:
// a save that failed and a later one that worked leave nothing unsaved.
// Renames onto the wallet: 1 makes the missing file at the first entrance,
// 2 is the settlement's save, 3 the lend rate's entered after it.
TEST_F(HallTest, TheExitStatusSaysWhetherTheWalletWasLeftUnsaved) {
    struct Case {
        const char* name;
        int failFrom, failTo;
        int status;
    } cases[] = {
        {"every save kept", 0, 0, 0},
        {"the settlement's save and the rate's failed", 2, 3, 1},
        {"the settlement's save failed, the rate's kept", 2, 2, 0},
    };
    const std::string line = "zelvane: the program ends with the wallet not saved\n";
    const FileSteps realSteps = fileSteps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all("data");
        walletRenames = 0, failFrom = c.failFrom, failTo = c.failTo;
        fileSteps.rename = CountingRename;
        headless::QueueTap(KEY_INPUT_Q);
        headless::QueueTap(KEY_INPUT_1);
        headless::Tap(KEY_INPUT_R, 2000, 40);
        for (int key : {KEY_INPUT_SPACE, KEY_INPUT_SPACE, KEY_INPUT_K, KEY_INPUT_5, KEY_INPUT_0, KEY_INPUT_RETURN,
                        KEY_INPUT_ESCAPE})
            headless::QueueTap(key);
        testing::internal::CaptureStderr();
        const int run = WinMain();
        const int status = ExitStatus();
        const std::string told = testing::internal::GetCapturedStderr();
        fileSteps = realSteps;
        ASSERT_EQ(run, 0);
        EXPECT_EQ(headless::QueuedTapsLeft(), 0);
        EXPECT_EQ(walletRenames, 3) << "the missing file, the settlement, the rate";
        EXPECT_EQ(hall.wallet.lendRate, 50);
        EXPECT_EQ(status, c.status);
        const bool saidSo = told.size() >= line.size() && told.compare(told.size() - line.size(), line.size(), line) == 0;
        EXPECT_EQ(saidSo, c.status == 1) << told;
    }
}

// [SECTION] the window's close button

bool AnyFrameShows(const std::string& text) {
    for (const headless::Frame& frame : headless::Frames())
        if (headless::FindText(frame, text) != nullptr) return true;
    return false;
}

// A close request takes ESC's way from wherever it comes: at the entrance the
// hall is left; in play, in a rate entry or on a result screen the wait ends
// and the machine is revealed, settled and booked before the program ends.
// The window is never lost on the way.
TEST_F(HallTest, TheCloseButtonTakesEscsWayOut) {
    struct Case {
        const char* name;
        std::vector<int> taps;  // queued before the request
        int abandonAt;          // R then, or 0
        int closeAt;
        int days;               // machines installed
        std::vector<std::string> shown;
    } cases[] = {
        {"at the entrance", {}, 0, 500, 0, {}},
        {"in the lend rate entry", {KEY_INPUT_K, KEY_INPUT_5}, 0, 1500, 0, {"千円でのメダルの貸出枚数を入力してください"}},
        {"in quick play", {KEY_INPUT_Q, KEY_INPUT_1}, 0, 3000, 1, {"終了します"}},
        {"on the reveal after R", {KEY_INPUT_Q, KEY_INPUT_1}, 2000, 3000, 1, {"今の台を捨てます"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        std::filesystem::remove_all("data");
        for (int key : c.taps) headless::QueueTap(key);
        if (c.abandonAt > 0) headless::Tap(KEY_INPUT_R, c.abandonAt, 40);
        headless::RequestCloseAt(c.closeAt);
        ASSERT_EQ(WinMain(), 0);
        EXPECT_FALSE(headless::WindowGone());
        EXPECT_LT(headless::Now(), c.closeAt + 2000) << "no wait for the player after the request";
        EXPECT_EQ(hall.quitRequested, c.days == 0 || c.abandonAt > 0 ? 1 : 0);
        EXPECT_EQ(hall.wallet.lendRate, 47);
        EXPECT_EQ(hall.wallet.days, c.days);
        for (const std::string& text : c.shown) EXPECT_TRUE(AnyFrameShows(text)) << text;
        // What the settlement saved is on disk, and the machine is in the book.
        const std::string book = ReadBytes("data/book.csv");
        if (c.days == 0) {
            EXPECT_EQ(book, "");
        } else {
            EXPECT_NE(book.find(c.abandonAt > 0 ? ",abandon," : ",quit,"), std::string::npos) << book;
            EXPECT_NE(ReadBytes("data/money.txt").find("\r\n" + std::to_string(hall.wallet.funds) + "\r\n"),
                      std::string::npos);
        }
    }
}

}  // namespace

namespace {

// Every game a REG on the Classic machine: each game waits at the lamp and at
// the banner, and keys come held for different times. A close request at any
// moment of those waits, or between them, ends the run with the machine
// settled and booked.
TEST_F(HallTest, ACloseRequestAtAnyMomentOfTheLampAndTheBannerEndsTheRun) {
    std::string table;
    for (int block = 0; block < 8; ++block)
        for (int setting = 0; setting < 6; ++setting) table += "w\r\n" + std::string(block == 1 ? "65536" : "0") + "\r\n";
    table += "w\r\n270\r\nw\r\n360\r\n";
    for (int closeAt = 600; closeAt < 4000; closeAt += 53) {
        SCOPED_TRACE(closeAt);
        Restart();
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        WriteBytes("data/settei_dai4.txt", table);
        headless::QueueTap(KEY_INPUT_4);
        for (int i = 0; i < 40; ++i) headless::QueueTap(KEY_INPUT_RETURN, 20 + (i * 7) % 50);
        headless::RequestCloseAt(closeAt);
        testing::internal::CaptureStderr();  // the missing lamp images, told
        ASSERT_EQ(WinMain(), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(headless::WindowGone());
        EXPECT_LT(headless::Now(), closeAt + 2000) << "no wait for the player after the request";
        EXPECT_NE(ReadBytes("data/book.csv").find(",quit,"), std::string::npos);
    }
}

}  // namespace
