// The few fontconfig calls the kit's font code makes, answered in the
// browser build, where one face ships with the page: every match is that
// face, under its own family name. Only src/kit/ sees this header.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char FcChar8;
typedef int FcBool;
typedef struct FcPattern FcPattern;
typedef struct FcConfig FcConfig;
typedef enum { FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId, FcResultOutOfMemory } FcResult;
typedef enum { FcMatchPattern, FcMatchFont, FcMatchScan } FcMatchKind;

#define FcTrue 1
#define FcFalse 0
#define FC_FAMILY "family"
#define FC_LANG "lang"
#define FC_SCALABLE "scalable"
#define FC_FILE "file"
#define FC_INDEX "index"

FcBool FcInit(void);
FcPattern* FcPatternCreate(void);
void FcPatternDestroy(FcPattern* pattern);
FcBool FcPatternAddString(FcPattern* pattern, const char* object, const FcChar8* value);
FcBool FcPatternAddBool(FcPattern* pattern, const char* object, FcBool value);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value);
FcResult FcPatternGetInteger(const FcPattern* pattern, const char* object, int n, int* value);

#ifdef __cplusplus
}
#endif
