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

// The plural rules of gettext: a C expression of n with the conditional,
// logical, comparison and arithmetic operators. Read by recursive descent;
// `ok` falls at the first thing it cannot read (a division by zero included).
struct PluralRule {
    std::string_view s;
    long long n;
    size_t at = 0;
    bool ok = true;

    void Space() {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    }
    bool Take(std::string_view token) {
        Space();
        if (s.substr(at, token.size()) != token) return false;
        // "<" is not "<=", "!" is not "!=", "|" is no operator of its own.
        if (token.size() == 1 && at + 1 < s.size() && std::strchr("<>!=", token[0]) && s[at + 1] == '=') return false;
        at += token.size();
        return true;
    }
    long long Conditional() {
        const long long condition = Or();
        if (!Take("?")) return condition;
        const long long yes = Conditional();
        if (!Take(":")) ok = false;
        const long long no = Conditional();
        return condition ? yes : no;
    }
    long long Or() {
        long long v = And();
        while (Take("||")) v = (And() != 0) | (v != 0);
        return v;
    }
    long long And() {
        long long v = Equality();
        while (Take("&&")) v = (Equality() != 0) & (v != 0);
        return v;
    }
    long long Equality() {
        long long v = Relation();
        for (;;) {
            if (Take("==")) v = v == Relation();
            else if (Take("!=")) v = v != Relation();
            else return v;
        }
    }
    long long Relation() {
        long long v = Sum();
        for (;;) {
            if (Take("<=")) v = v <= Sum();
            else if (Take(">=")) v = v >= Sum();
            else if (Take("<")) v = v < Sum();
            else if (Take(">")) v = v > Sum();
            else return v;
        }
    }
    long long Sum() {
        long long v = Product();
        for (;;) {
            if (Take("+")) v += Product();
            else if (Take("-")) v -= Product();
            else return v;
        }
    }
    long long Product() {
        long long v = Unary();
        for (;;) {
            const bool times = Take("*");
            const bool divide = !times && Take("/");
            const bool remainder = !times && !divide && Take("%");
            if (!times && !divide && !remainder) return v;
            const long long w = Unary();
            if (times) v *= w;
            else if (w == 0) ok = false;
            else v = divide ? v / w : v % w;
        }
    }
    long long Unary() {
        if (Take("!")) return !Unary();
        Space();
        if (Take("(")) {
            const long long v = Conditional();
            if (!Take(")")) ok = false;
            return v;
        }
        if (at < s.size() && s[at] == 'n') {
            ++at;
            return n;
        }
        if (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
            long long v = 0;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && v < 1000000000) v = v * 10 + (s[at++] - '0');
            return v;
        }
        ok = false;
        return 0;
    }
};

}  // namespace

int PluralForm(std::string_view rule, long long n) {
    PluralRule reader{rule, n < 0 ? -n : n};
    const long long form = reader.Conditional();
    reader.Space();
    if (!reader.ok || reader.at != rule.size() || form < 0 || form > 100) return -1;
    return static_cast<int>(form);
}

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
    std::unordered_map<std::string_view, std::vector<const char*>> plurals;
    std::string rule = "n != 1";
    for (uint32_t i = 0; sound && i < count; ++i) {
        std::string_view original, translation;
        sound = mo.String(originals, i, original) && mo.String(translations, i, translation);
        if (!sound) break;
        if (original.empty()) {  // the header
            if (const size_t at = translation.find("plural="); at != std::string_view::npos) {
                const std::string_view rest = translation.substr(at + 7);
                rule = std::string(rest.substr(0, rest.find_first_of(";\n")));
            }
            continue;
        }
        // A text with forms by count: "singular NUL plural", and its forms
        // one after another, each ended by a NUL.
        if (const size_t nul = original.find('\0'); nul != std::string_view::npos) {
            const std::string_view singular = original.substr(0, nul);
            std::vector<const char*> forms;
            bool usable = !translation.empty();
            for (std::string_view rest = translation; usable;) {
                const size_t end = rest.find('\0');
                const std::string_view form = rest.substr(0, end);
                usable = !form.empty() && ValidUtf8(form) && SameConversions(singular, form);
                forms.push_back(form.data());
                if (end == std::string_view::npos) break;
                rest.remove_prefix(end + 1);
            }
            if (usable) plurals.emplace(singular, std::move(forms));
            continue;
        }
        // Translations that would draw garbage or read the wrong arguments.
        if (translation.empty() || translation.find('\0') != std::string_view::npos || !ValidUtf8(translation) ||
            !SameConversions(original, translation))
            continue;
        texts.emplace(original, translation.data());
    }
    if (!sound) {
        catalog = Catalog{};
        problem = "the catalog " + path + " is damaged";
        return false;
    }
    catalog.texts = std::move(texts);
    catalog.plurals = std::move(plurals);
    catalog.pluralRule = PluralForm(rule, 1) < 0 ? "n != 1" : rule;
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

const char* TranslateCount(const Catalog& catalog, const char* japanese, long long n) {
    if (!japanese) return japanese;
    const auto found = catalog.plurals.find(std::string_view(japanese));
    if (found == catalog.plurals.end()) return Translate(catalog, japanese);
    const int form = PluralForm(catalog.pluralRule, n);
    const std::vector<const char*>& forms = found->second;
    return forms[form >= 0 && static_cast<size_t>(form) < forms.size() ? form : forms.size() - 1];
}

const char* TrCount(const char* japanese, long long n) {
    return text.catalog ? TranslateCount(*text.catalog, japanese, n) : japanese;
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
