// The browser build's answer to the kit's fontconfig calls: the page ships
// one face, the IPA Gothic cut down to the characters the game draws, at a
// fixed path in the program's file system. Every match is that face.
#include "fontconfig/fontconfig.h"

#include <cstring>

struct FcPattern {
    bool match = false;  // a pattern FcFontMatch made, which carries the face
};

namespace {
constexpr const char* FacePath = "/zelvane/share/fonts/ipag.ttf";
constexpr const char* FaceFamily = "IPAGothic";
}  // namespace

extern "C" {

FcBool FcInit(void) { return FcTrue; }
FcPattern* FcPatternCreate(void) { return new FcPattern; }
void FcPatternDestroy(FcPattern* pattern) { delete pattern; }
FcBool FcPatternAddString(FcPattern*, const char*, const FcChar8*) { return FcTrue; }
FcBool FcPatternAddBool(FcPattern*, const char*, FcBool) { return FcTrue; }
FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcTrue; }
void FcDefaultSubstitute(FcPattern*) {}

FcPattern* FcFontMatch(FcConfig*, FcPattern*, FcResult* result) {
    auto* match = new FcPattern;
    match->match = true;
    if (result) *result = FcResultMatch;
    return match;
}

FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value) {
    if (!pattern || !pattern->match || n != 0) return FcResultNoId;
    const char* text = std::strcmp(object, FC_FAMILY) == 0 ? FaceFamily
                       : std::strcmp(object, FC_FILE) == 0 ? FacePath
                                                            : nullptr;
    if (!text) return FcResultNoMatch;
    *value = reinterpret_cast<FcChar8*>(const_cast<char*>(text));
    return FcResultMatch;
}

FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value) {
    if (!pattern || !pattern->match || n != 0 || std::strcmp(object, FC_INDEX) != 0) return FcResultNoMatch;
    *value = 0;
    return FcResultMatch;
}

}  // extern "C"
