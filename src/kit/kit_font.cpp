// Fonts and text. Faces are found through fontconfig; glyphs are rendered
// once, unsmoothed, and kept as masks per font, so a whole screen of text
// costs only the copying of its pixels.
//
// [SECTION] faces       finding and opening a face
// [SECTION] glyphs      decoding UTF-8, rendering and caching glyphs, drawing
// [SECTION] kit-internal helpers (default font, metrics)
// [SECTION] fonts and text   the kit's operations
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

#include "kit/kit.h"
#include "kit/kit_state.h"

using kit::ScreenHeight;
using kit::ScreenWidth;
using kit::state;

namespace {

// [SECTION] faces

// The standard face first, then a fixed-pitch Japanese gothic that keeps
// half-width digits at exactly half the em, so "%4d" columns line up.
const char* const PreferredFaces[] = {"MS Gothic", "IPAGothic"};

// The file of the best match for `family`; with `exact`, only a face of that
// family counts (fontconfig otherwise answers with whatever it has).
bool MatchFace(const char* family, bool exact, std::string& path, long& index) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    else FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = !exact;
    FcChar8* name = nullptr;
    for (int i = 0; exact && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) found = true;
    FcChar8* file = nullptr;
    int faceIndex = 0;
    if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) == FcResultMatch) index = faceIndex;
        else index = 0;
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

std::unique_ptr<kit::Font> OpenFont(const char* face, int size) {
    auto font = std::make_unique<kit::Font>();
    font->size = size > 0 ? size : 16;
    if (!state.ttfStarted) return font;
    std::string path = state.fontPath;
    long index = state.fontIndex;
    if (face && *face) MatchFace(face, true, path, index);
    if (path.empty()) return font;
    font->ttf = TTF_OpenFontIndex(path.c_str(), font->size, index);
    if (!font->ttf) return font;
    TTF_SetFontHinting(font->ttf, TTF_HINTING_MONO);
    font->height = TTF_FontHeight(font->ttf);
    return font;
}

kit::Font* FontOf(int handle) {
    if (handle == DX_DEFAULT_FONT_HANDLE) return state.defaultFont.get();
    auto found = state.fonts.find(handle);
    return found == state.fonts.end() ? nullptr : found->second.get();
}

// [SECTION] glyphs

// One code point from UTF-8; a broken sequence counts as one replacement character.
uint32_t NextCodePoint(const char*& text, std::string& bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int length = p[0] < 0x80 ? 1 : (p[0] >> 5) == 0x6 ? 2 : (p[0] >> 4) == 0xe ? 3 : (p[0] >> 3) == 0x1e ? 4 : 0;
    uint32_t cp = length == 1 ? p[0] : length == 2 ? p[0] & 0x1f : length == 3 ? p[0] & 0x0f : p[0] & 0x07;
    for (int i = 1; i < length; ++i) {
        if ((p[i] >> 6) != 0x2) {
            length = 0;
            break;
        }
        cp = (cp << 6) | (p[i] & 0x3f);
    }
    if (length == 0) {
        ++text;
        bytes = "\xEF\xBF\xBD";
        return 0xfffd;
    }
    bytes.assign(text, length);
    text += length;
    return cp;
}

const kit::Glyph& GlyphOf(kit::Font& font, uint32_t cp, const std::string& bytes) {
    auto found = font.glyphs.find(cp);
    if (found != font.glyphs.end()) return found->second;
    kit::Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font.ttf, cp, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        glyph.advance = advance;
        glyph.xOffset = std::min(0, minX);
    }
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font.ttf, bytes.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface && surface->format->BytesPerPixel == 1) {
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
            for (int x = 0; x < surface->w;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < surface->w && row[x]) ++x;
                glyph.spans.push_back(
                    kit::Span{static_cast<int16_t>(y), static_cast<int16_t>(start), static_cast<int16_t>(x - start)});
                font.inkRows = std::max(font.inkRows, y + 1);
            }
        }
        SDL_UnlockSurface(surface);
    }
    if (surface) SDL_FreeSurface(surface);
    return font.glyphs.emplace(cp, std::move(glyph)).first->second;
}

void BlitGlyph(const kit::Glyph& glyph, int left, int top, uint32_t color) {
    uint32_t* pixels = state.backBuffer.data();
    for (const kit::Span& span : glyph.spans) {
        int y = top + span.row;
        if (y < 0 || y >= ScreenHeight) continue;
        int x0 = std::max(left + span.x, 0), x1 = std::min(left + span.x + span.length, ScreenWidth);
        if (x0 >= x1) continue;
        std::fill(pixels + y * ScreenWidth + x0, pixels + y * ScreenWidth + x1, color);
    }
}

