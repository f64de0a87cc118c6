#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Vec2.h"

namespace tp {

// A material of the picture drawn on its node: the offset of its main texture (in texture widths and heights, y up,
// wrapping), so a picture can scroll inside its box. The scene drawer reads it for simple pictures.
class TextureMaterial : public CloneableComponent<TextureMaterial> {
public:
    Vec2 mainTextureOffset{};

    std::string_view TypeName() const override { return "TextureMaterial"; }
};

}  // namespace tp
