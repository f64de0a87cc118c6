/*
 * Draws a caption in white with SDL_ttf, then keeps only the alpha of the result as coverage for
 * the requested colour. The constructor starts SDL_ttf and the destructor shuts it down only if
 * that start succeeded; after a failed start Render gives nullopt. Each Render call opens and
 * closes its own font, so no font is shared between calls.
 */
#include "Glyphs.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace tp::art {

Glyphs::Glyphs(std::string fontPath, std::string devanagariFontPath)
    : fontPath_(std::move(fontPath)), devanagariFontPath_(std::move(devanagariFontPath)) {
    ok_ = TTF_Init() == 0;
}

Glyphs::~Glyphs() {
    if (ok_) TTF_Quit();
}

std::optional<Raster> Glyphs::Render(const std::string& text, int pixelSize, Rgba colour) const {
    if (!ok_) return std::nullopt;
    // U+0900…U+097F start with these two bytes in UTF-8.
    const bool devanagari = !devanagariFontPath_.empty() &&
                            (text.find("\xE0\xA4") != std::string::npos || text.find("\xE0\xA5") != std::string::npos);
    TTF_Font* font = TTF_OpenFont((devanagari ? devanagariFontPath_ : fontPath_).c_str(), pixelSize);
    if (!font) return std::nullopt;
    if (devanagari) {
        TTF_SetFontScriptName(font, "Deva");
        TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    TTF_CloseFont(font);
    if (!rendered) return std::nullopt;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return std::nullopt;
    Raster out(surface->w, surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
        // RGBA32 means the bytes lie in the order r, g, b, a, so offset 3 is alpha: 51 gives a
        // coverage of 0.2.
        for (int x = 0; x < surface->w; ++x) out.BlendPixel(x, y, colour, row[x * 4 + 3] / 255.0f);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return out;
}

}  // namespace tp::art
