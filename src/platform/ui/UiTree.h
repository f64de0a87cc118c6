#pragma once

#include <functional>

#include "platform/ui/Affine2.h"
#include "platform/ui/Vec2.h"

namespace tp {

class Engine;
class Node;

// Walks the active node tree in draw order, laying out rectangles on the way: first the top-level nodes without a
// Canvas (world space, shown like a default canvas), then the canvases by sorting order; within a tree, parents
// before children. Each visit gets the map from the node's local space to window pixels (y down), the alpha of
// the canvas groups above it (itself included) and whether raycasts reach it.
class UiTree {
public:
    struct Visit {
        Node& node;
        const Affine2& toScreen;
        float alpha;
        bool raycastsAllowed;
    };
    using Visitor = std::function<void(const Visit&)>;

    static void Walk(Engine& engine, Vec2 screenPixels, const Visitor& visitor);
    // The same map for one node, by climbing its parents (the layout of the last walk).
    static Affine2 ToScreen(const Node& node, Vec2 screenPixels);
    static Affine2 LocalMatrix(const Node& node);
    // Canvas space (origin at the screen centre, y up, reference units) to window pixels for a top-level node.
    static Affine2 CanvasToScreen(const Node& topLevel, Vec2 screenPixels);
};

}  // namespace tp
