// The catalog reader, the choice of the language, the settings file, and the
// keys that switch the language and the sound at the entrance.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../support/hall_fixture.h"
#include "core/outcomes.h"
#include "entrance/entrance.h"
#include "play/play.h"
#include "files/files.h"
#include "hall/hall.h"
#include "text/text.h"

namespace {

const std::string BuiltCatalog = std::string(ZELVANE_CATALOG_FOLDER) + "/en/LC_MESSAGES/zelvane.mo";

// A .mo file holding `entries` (original, translation) in the writer's byte order.
std::string MoFile(const std::vector<std::pair<std::string, std::string>>& entries, bool bigEndian = false) {
    std::string b;
    auto u32 = [&b, bigEndian](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (bigEndian ? 8 * (3 - i) : 8 * i));
    };
    const uint32_t n = static_cast<uint32_t>(entries.size());
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t at = translations + 8 * n;
    u32(0x950412de), u32(0), u32(n), u32(originals), u32(translations), u32(0), u32(0);
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> spans[2];
    for (int side = 0; side < 2; ++side) {
        for (const auto& entry : entries) {
            const std::string& s = side == 0 ? entry.first : entry.second;
            spans[side].push_back({static_cast<uint32_t>(s.size()), at});
            strings += s + '\0';
            at += static_cast<uint32_t>(s.size()) + 1;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (const auto& [length, offset] : spans[side]) u32(length), u32(offset);
    }
    return b + strings;
}

struct TextTest : HallFixture {
    TextTest() { startKit = false; }
    void TearDown() override {
        SetLanguage(Language::Japanese);
        SetSettingsFile("");
        HallFixture::TearDown();
    }
    static std::string Translated(const std::string& path, const char* japanese, const char* context = nullptr) {
        Catalog catalog;
        std::string problem;
        ReadCatalog(path, catalog, problem);
        return Translate(catalog, japanese, context);
    }
};

// [SECTION] the catalog reader

TEST_F(TextTest, TheBuiltCatalogTranslatesAndJapaneseStaysItself) {
    Catalog catalog;
    std::string problem;
    ASSERT_TRUE(ReadCatalog(BuiltCatalog, catalog, problem)) << problem;
    EXPECT_STREQ(Translate(catalog, "一時停止中"), "Paused");
    EXPECT_STREQ(Translate(catalog, "設定%d"), "Setting %d");
    EXPECT_STREQ(Translate(catalog, "設定%d", "narrow"), "Set. %d");
    EXPECT_STREQ(TranslateCount(catalog, "設定推測(%dゲーム)", 1), "Setting estimate after %d game");
    EXPECT_STREQ(TranslateCount(catalog, "設定推測(%dゲーム)", 2), "Setting estimate after %d games");
    const char* unknown = "どこにも無い文";
    EXPECT_EQ(Translate(catalog, unknown), unknown);

    // The game's own language never looks anything up: the very same bytes.
    ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem));
    const char* japanese = "一時停止中";
    SetLanguage(Language::Japanese);
    EXPECT_EQ(Tr(japanese), japanese);
    EXPECT_EQ(TrIn("narrow", japanese), japanese);
    EXPECT_EQ(TrCount(japanese, 1), japanese);
    SetLanguage(Language::English);
    EXPECT_STREQ(Tr(japanese), "Paused");
}

