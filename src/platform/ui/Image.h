#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace tp {

// A sprite (by name; empty draws a plain rectangle) stretched over the node's rectangle, plain, nine-sliced or
// filled to a fraction.
class Image : public CloneableComponent<Image, Graphic> {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Keeps the sprite's proportions inside the rectangle (needs the sprite's size from the back end).
    bool preserveAspect = false;
    // Sliced: the sprite's border in its own pixels, and its size in canvas units.
    float sliceBorder = 0.0f;
    float sliceScale = 1.0f;

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    std::string_view TypeName() const override { return "Image"; }

private:
    float fillAmount_ = 1.0f;
};

}  // namespace tp
