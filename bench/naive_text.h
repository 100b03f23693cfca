// The reference way of drawing text, for comparison with the kit: every text
// of every frame is rendered afresh by SDL_ttf, converted into a surface of
// its own, blitted and freed. Header-only; used by the text benchmarks.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <vector>

namespace naive {

struct TextItem {
    int x = 0;
    int y = 0;
    std::string text;  // UTF-8
    int size = 16;
};

// The face the kit prefers, found the same way: the first family that
// fontconfig really has, else whatever it offers.
inline std::string FacePath() {
    const char* families[] = {"MS Gothic", "IPAGothic", nullptr};
    if (!FcInit()) return std::string();
    for (const char* family : families) {
        FcPattern* pattern = FcPatternCreate();
        if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        FcChar8* name = nullptr;
        FcChar8* file = nullptr;
        bool wanted = !family || (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
                                  SDL_strcasecmp(reinterpret_cast<const char*>(name), family) == 0);
        std::string path;
        if (wanted && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
        if (!path.empty()) return path;
    }
    return std::string();
}

// Fonts stay open between frames (opening them is not the point); the
// target is a 640 x 480 surface.
struct Renderer {
    std::map<int, TTF_Font*> fonts;
    SDL_Surface* target = nullptr;

    bool Open(const std::vector<int>& sizes) {
        if (TTF_Init() != 0) return false;
        std::string path = FacePath();
        for (int size : sizes) {
            TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
            if (!font) return false;
            fonts[size] = font;
        }
        target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
        return target != nullptr;
    }

    void Close() {
        for (auto& entry : fonts) TTF_CloseFont(entry.second);
        fonts.clear();
        if (target) SDL_FreeSurface(target);
        target = nullptr;
        TTF_Quit();
    }

    // One frame: clear, then per text one render, one converted surface, one blit.
    void Frame(const std::vector<TextItem>& items) {
        SDL_FillRect(target, nullptr, 0);
        for (const TextItem& item : items) {
            auto font = fonts.find(item.size);
            if (font == fonts.end()) continue;
            SDL_Surface* rendered = TTF_RenderUTF8_Solid(font->second, item.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!rendered) continue;
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(rendered);
            if (!converted) continue;
            SDL_Rect place{item.x, item.y, converted->w, converted->h};
            SDL_BlitSurface(converted, nullptr, target, &place);
            SDL_FreeSurface(converted);
        }
    }
};

}  // namespace naive