// A catalog that is missing or damaged leaves every text in Japanese, never
// empty and never garbage.
TEST_F(TextTest, AMissingOrDamagedCatalogFallsBackToJapanese) {
    const std::string good = MoFile({{"一時停止中", "Paused"}});
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
    };
    std::string cutTable = good, stringOutside = good, noEnd = good;
    cutTable[12] = static_cast<char>(0xF0);  // the originals' table far past the end
    stringOutside[28 + 4] = static_cast<char>(0xFF);  // the first string's offset past the end
    noEnd[noEnd.size() - 1] = 'x';  // the last string runs off the end without its NUL
    const Case cases[] = {
        {"missing", ""},
        {"not a catalog", "this is not a catalog at all, only text"},
        {"header cut short", good.substr(0, 20)},
        {"table outside the file", cutTable},
        {"string outside the file", stringOutside},
        {"string without its end", noEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("broken.mo");
        if (!c.bytes.empty()) WriteBytes("broken.mo", c.bytes);
        Catalog catalog;
        std::string problem;
        EXPECT_FALSE(ReadCatalog("broken.mo", catalog, problem));
        EXPECT_NE(problem.find("broken.mo"), std::string::npos);
        EXPECT_TRUE(catalog.texts.empty());
        const char* japanese = "一時停止中";
        EXPECT_EQ(Translate(catalog, japanese), japanese);
    }
    // The same text from the sound file, as a check of the cases' base.
    WriteBytes("good.mo", good);
    EXPECT_EQ(Translated("good.mo", "一時停止中"), "Paused");
}

// One unusable entry costs only its own text.
TEST_F(TextTest, UnsoundEntriesStayJapaneseAndTheRestTranslate) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},  // the header
        {"%d枚", "%s coins"},                               // would read a number as a pointer
        {"%d日目", "Day %d"},
        {"終了します", "\xff\xfe broken"},                   // not UTF-8
        {"投資", ""},                                       // untranslated
        {"estimate\x04設定%d", "Set %d"},                    // a context
        {"%d回", "%d times %d"},                            // one argument too many
    };
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        WriteBytes("mixed.mo", MoFile(entries, bigEndian));
        EXPECT_EQ(Translated("mixed.mo", "%d枚"), "%d枚");
        EXPECT_EQ(Translated("mixed.mo", "%d日目"), "Day %d");
        EXPECT_EQ(Translated("mixed.mo", "終了します"), "終了します");
        EXPECT_EQ(Translated("mixed.mo", "投資"), "投資");
        EXPECT_EQ(Translated("mixed.mo", "設定%d", "estimate"), "Set %d");
        EXPECT_EQ(Translated("mixed.mo", "設定%d"), "設定%d");
        EXPECT_EQ(Translated("mixed.mo", "%d回"), "%d回");
    }
}

// A text with forms by count: the header's rule picks the form, a form that
// would read the wrong arguments leaves the whole text Japanese, and a text
// that has no forms is translated as usual.
TEST_F(TextTest, CountsTakeTheFormTheCatalogsRuleGives) {
    using namespace std::string_literals;
    const auto catalogWith = [](const std::string& header) {
        return std::vector<std::pair<std::string, std::string>>{
            {"", "Content-Type: text/plain; charset=UTF-8\n" + header},
            {"全%d台\0全%d台"s, "%d machine\0%d machines"s},
            {"%d個\0%d個"s, "%d value\0%s values"s},  // the second form reads a pointer
            {"%d日目", "Day %d"},
        };
    };
    WriteBytes("two.mo", MoFile(catalogWith("Plural-Forms: nplurals=2; plural=(n != 1);\n")));
    Catalog catalog;
    std::string problem;
    ASSERT_TRUE(ReadCatalog("two.mo", catalog, problem)) << problem;
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 0), "%d machines");
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 1), "%d machine");
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 250), "%d machines");
    EXPECT_STREQ(TranslateCount(catalog, "%d個", 1), "%d個");
    EXPECT_STREQ(TranslateCount(catalog, "%d日目", 1), "Day %d");
    EXPECT_STREQ(Translate(catalog, "全%d台"), "全%d台");  // only with its count

    // Three forms and a rule of the kind Slavic languages use; a header
    // without a rule means "n != 1", and an unreadable one too.
    auto three = catalogWith("Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                             "(n%100<10 || n%100>=20) ? 1 : 2);\n");
    three[1].second = "%d one\0%d few\0%d many"s;
    WriteBytes("three.mo", MoFile(three));
    ASSERT_TRUE(ReadCatalog("three.mo", catalog, problem)) << problem;
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 21), "%d one");
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 11), "%d many");
    EXPECT_STREQ(TranslateCount(catalog, "全%d台", 3), "%d few");
    for (const char* header : {"", "Plural-Forms: nplurals=2; plural=n !!! 1;\n"}) {
        WriteBytes("plain.mo", MoFile(catalogWith(header)));
        ASSERT_TRUE(ReadCatalog("plain.mo", catalog, problem)) << problem;
        EXPECT_STREQ(TranslateCount(catalog, "全%d台", 1), "%d machine") << header;
        EXPECT_STREQ(TranslateCount(catalog, "全%d台", 2), "%d machines") << header;
    }
}

