/*
 * Sizes the canvas rectangle to the screen divided by a scale factor, adding the RectTransform
 * when the node has none.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Node.h"
#include "platform/ui/RectTransform.h"

namespace tp {

float Canvas::ScaleFactor(Vec2 screen) const {
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    float logW = std::log2(screen.x / referenceResolution.x), logH = std::log2(screen.y / referenceResolution.y);
    // Blends in log space: 2560x720 against 1280x720 with match 0.5 gives logs 1 and 0, so 2^0.5,
    // about 1.41.
    return std::exp2(logW + (logH - logW) * matchWidthOrHeight);
}

void Canvas::FitScreen(Vec2 screen) {
    auto* rt = GetNode().GetComponent<RectTransform>();
    if (!rt) rt = GetNode().AddComponent<RectTransform>();
    float s = ScaleFactor(screen);
    rt->Place({0.5f, 0.5f}, {0, 0}, {screen.x / s, screen.y / s});
}

void Canvas::Awake() {
    if (!GetNode().GetComponent<RectTransform>()) GetNode().AddComponent<RectTransform>();
}

}  // namespace tp
