#pragma once

#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/ui/Vec2.h"

namespace tp {

// A sprite drawn centred on its node's pivot, at `size` canvas units (scaled and turned with the node). It does
// not take part in pointer hit tests.
class SpriteRenderer : public CloneableComponent<SpriteRenderer> {
public:
    std::string sprite;
    Color color = Color::White();
    Vec2 size{100.0f, 140.0f};
    bool flipX = false;
    bool flipY = false;

    std::string_view TypeName() const override { return "SpriteRenderer"; }
};

}  // namespace tp