TEST_F(TextTest, PluralRulesReadAsCExpressions) {
    struct Case {
        const char* rule;
        long long n;
        int form;
    };
    const Case cases[] = {
        {"0", 5, 0},
        {"(n != 1)", 1, 0},
        {"(n != 1)", 0, 1},
        {"n>1", 1, 0},
        {"n>1", 2, 1},
        {"n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4", 8, 3},
        {"n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4", 12, 4},
        {"(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2)", 111, 1},
        {"!(n <= 1)", 1, 0},
        {"n / 0", 1, -1},
        {"n +", 1, -1},
        {"(n", 1, -1},
        {"m != 1", 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PluralForm(c.rule, c.n), c.form) << c.rule << " for " << c.n;
}

TEST_F(TextTest, FormatsMustTakeTheSameArguments) {
    struct Case {
        const char* original;
        const char* translation;
        bool same;
    };
    const Case cases[] = {
        {"手持ち%5d枚   差枚%5d枚     投資%3d", "Coins %5d     Net %5d      Paid %3d", true},
        {"%d%%", "%d percent", true},
        {"%d枚", "%ld coins", false},
        {"%d.%d%d", "%d.%d", false},
        {"%d", "%1$d", false},
        {"%d", "%*d", false},
        {"100%", "100%%", false},
        {"%s", "%d", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameConversions(c.original, c.translation), c.same) << c.translation;
}

// [SECTION] the language of the run

// Japanese, then one language per PO file, in the order of their names; the
// L key's order goes round them, and each catalog names its own language.
TEST_F(TextTest, TheLanguagesAreJapaneseAndOnePerCatalog) {
    std::vector<std::string> expected;
    for (const auto& entry : std::filesystem::directory_iterator(ZELVANE_PO_DIR)) {
        if (entry.path().extension() == ".po") expected.push_back(entry.path().stem().string());
    }
    std::sort(expected.begin(), expected.end());
    expected.insert(expected.begin(), "ja");
    const std::vector<std::string>& languages = Languages();
    ASSERT_EQ(languages, expected);
    EXPECT_GE(languages.size(), 2u);
    std::string problem;
    ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) << problem;
    EXPECT_STREQ(LanguageName("ja"), "日本語");
    EXPECT_STREQ(LanguageName("en"), "English");
    for (size_t i = 0; i < languages.size(); ++i) {
        SCOPED_TRACE(languages[i]);
        EXPECT_TRUE(IsLanguage(languages[i]));
        EXPECT_EQ(NextLanguage(languages[i]), languages[(i + 1) % languages.size()]);
        EXPECT_STRNE(LanguageName(languages[i]), languages[i].c_str()) << "the catalog names its language";
        if (i > 0) {
            EXPECT_STRNE(LanguageName(languages[i]), "日本語");
        }
        // Every language's code is a choice the settings file keeps.
        PlayerSettings settings;
        ParseSettings("language=" + languages[i] + "\r\n", settings);
        EXPECT_EQ(settings.language, languages[i]);
        SetLanguage(languages[i]);
        EXPECT_EQ(CurrentLanguage(), languages[i]);
    }
    for (const char* unknown : {"", "x1", "EN", "e n", "japanese"}) {
        EXPECT_FALSE(IsLanguage(unknown)) << unknown;
        SetLanguage(unknown);
        EXPECT_EQ(CurrentLanguage(), "ja") << unknown;
    }
    EXPECT_EQ(NextLanguage("x1"), "ja");
    if (languages.size() == 2) {
        EXPECT_EQ(LanguageChoices(), "ja or en");
    }
}

// What shows texts beside the screens (the browser's page) is told each
// language as it is set, an unknown code as Japanese.
std::vector<std::string> languagesTold;
void TellLanguage(const std::string& code) { languagesTold.push_back(code); }

TEST_F(TextTest, EachLanguageSetIsTold) {
    languagesTold.clear();
    languageSet = TellLanguage;
    SetLanguage(Language::English);
    SetLanguage("x1");
    SetLanguage(NextLanguage(Language::Japanese));
    languageSet = nullptr;
    SetLanguage(Language::Japanese);
    EXPECT_EQ(languagesTold, (std::vector<std::string>{"en", "ja", NextLanguage(Language::Japanese)}));
}

TEST_F(TextTest, TheLocaleChoosesAsGettextWould) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        std::string expected;
    };
    const std::string ja = Language::Japanese, en = Language::English;
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, ja},
        {nullptr, nullptr, nullptr, "C", ja},
        {nullptr, nullptr, nullptr, "POSIX", ja},
        {nullptr, nullptr, nullptr, "C.UTF-8", ja},
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", en},
        {nullptr, nullptr, nullptr, "qaa_QA.UTF-8", en},          // a language for local use, never a catalog
        {nullptr, nullptr, nullptr, "jam", en},
        {nullptr, "ja_JP.UTF-8", nullptr, "en_US.UTF-8", ja},     // LC_ALL before LANG
        {nullptr, "", "en_US.UTF-8", "ja_JP.UTF-8", en},          // an empty one counts as unset
        {"en_US:ja", nullptr, nullptr, "ja_JP.UTF-8", en},        // LANGUAGE's list first
        {"qaa:ja", nullptr, nullptr, "en_US.UTF-8", ja},          // its first language we have
        {"qaa", nullptr, nullptr, "ja_JP.UTF-8", ja},             // none we have: the locale
        {"en", "C", nullptr, nullptr, ja},                        // ignored under C, as gettext does
        {nullptr, nullptr, nullptr, "en_US.UTF-8@variant", en},   // the variant and the codeset set aside
        {nullptr, nullptr, nullptr, "ja.eucJP", ja},
        {"x1_YY:en_GB", nullptr, nullptr, "ja_JP.UTF-8", en},     // past a language we lack to one we have
    };
    // Every catalog's language is chosen by its locales, from LANG or from LANGUAGE's list.
    for (const std::string& code : Languages()) {
        const size_t at = code.find('@');
        const std::string base = code.substr(0, at), variant = at == std::string::npos ? "" : code.substr(at);
        const std::string locale = base + (base.find('_') == std::string::npos ? "_ZZ" : "") + ".UTF-8" + variant;
        EXPECT_EQ(LanguageOfLocale(nullptr, nullptr, nullptr, locale.c_str()), code) << locale;
        EXPECT_EQ(LanguageOfLocale(("qaa:" + code).c_str(), nullptr, nullptr, "qaa_QA.UTF-8"), code) << code;
    }
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageOfLocale(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(TextTest, LangWinsOverTheRememberedChoiceWhichWinsOverTheLocale) {
    const std::string ja = Language::Japanese, en = Language::English;
    EXPECT_EQ(StartLanguage("en", "ja", ja), en);
    EXPECT_EQ(StartLanguage("ja", "en", en), ja);
    EXPECT_EQ(StartLanguage("", "en", ja), en);
    EXPECT_EQ(StartLanguage("", "", en), en);
    EXPECT_EQ(StartLanguage("", "x1", ja), ja);
}

TEST_F(TextTest, LangAndMuteOnTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        int status;
        std::string language;
        bool mute;
    };
    const Case cases[] = {
        {{}, -1, "", false},
        {{"--lang", "en"}, -1, "en", false},
        {{"--lang=ja", "--mute"}, -1, "ja", true},
        {{"--lang", "qaa"}, 2, "", false},
        {{"--lang", "EN"}, 2, "", false},
        {{"--lang"}, 2, "", false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "zelvane");
        StartOptions options;
        testing::internal::CaptureStderr();
        const int status = ReadCommandLine(static_cast<int>(args.size()), args.data(), options);
        const std::string said = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(said);
        EXPECT_EQ(status, c.status);
        if (c.status == 2) {
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
            continue;
        }
        EXPECT_EQ(options.language, c.language);
        EXPECT_EQ(options.mute, c.mute);
    }
}