void RenderText(kit::Font* font, int x, int y, const char* text, uint32_t color) {
    if (!font || !font->ttf) return;
    const int top = y;
    int pen = x;
    std::string bytes;
    while (*text) {
        uint32_t cp = NextCodePoint(text, bytes);
        if (cp == '\n') {
            pen = x;
            y += font->height;
            continue;
        }
        const kit::Glyph& glyph = GlyphOf(*font, cp, bytes);
        BlitGlyph(glyph, pen + glyph.xOffset, y, color);
        pen += glyph.advance;
    }
    // Every row the text's glyphs may have written, from the first line's top
    // to the lowest ink of the last line.
    kit::Touched(std::clamp(top, 0, ScreenHeight),
                 static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + font->inkRows, 0, ScreenHeight)));
}

int DrawText(int x, int y, const char* text, unsigned color, int font) {
    if (!text) text = "";
    if (kit::PlatformRecording()) {
        kit::DrawOp op;
        op.kind = kit::DrawOp::Text;
        op.x = x;
        op.y = y;
        op.color = color;
        op.font = font;
        op.text = text;
        kit::PlatformRecord(std::move(op));
    }
    RenderText(FontOf(font), x, y, text, color & 0xffffff);
    return 0;
}

// A formatted text, drawn from a buffer on the stack unless it is long.
int DrawFormatted(int x, int y, unsigned color, int font, const char* format, va_list args) {
    if (!format) return DrawText(x, y, "", color, font);
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return DrawText(x, y, "", color, font);
    if (static_cast<size_t>(length) < sizeof small) return DrawText(x, y, small, color, font);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(length);
    return DrawText(x, y, text.c_str(), color, font);
}

}  // namespace

// [SECTION] kit-internal helpers

namespace kit {

bool OpenDefaultFont() {
    state.fontPath.clear();
    state.fontIndex = 0;
    if (state.ttfStarted && FcInit()) {
        for (const char* face : PreferredFaces)
            if (MatchFace(face, true, state.fontPath, state.fontIndex)) break;
        if (state.fontPath.empty()) MatchFace(nullptr, false, state.fontPath, state.fontIndex);
    }
    state.defaultFont = OpenFont(nullptr, 16);
    return state.defaultFont->ttf != nullptr;
}

void ReleaseFonts() {
    if (state.defaultFont && state.defaultFont->ttf) TTF_CloseFont(state.defaultFont->ttf);
    state.defaultFont.reset();
    for (auto& entry : state.fonts)
        if (entry.second->ttf) TTF_CloseFont(entry.second->ttf);
    state.fonts.clear();
}

// Pixel height of a font's line and its width of `text`; 0 when it draws nothing.
int FontLineHeight(int handle) {
    Font* font = FontOf(handle);
    return font && font->ttf ? font->height : 0;
}

int TextWidth(int handle, const char* text) {
    Font* font = FontOf(handle);
    if (!font || !font->ttf) return 0;
    int width = 0;
    std::string bytes;
    while (*text) {
        uint32_t cp = NextCodePoint(text, bytes);
        width += GlyphOf(*font, cp, bytes).advance;
    }
    return width;
}

int TextInkRight(int handle, const char* text) {
    Font* font = FontOf(handle);
    if (!font || !font->ttf) return 0;
    int pen = 0, right = 0;
    std::string bytes;
    while (*text) {
        const uint32_t cp = NextCodePoint(text, bytes);
        const Glyph& glyph = GlyphOf(*font, cp, bytes);
        for (const Span& span : glyph.spans) right = std::max(right, pen + glyph.xOffset + span.x + span.length);
        pen += glyph.advance;
    }
    return right;
}

}  // namespace kit

// [SECTION] fonts and text

// Thickness, type, character set and edge are accepted as given; the face
// is always plain and unsmoothed.
int CreateFontToHandle(const char* face, int size, int thickness, int /*fontType*/, int /*charSet*/,
                       int /*edgeSize*/, int /*italic*/, int /*handle*/) {
    kit::PlatformFontRequested(size, thickness);
    auto font = OpenFont(face, size);
    if (!font->ttf) return -1;
    int handle = state.nextFont++;
    state.fonts[handle] = std::move(font);
    return handle;
}

int DrawString(int x, int y, const char* text, unsigned color, unsigned /*edgeColor*/) {
    return DrawText(x, y, text, color, DX_DEFAULT_FONT_HANDLE);
}

int DrawFormatString(int x, int y, unsigned color, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = DrawFormatted(x, y, color, DX_DEFAULT_FONT_HANDLE, format, args);
    va_end(args);
    return result;
}

int DrawStringToHandle(int x, int y, const char* text, unsigned color, int font, unsigned /*edgeColor*/,
                       int /*vertical*/) {
    return DrawText(x, y, text, color, font);
}

int DrawFormatStringToHandle(int x, int y, unsigned color, int font, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = DrawFormatted(x, y, color, font, format, args);
    va_end(args);
    return result;
}
