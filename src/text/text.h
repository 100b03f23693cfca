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

// [SECTION] marking and translating

// Marks a Japanese text that is kept in a table for the catalogs; Tr
// translates it where it is drawn. (The catalog extraction looks for both names.)
constexpr const char* TrLater(const char* japanese) { return japanese; }

// The text in the language of the run: the translation, or `japanese` itself.
// The result lives as long as the catalogs (the whole run).
const char* Tr(const char* japanese);
// The same for a text whose translation depends on its place (a gettext
// context): where the same Japanese has less room than elsewhere.
const char* TrIn(const char* context, const char* japanese);

// [SECTION] catalogs

// One compiled catalog: its bytes, and the translation of each text by its
// Japanese original, both views into those bytes.
struct Catalog {
    std::string bytes;
    std::unordered_map<std::string_view, const char*> texts;
};

// Reads the .mo file at `path`. False, with one line in `problem`, when it
// is missing or is no catalog; the catalog is then empty. Entries that
// cannot be used as they stand (plural entries, a translation
// that is not UTF-8 or whose printf conversions differ from the original's)
// are left out, so those texts stay Japanese.
bool ReadCatalog(const std::string& path, Catalog& catalog, std::string& problem);
// The translation of `japanese` (in `context`, unless null) in `catalog`, or
// `japanese` itself.
const char* Translate(const Catalog& catalog, const char* japanese, const char* context = nullptr);
// Whether two printf formats take the same arguments in the same order.
bool SameConversions(std::string_view original, std::string_view translation);

// [SECTION] the language of the run

enum class Language { Japanese, English };

// "ja" and "en": the names on the command line, in the settings file and of the catalogs.
const char* LanguageCode(Language language);
bool ParseLanguage(std::string_view code, Language& language);

// The language as gettext would choose it from the environment's values
// (null for an unset one): Japanese for a Japanese locale, for C, POSIX and
// for none; English for any other.
Language LanguageOfLocale(const char* languageList, const char* lcAll, const char* lcMessages, const char* lang);
// The same from this process's environment.
Language LocaleLanguage();

// Loads the catalogs of the languages other than Japanese from `folder`
// (<folder>/<code>/LC_MESSAGES/zelvane.mo). False, with one line in
// `problem`, when one cannot be read: its texts then stay Japanese.
bool LoadCatalogs(const std::string& folder, std::string& problem);
void SetLanguage(Language language);
Language CurrentLanguage();