// The remembered choices reach the run; the command line wins for its run
// and changes nothing that is remembered.
TEST_F(TextTest, TheStartReadsTheSettingsAndTheCommandLineWins) {
    WriteBytes("mine/settings.txt", "language=en\r\nscale=2\r\nfullscreen=0\r\nmute=1\r\n");
    StartOptions remembered;
    remembered.dataDirGiven = true;
    remembered.dataDir = "mine";
    const std::string program = (std::filesystem::current_path() / "build/zelvane").string();
    ASSERT_TRUE(ApplyStartOptions(remembered, program));
    EXPECT_EQ(CurrentLanguage(), Language::English);
    EXPECT_EQ(hall.mute, 1);
    EXPECT_EQ(GetWindowScale(), 2);

    ResetHallState();
    StartOptions given = remembered;
    given.language = "ja";
    given.scale = 3, given.scaleGiven = true;
    ASSERT_TRUE(ApplyStartOptions(given, program));
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(GetWindowScale(), 3);
    EXPECT_STREQ(hall.settings.language, "en");
    EXPECT_EQ(ReadBytes("mine/settings.txt"), "language=en\r\nscale=2\r\nfullscreen=0\r\nmute=1\r\n");
    SetDataFolder("data");
    SetWindowScale(1);
    SetSoundMute(0);
}

