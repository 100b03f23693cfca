// The catalog reader and the language of the run.
//
// [SECTION] the .mo format
// [SECTION] printf conversions and UTF-8
// [SECTION] the language of the run
#include "text/text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#ifndef ZELVANE_LOCALE_FROM_PROGRAM
#define ZELVANE_LOCALE_FROM_PROGRAM "../share/locale"
#endif

namespace {

// The language of the run and the catalogs, loaded once at start-up. Kept
// here rather than in the hall's record: the companion's charts and every
// subsystem's screens read it, and it never changes in the middle of a screen.
struct TextState {
    std::string language = Language::Japanese;
    const Catalog* catalog = nullptr;  // the language's, null for Japanese
    std::map<std::string, Catalog, std::less<>> catalogs;  // by code, once loaded
};
TextState text;

// The languages of the build with their own names: Japanese, then the codes
// of po/*.po, sorted, and the name each PO file gives its language, which the
// build wrote into languages.inc.
struct BuiltLanguage {
    const char* code;
    const char* name;
};
// TRANSLATORS: not "Japanese": the name of your own language, written in it, as the
// entrance's L line shows it to players who read it (en: "English").
constexpr const char* JapaneseName = TrLaterIn("language name", "日本語");
constexpr BuiltLanguage builtLanguages[] = {
    {Language::Japanese, JapaneseName},
#include "languages.inc"
};

std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (const BuiltLanguage& language : builtLanguages) codes.push_back(language.code);
    return codes;
}
const std::vector<std::string> languages = Codes();

// [SECTION] the .mo format

// A .mo file: a magic number in the writer's byte order, a revision, the
// number of strings, and two tables of (length, offset) pairs, originals and
// translations in the same order; each string ends in a NUL not counted in
// its length.
constexpr uint32_t MoMagic = 0x950412de;
constexpr uint32_t MoMagicSwapped = 0xde120495;

struct MoReader {
    const std::string& bytes;
    bool swapped = false;

    bool Word(size_t at, uint32_t& value) const {
        if (at > bytes.size() || bytes.size() - at < 4) return false;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        value = swapped ? __builtin_bswap32(v) : v;
        return true;
    }

    // The string of table entry i, checked to lie whole inside the file.
    bool String(uint32_t table, uint32_t i, std::string_view& out) const {
        uint32_t length, offset;
        if (!Word(size_t{table} + 8 * size_t{i}, length) || !Word(size_t{table} + 8 * size_t{i} + 4, offset))
            return false;
        if (size_t{offset} + length >= bytes.size() || bytes[size_t{offset} + length] != '\0') return false;
        out = std::string_view(bytes.data() + offset, length);
        return true;
    }
};

// [SECTION] printf conversions and UTF-8

// The argument-taking conversions of a format, each as its length modifier
// and letter ("d", "ld", "s"); "%%" takes none. "*" widths count as an
// argument of their own.
std::string Conversions(std::string_view format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0'", format[i])) ++i;
        for (; i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*' ||
                                     format[i] == '.' || format[i] == '$');
             ++i) {
            if (format[i] == '*') out += "*,";
            if (format[i] == '$') out += "$";  // positional: never the same as the original's
        }
        while (i < format.size() && std::strchr("hlLqjzt", format[i])) out += format[i++];
        out += i < format.size() ? format[i] : '?';
        out += ',';
    }
    return out;
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || (extra == 1 && c < 0xC2) || s.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += 1 + extra;
    }
    return true;
}

}  // namespace

bool SameConversions(std::string_view original, std::string_view translation) {
    return Conversions(original) == Conversions(translation);
}

bool ReadCatalog(const std::string& path, Catalog& catalog, std::string& problem) {
    catalog = Catalog{};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read the catalog " + path;
        return false;
    }
    catalog.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    MoReader mo{catalog.bytes};
    uint32_t magic = 0, revision = 0, count = 0, originals = 0, translations = 0;
    bool sound = mo.Word(0, magic) && (magic == MoMagic || magic == MoMagicSwapped);
    mo.swapped = magic == MoMagicSwapped;
    sound = sound && mo.Word(4, revision) && revision >> 16 <= 1 && mo.Word(8, count) && mo.Word(12, originals) &&
            mo.Word(16, translations);
    std::unordered_map<std::string_view, const char*> texts;
    for (uint32_t i = 0; sound && i < count; ++i) {
        std::string_view original, translation;
        sound = mo.String(originals, i, original) && mo.String(translations, i, translation);
        if (!sound) break;
        // The header (empty original), plural and context entries, and
        // translations that would draw garbage or read the wrong arguments.
        if (original.empty() || translation.empty() || original.find('\0') != std::string_view::npos ||
            translation.find('\0') != std::string_view::npos ||
            !ValidUtf8(translation) || !SameConversions(original, translation))
            continue;
        texts.emplace(original, translation.data());
    }
    if (!sound) {
        catalog = Catalog{};
        problem = "the catalog " + path + " is damaged";
        return false;
    }
    catalog.texts = std::move(texts);
    return true;
}

