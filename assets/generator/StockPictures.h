#pragma once

#include <vector>

#include "Sprites.h"

namespace tp::art {

// The pictures the game server hands out (its asset folder): the stock profile pictures "profile_image_1" …
// "profile_image_23", each in its own colours, the lobby's promotional picture, the login scene's picture and the
// five winning hands "hand_1" … "hand_5" that the loading screen shows.
std::vector<SpriteRecipe> AllStockPictures();

}  // namespace tp::art