// [SECTION] the settings file

TEST_F(TextTest, SettingsFileLivesInTheConfigFolderOrBesideTheData) {
    EXPECT_EQ(SettingsFilePath(true, "/x/config", "/home/p", "d"), "/x/config/zelvane/settings.txt");
    EXPECT_EQ(SettingsFilePath(true, "relative", "/home/p", "d"), "/home/p/.config/zelvane/settings.txt");
    EXPECT_EQ(SettingsFilePath(true, nullptr, "/home/p", "d"), "/home/p/.config/zelvane/settings.txt");
    EXPECT_EQ(SettingsFilePath(true, nullptr, nullptr, "d"), "");
    EXPECT_EQ(SettingsFilePath(false, "/x/config", "/home/p", "data"), "data/settings.txt");
}

TEST_F(TextTest, SettingsAreWrittenAndReadBack) {
    SetSettingsFile("config/zelvane/settings.txt");
    PlayerSettings read;
    EXPECT_TRUE(ReadSettings(read));  // no file yet: nothing changes, nothing said
    EXPECT_EQ(read.language[0], '\0');
    EXPECT_EQ(read.scale, 0);

    PlayerSettings saved;
    std::snprintf(saved.language, sizeof saved.language, "en");
    saved.scale = 2, saved.fullScreen = 1, saved.mute = 1;
    ASSERT_TRUE(SaveSettings(saved));
    EXPECT_EQ(ReadBytes("config/zelvane/settings.txt"), "language=en\r\nscale=2\r\nfullscreen=1\r\nmute=1\r\n");
    ASSERT_TRUE(ReadSettings(read));
    EXPECT_STREQ(read.language, "en");
    EXPECT_EQ(read.scale, 2);
    EXPECT_EQ(read.fullScreen, 1);
    EXPECT_EQ(read.mute, 1);

    // Hand edits: unknown names, bad values and odd line ends are passed over.
    PlayerSettings edited;
    ParseSettings("colour=red\nlanguage=fr\nscale=99\nmute=1\nfullscreen=x\n\nscale=3", edited);
    EXPECT_EQ(edited.language[0], '\0');
    EXPECT_EQ(edited.scale, 3);
    EXPECT_EQ(edited.mute, 1);
    EXPECT_EQ(edited.fullScreen, 0);

    // Quick mode's speed, once chosen: 1 + its index, nothing outside.
    saved.quickSpeed = 4;
    ASSERT_TRUE(SaveSettings(saved));
    EXPECT_EQ(ReadBytes("config/zelvane/settings.txt"),
              "language=en\r\nscale=2\r\nfullscreen=1\r\nmute=1\r\nquickspeed=4\r\n");
    ASSERT_TRUE(ReadSettings(read));
    EXPECT_EQ(read.quickSpeed, 4);
    PlayerSettings speeds;
    ParseSettings("quickspeed=5\n", speeds);
    EXPECT_EQ(speeds.quickSpeed, 0);
    ParseSettings("quickspeed=2\n", speeds);
    EXPECT_EQ(speeds.quickSpeed, 2);
}

