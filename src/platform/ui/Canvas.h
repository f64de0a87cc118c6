#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/Vec2.h"

namespace tp {

// The root of a UI tree, on a top-level node. Its rectangle is the screen in canvas units: the screen scaled by a
// factor that matches the reference resolution's width (match 0), height (match 1) or a log blend of both.
// Canvases draw after world-space nodes, in order of sortingOrder, then of their place among the top-level nodes.
class Canvas : public CloneableComponent<Canvas> {
public:
    static constexpr Vec2 REFERENCE_RESOLUTION{1280.0f, 720.0f};

    Vec2 referenceResolution = REFERENCE_RESOLUTION;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    float ScaleFactor(Vec2 screenPixels) const;
    // Sizes the canvas rectangle for the screen (the layout walk does this every pass).
    void FitScreen(Vec2 screenPixels);

    std::string_view TypeName() const override { return "Canvas"; }

protected:
    void Awake() override;
};

}  // namespace tp
