#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace tp {

// Something drawn in a node's rectangle (image, text). The drawn colour is color × tint, where the tint belongs to
// a selectable using this graphic (hover, press, disabled); alpha also multiplies through the canvas groups.
class Graphic : public Component {
public:
    Color color = Color::White();
    // Takes part in pointer hit tests, and covers what lies below it.
    bool raycastTarget = true;

    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    Color DrawColor() const {
        return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    }

private:
    Color tint_ = Color::White();
};

}  // namespace tp