TEST_F(TextTest, ASettingsFileThatCannotBeReadOrWrittenCostsOneLine) {
    std::filesystem::create_directories("settings.txt");  // a folder where the file should be
    SetSettingsFile("settings.txt");
    PlayerSettings settings;
    settings.scale = 2;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadSettings(settings));
    EXPECT_FALSE(SaveSettings(settings));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("cannot be read"), std::string::npos);
    EXPECT_NE(said.find("cannot be written"), std::string::npos);
    EXPECT_EQ(settings.scale, 2);
}

// Read as the data files are: a regular file only, opened without waiting,
// within a size; written never through a link found at its name.
TEST_F(TextTest, HostileSettingsFilesCostOneLineAndNeverHangOrWriteElsewhere) {
    namespace fs = std::filesystem;
    WriteBytes("elsewhere.txt", "scale=3\r\n");
    struct Case {
        const char* name;
        void (*make)();
        bool read;     // its values are taken
        bool written;  // a save goes into the file
    };
    const Case cases[] = {
        {"a FIFO", [] { ASSERT_EQ(mkfifo("settings.txt", 0600), 0); }, false, true},
        {"a link to an endless device", [] { ASSERT_EQ(symlink("/dev/zero", "settings.txt"), 0); }, false, false},
        {"a file far too long", [] { WriteBytes("settings.txt", "scale=3\r\n" + std::string(100000, '#')); }, false, true},
        {"a link to a file elsewhere", [] { ASSERT_EQ(symlink("elsewhere.txt", "settings.txt"), 0); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("settings.txt");
        ASSERT_NO_FATAL_FAILURE(c.make());
        const fs::file_type type = fs::symlink_status("settings.txt").type();
        // A read that waits on the FIFO or reads the device without end ends
        // the test in seconds, not at the runner's limit.
        alarm(10);
        SetSettingsFile("settings.txt");
        PlayerSettings settings;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadSettings(settings), c.read);
        EXPECT_EQ(settings.scale, c.read ? 3 : 0);
        settings.scale = 2;
        EXPECT_EQ(SaveSettings(settings), c.written);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), (c.read ? 0 : 1) + (c.written ? 0 : 1)) << said;
        if (c.written) {
            EXPECT_EQ(ReadBytes("settings.txt"), "scale=2\r\nfullscreen=0\r\nmute=0\r\n");
        } else {
            EXPECT_NE(said.find("cannot be written (a symbolic link, never written through)"), std::string::npos) << said;
            EXPECT_EQ(fs::symlink_status("settings.txt").type(), type);
        }
        EXPECT_EQ(ReadBytes("elsewhere.txt"), "scale=3\r\n");
        alarm(0);
    }
}

