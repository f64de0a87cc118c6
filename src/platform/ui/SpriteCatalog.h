#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/Vec2.h"

namespace tp {

// Pixel sizes of the sprites by name, for sliced and aspect-kept images (the back end that loads them knows).
class SpriteCatalog {
public:
    virtual ~SpriteCatalog() = default;
    virtual std::optional<Vec2> SpriteSize(std::string_view name) = 0;
};

}  // namespace tp
