// Texts on screen in the player's language.
//
// Japanese is the game's own language: every text is written in the source
// in Japanese, and that very text (format included, e.g. "%d回転") is the key
// under which a catalog holds its translation. Catalogs are GNU .mo files
// compiled from po/<code>.po at build time. A text a catalog lacks, or one
// whose translation is unsound, stays Japanese.
//
// [SECTION] marking and translating
// [SECTION] catalogs
// [SECTION] the language of the run
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// [SECTION] marking and translating

// Marks a Japanese text that TrCount translates where it is drawn.
constexpr const char* TrLaterCount(const char* japanese) { return japanese; }
// Marks a Japanese text that is kept in a table for the catalogs; Tr
// translates it where it is drawn. (The catalog extraction looks for both names.)
constexpr const char* TrLater(const char* japanese) { return japanese; }
// The same for a text with a context (see TrIn).
constexpr const char* TrLaterIn(const char*, const char* japanese) { return japanese; }

// The text in the language of the run: the translation, or `japanese` itself.
// The result lives as long as the catalogs (the whole run).
const char* Tr(const char* japanese);
// The same for a text whose translation depends on its place (a gettext
// context): where the same Japanese has less room than elsewhere.
const char* TrIn(const char* context, const char* japanese);
// The same for a text that shows a count `n` (Japanese has one form for
// every count; a catalog gives each form its language has, and its rule for
// which count takes which: "1 machine", "2 machines"). The catalog extraction
// takes the Japanese as both the singular and the plural original.
const char* TrCount(const char* japanese, long long n);

// [SECTION] catalogs

// One compiled catalog: its bytes, and the translation of each text by its
// Japanese original, both views into those bytes.
struct Catalog {
    std::string bytes;
    std::unordered_map<std::string_view, const char*> texts;
    // The texts with forms by count: each form, and the rule (the header's
    // "plural=" expression of n) that picks one; "n != 1" when it gives none.
    std::unordered_map<std::string_view, std::vector<const char*>> plurals;
    std::string pluralRule = "n != 1";
};

// Reads the .mo file at `path`. False, with one line in `problem`, when it
// is missing or is no catalog; the catalog is then empty. Entries that
// cannot be used as they stand (a translation, or one form of it, that is not
// UTF-8 or whose printf conversions differ from the original's) are left
// out, so those texts stay Japanese.
bool ReadCatalog(const std::string& path, Catalog& catalog, std::string& problem);
// The translation of `japanese` (in `context`, unless null) in `catalog`, or
// `japanese` itself.
const char* Translate(const Catalog& catalog, const char* japanese, const char* context = nullptr);
// The form of `japanese` for the count `n` in `catalog`, or `japanese` itself.
const char* TranslateCount(const Catalog& catalog, const char* japanese, long long n);
// The index of the form a plural rule (a C expression of n, as in a PO
// file's header) picks for `n`; -1 when the rule cannot be read.
int PluralForm(std::string_view rule, long long n);
// Whether two printf formats take the same arguments in the same order.
bool SameConversions(std::string_view original, std::string_view translation);

// [SECTION] the language of the run

// A language is named by its code: "ja" for Japanese, built in, and for every
// other the name of its PO file (po/en.po gives "en"). The code is the one
// given to --lang, kept in the settings file, and the catalog's folder name.
// The two that the rules name, Japanese and English (the language of a locale
// we have no catalog for):
namespace Language {
constexpr const char* Japanese = "ja";
constexpr const char* English = "en";
}  // namespace Language

// The languages of this build in a fixed order, the one the L key goes
// through: Japanese, then one per po/*.po in the order of their names (the
// list is made from po/ when the build is configured).
const std::vector<std::string>& Languages();
bool IsLanguage(std::string_view code);
// Their codes for a help text: "ja or en", "ja, de or en".
std::string LanguageChoices();
// The language after `code` in that order, back to Japanese after the last.
const std::string& NextLanguage(std::string_view code);
// A language's name in that very language ("日本語", "English"): the PO
// file's translation of "日本語" in the context LanguageNameContext, read
// when the build is configured (its code when it has none), so that it is
// there with or without the catalogs.
const char* LanguageName(std::string_view code);
constexpr const char* LanguageNameContext = "language name";

// The language as gettext would choose its catalog from the environment's
// values (null for an unset one): Japanese for C, POSIX and no locale; else
// the first language of LANGUAGE's list that we have, else the locale's when
// we have it (ll_CC@variant, ll_CC, ll@variant, ll, as gettext tries them),
// else English.
std::string LanguageOfLocale(const char* languageList, const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
std::string LocaleLanguage();

// The folder of the compiled catalogs: locale/ beside a build's program,
// share/locale for an installed one (`program` is the running program's path).
std::string CatalogFolder(const std::string& program);
// Loads the catalog of every language but Japanese from `folder`
// (<folder>/<code>/LC_MESSAGES/zelvane.mo). False, with one line in
// `problem`, when some cannot be read: their texts then stay Japanese.
bool LoadCatalogs(const std::string& folder, std::string& problem);
// An unknown code chooses Japanese.
void SetLanguage(std::string_view code);
const std::string& CurrentLanguage();
// Told the code each time a language is set, for what shows texts beside
// the screens and follows their language (the browser's page); null for none.
extern void (*languageSet)(const std::string& code);