// [SECTION] the entrance's L and V

// The text drawn at (x, y) in a frame, or "" when there is none.
std::string TextAt(const headless::Frame& frame, int x, int y) {
    for (const headless::DrawOp& op : frame.ops) {
        if (op.kind == headless::DrawOp::Text && op.x == x && op.y == y) return op.text;
    }
    return "";
}

struct EntranceKeysTest : TextTest {
    EntranceKeysTest() {
        startKit = true;
        dataFolder = true;
    }
    void SetUp() override {
        TextTest::SetUp();
        std::string problem;
        ASSERT_TRUE(LoadCatalogs(ZELVANE_CATALOG_FOLDER, problem)) << problem;
        SetSettingsFile("data/settings.txt");
    }
    static std::vector<std::string> EntranceTexts(const headless::Frame& frame) { return headless::Texts(frame); }
};

// L goes round every language at once, each entrance naming the next one
// in its own tongue on the L line; the choice is remembered.
TEST_F(EntranceKeysTest, LSwitchesTheLanguageAtOnceAndRemembersIt) {
    const std::vector<std::string>& languages = Languages();
    const size_t n = languages.size();
    for (size_t i = 0; i < n; ++i) headless::QueueTap(KEY_INPUT_L);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    const auto& frames = headless::Frames();
    ASSERT_EQ(frames.size(), n + 1);
    for (size_t i = 0; i < n; ++i) {
        const std::string next = languages[(i + 1) % n];
        std::string line;
        for (const headless::DrawOp& op : frames[i].ops) {
            if (op.kind == headless::DrawOp::Text && op.x == 150 && op.y == 460) line = op.text;
        }
        EXPECT_NE(line.find(LanguageName(next)), std::string::npos) << languages[i] << ": " << line;
    }
    const size_t en = std::find(languages.begin(), languages.end(), "en") - languages.begin();
    ASSERT_LT(en, n);
    if (en == 1) {
        EXPECT_NE(headless::FindText(frames[0], "LキーでEnglish"), nullptr);
    }
    EXPECT_NE(headless::FindText(frames[0], "毎日少なくとも千円は使います"), nullptr);
    if (en + 1 == n) {
        EXPECT_NE(headless::FindText(frames[en], "L: 日本語"), nullptr);
    }
    EXPECT_NE(headless::FindText(frames[en], "Every machine costs at least 1000 yen"), nullptr);
    EXPECT_EQ(headless::Texts(frames[n]), headless::Texts(frames[0]));
    EXPECT_EQ(CurrentLanguage(), Language::Japanese);
    EXPECT_EQ(ReadBytes("data/settings.txt"), "language=ja\r\nfullscreen=0\r\nmute=0\r\n");
    // The wallet file holds the same bytes whatever the language.
    EXPECT_EQ(hall.quitRequested, 1);
}

TEST_F(EntranceKeysTest, VSilencesTheNoticeSoundButNotItsTime) {
    for (int key : {KEY_INPUT_V, KEY_INPUT_ESCAPE}) headless::QueueTap(key);
    RunEntrance();
    const auto& frames = headless::Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_NE(headless::FindText(frames[0], "音ありです(Vキーで消音)"), nullptr);
    EXPECT_NE(headless::FindText(frames[1], "消音中です(Vキーで音あり)"), nullptr);
    EXPECT_EQ(hall.mute, 1);
    EXPECT_EQ(ReadBytes("data/settings.txt"), "fullscreen=0\r\nmute=1\r\n");

    // A muted blocking play plays nothing and still takes the sound's length.
    const int before = headless::Now();
    std::string wav = "RIFF";
    auto u32 = [&wav](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&wav](uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>(v >> (8 * i)); };
    const uint32_t bytes = 44100 * 2 / 5;  // 200 ms of 16-bit mono
    u32(36 + bytes), wav += "WAVEfmt ", u32(16), u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
    wav += "data", u32(bytes), wav += std::string(bytes, '\0');
    WriteBytes("notice.wav", wav);
    const int sound = LoadSoundMem("notice.wav", 3, -1);
    ASSERT_NE(sound, -1);
    const size_t plays = headless::SoundsPlayed().size();
    PlaySoundMem(sound, DX_PLAYTYPE_NORMAL, 1);
    EXPECT_EQ(headless::SoundsPlayed().size(), plays);
    EXPECT_GE(headless::Now() - before, 200);
}

