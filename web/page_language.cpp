// The page's own texts (web/page.js) follow the game's language: the page is
// told the language's code each time it is set, at the start and by L.
// Linked into the page's program only.
#include <emscripten.h>

#include <string>

#include "text/text.h"

namespace {

EM_JS(void, TellPageLanguage, (const char* code), {
    if (Module.onLanguage) Module.onLanguage(UTF8ToString(code));
});

void LanguageToPage(const std::string& code) { TellPageLanguage(code.c_str()); }

struct PageFollowsLanguage {
    PageFollowsLanguage() { languageSet = LanguageToPage; }
} pageFollowsLanguage;

}  // namespace