// A text with a context is kept under "context EOT text", as msgfmt writes it.
const char* Translate(const Catalog& catalog, const char* japanese, const char* context) {
    if (!japanese) return japanese;
    auto found = catalog.texts.end();
    if (context) {
        const std::string key = std::string(context) + '\x04' + japanese;
        found = catalog.texts.find(std::string_view(key));
    } else {
        found = catalog.texts.find(std::string_view(japanese));
    }
    return found == catalog.texts.end() ? japanese : found->second;
}

const char* Tr(const char* japanese) { return text.catalog ? Translate(*text.catalog, japanese) : japanese; }

const char* TrIn(const char* context, const char* japanese) {
    return text.catalog ? Translate(*text.catalog, japanese, context) : japanese;
}

// [SECTION] the language of the run

const std::vector<std::string>& Languages() { return languages; }

bool IsLanguage(std::string_view code) { return std::find(languages.begin(), languages.end(), code) != languages.end(); }

std::string LanguageChoices() {
    std::string choices;
    for (size_t i = 0; i < languages.size(); ++i)
        choices += (i == 0 ? "" : i + 1 == languages.size() ? " or " : ", ") + languages[i];
    return choices;
}

const std::string& NextLanguage(std::string_view code) {
    const auto at = std::find(languages.begin(), languages.end(), code);
    return at == languages.end() || at + 1 == languages.end() ? languages.front() : *(at + 1);
}

const char* LanguageName(std::string_view code) {
    for (const BuiltLanguage& language : builtLanguages) {
        if (code == language.code) return language.name;
    }
    return JapaneseName;
}

namespace {

bool Set(const char* value) { return value && value[0] != '\0'; }

bool IsPlainC(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

// The language of ours that a locale name (ll[_CC][.codeset][@variant])
// asks for, tried as gettext tries catalogs: ll_CC@variant, ll_CC, ll@variant,
// ll. "" when we have none of them.
std::string OursOf(std::string_view locale) {
    const size_t at = locale.find('@');
    const std::string_view variant = at == std::string_view::npos ? "" : locale.substr(at);
    const std::string_view name = locale.substr(0, std::min(locale.find('.'), at));
    const std::string_view ll = name.substr(0, name.find('_'));
    for (const std::string& tried : {std::string(name) + std::string(variant), std::string(name),
                                     std::string(ll) + std::string(variant), std::string(ll)}) {
        if (!tried.empty() && IsLanguage(tried)) return tried;
    }
    return "";
}

}  // namespace

std::string LanguageOfLocale(const char* languageList, const char* lcAll, const char* lcMessages, const char* lang) {
    const char* locale = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : Set(lang) ? lang : nullptr;
    if (!locale || IsPlainC(locale)) return Language::Japanese;
    // gettext reads LANGUAGE's list, in order, only under a real locale; the
    // first language we have decides.
    if (Set(languageList)) {
        std::string_view list = languageList;
        while (!list.empty()) {
            const size_t colon = list.find(':');
            if (std::string ours = OursOf(list.substr(0, colon)); !ours.empty()) return ours;
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    if (std::string ours = OursOf(locale); !ours.empty()) return ours;
    return IsLanguage(Language::English) ? Language::English : Language::Japanese;
}

std::string LocaleLanguage() {
    return LanguageOfLocale(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                            std::getenv("LANG"));
}

std::string CatalogFolder(const std::string& program) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(program).parent_path();
    std::error_code ec;
    if (fs::is_directory(folder / "locale", ec)) return (folder / "locale").string();
    return (folder / ZELVANE_LOCALE_FROM_PROGRAM).lexically_normal().string();
}

bool LoadCatalogs(const std::string& folder, std::string& problem) {
    problem.clear();
    for (const std::string& code : languages) {
        if (code == Language::Japanese) continue;
        std::string one;
        if (!ReadCatalog(folder + "/" + code + "/LC_MESSAGES/zelvane.mo", text.catalogs[code], one))
            problem += (problem.empty() ? "" : "; ") + one;
    }
    SetLanguage(text.language);  // the catalog of the language in use may have changed
    return problem.empty();
}

void (*languageSet)(const std::string& code) = nullptr;

void SetLanguage(std::string_view code) {
    text.language = IsLanguage(code) ? std::string(code) : Language::Japanese;
    const auto catalog = text.catalogs.find(text.language);
    text.catalog = text.language == Language::Japanese || catalog == text.catalogs.end() ? nullptr : &catalog->second;
    if (languageSet) languageSet(text.language);
}

const std::string& CurrentLanguage() { return text.language; }
