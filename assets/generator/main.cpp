// Draws every sprite and synthesises every sound of the game into OUT_DIR/sprites/*.png and OUT_DIR/sounds/*.wav,
// and the pictures that the game server hands out into OUT_DIR/stock/*.png.
// Usage: tp-artgen OUT_DIR FONT_FILE [DEVANAGARI_FONT_FILE]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "Glyphs.h"
#include "Sounds.h"
#include "Sprites.h"
#include "StockPictures.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s OUT_DIR FONT_FILE [DEVANAGARI_FONT_FILE]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "sprites", ec);
    fs::create_directories(out / "sounds", ec);
    fs::create_directories(out / "stock", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    // Without a Devanagari font the Hindi captions are drawn with the main font's missing-glyph boxes.
    if (argc != 4) std::fprintf(stderr, "no Devanagari font: the Hindi pictures will not read\n");
    tp::art::Glyphs glyphs(argv[2], argc == 4 ? argv[3] : "");
    if (!glyphs.Ok()) {
        std::fprintf(stderr, "font engine failed: %s\n", SDL_GetError());
        return 1;
    }
    int failures = 0;
    auto draw = [&](const std::vector<tp::art::SpriteRecipe>& recipes, const char* folder) {
        for (const auto& recipe : recipes) {
            fs::path file = out / folder / (recipe.name + ".png");
            if (!recipe.draw(glyphs).SavePng(file.string())) {
                std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), IMG_GetError());
                ++failures;
            }
        }
    };
    draw(tp::art::AllSprites(), "sprites");
    draw(tp::art::AllStockPictures(), "stock");
    for (const auto& recipe : tp::art::AllSounds()) {
        fs::path file = out / "sounds" / (recipe.name + ".wav");
        if (!tp::art::SaveWav(file.string(), recipe.synth())) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