// V in the pause menu: the menu at once again, with the sound's new state.
TEST_F(EntranceKeysTest, VInThePauseMenuMutesAndTheMenuSaysSo) {
    hall.table = DefaultMachineTable();
    hall.wallet = Wallet{30, 0, 47, 60, 1, 0, 30, 0, 0};
    hall.session.machineType = Center;
    hall.session.investment = 1;
    hall.session.coins = 47;
    headless::KeyDown(KEY_INPUT_SPACE, 0);
    headless::KeyUp(KEY_INPUT_SPACE, 100);
    for (int key : {KEY_INPUT_V, KEY_INPUT_ESCAPE}) headless::QueueTap(key);
    PlayMachines();
    std::vector<std::string> lines;
    for (const headless::Frame& frame : headless::Frames()) {
        for (const headless::DrawOp& op : frame.ops) {
            if (op.kind == headless::DrawOp::Text && op.x == 150 && op.y == 280) lines.push_back(op.text);
        }
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Vキーで消音(いまは音あり)");
    EXPECT_EQ(lines[1], "Vキーで音を出す(いまは消音中)");
    EXPECT_EQ(hall.mute, 1);
    EXPECT_NE(ReadBytes("data/settings.txt").find("mute=1"), std::string::npos);
}

// Without a sound device the entrance and the pause menu say so, whatever
// V chose; V still keeps its choice for the runs that have one.
TEST_F(EntranceKeysTest, WithoutASoundDeviceTheScreensSaySo) {
    headless::SetSoundDevice(false);
    for (const std::string language : {Language::Japanese, Language::English}) {
        SCOPED_TRACE(language);
        Restart();
        headless::SetSoundDevice(false);
        SetLanguage(language);
        SetSettingsFile("data/settings.txt");
        headless::QueueTap(KEY_INPUT_V);
        headless::QueueTap(KEY_INPUT_ESCAPE);
        RunEntrance();
        const std::string said = language == Language::English ? "No sound device" : "音を出す機器がありません";
        ASSERT_EQ(headless::Frames().size(), 2u);
        for (const headless::Frame& frame : headless::Frames()) EXPECT_EQ(TextAt(frame, 150, 160), said);
        EXPECT_EQ(hall.mute, 1);

        hall.quitRequested = 0;
        hall.table = DefaultMachineTable();
        hall.session.machineType = Center;
        hall.session.investment = 1;
        hall.session.coins = 47;
        headless::KeyDown(KEY_INPUT_SPACE, headless::Now());
        headless::KeyUp(KEY_INPUT_SPACE, headless::Now() + 100);
        for (int key : {KEY_INPUT_V, KEY_INPUT_ESCAPE}) headless::QueueTap(key);
        PlayMachines();
        int menus = 0;
        for (const headless::Frame& frame : headless::Frames()) {
            if (TextAt(frame, 150, 280).empty()) continue;
            EXPECT_EQ(TextAt(frame, 150, 280), said);
            ++menus;
        }
        EXPECT_EQ(menus, 2);
    }
    // With a device, the line tells the sound's state as before.
    Restart();
    SetLanguage(Language::Japanese);
    headless::QueueTap(KEY_INPUT_ESCAPE);
    RunEntrance();
    EXPECT_EQ(TextAt(headless::Frames().at(0), 150, 160), "音ありです(Vキーで消音)");
}

}  // namespace
