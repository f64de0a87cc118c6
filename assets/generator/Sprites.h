#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Glyphs.h"
#include "Raster.h"

namespace tp::art {

struct SpriteRecipe {
    std::string name;
    std::function<Raster(const Glyphs& bold)> draw;
};

// Every sprite of the game, each drawn by code: card faces named suit + "-" + rank, the card back, chips, the
// felt, buttons, panels, widget parts and icons.
std::vector<SpriteRecipe> AllSprites();

// One card face, as the sprite suit + "-" + RANKS[rankIndex] (0 ace, 1 two, … 12 king).
Raster CardFacePicture(const Glyphs& g, const char* suit, int rankIndex);

}  // namespace tp::art
