/*
 * Composes maps from node space to window pixels, either for the whole active tree or for one
 * node. Walk sorts the top-level nodes into world and canvas lists, then WalkNode descends each
 * tree, passing matrix, alpha and raycast state from parent to child. ToScreen builds the same
 * product from the node upwards, but neither lays anything out nor checks whether nodes are
 * active.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace tp {
namespace {

void WalkNode(Node& node, const Affine2& parentToScreen, float parentAlpha, bool parentRaycasts,
              const UiTree::Visitor& visitor) {
    // An inactive node hides its whole subtree, as the children are not reached.
    if (!node.ActiveSelf()) return;
    // Must precede LocalMatrix, which reads the node's position, and the children, whose layout
    // builds on this rectangle.
    if (auto* rt = node.GetComponent<RectTransform>()) rt->Relayout();
    Affine2 toScreen = parentToScreen * UiTree::LocalMatrix(node);
    float alpha = parentAlpha;
    bool raycasts = parentRaycasts;
    for (auto* group : node.GetComponents<CanvasGroup>()) {
        if (!group->IsEnabled()) continue;
        // With a parent alpha of 0.5 and a group alpha of 0.5 the result is 0.25, or 0.5 if the
        // group ignores its parents.
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
        raycasts = group->ignoreParentGroups ? group->blocksRaycasts : raycasts && group->blocksRaycasts;
    }
    // Visit holds a reference to this local matrix, so a visitor that wants to keep it must copy
    // it.
    visitor({node, toScreen, alpha, raycasts});
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        if (Node* child = node.Child(i)) WalkNode(*child, toScreen, alpha, raycasts, visitor);
}

}  // namespace

// Scales, then turns about z, then moves; the z position is dropped. A y turn of 60 degrees halves
// the width, and one of 180 mirrors it.
Affine2 UiTree::LocalMatrix(const Node& node) {
    Vec3 p = node.LocalPosition(), r = node.LocalRotation(), s = node.LocalScale();
    // Turns about x or y (card flips) show as a squash of the other axis.
    float squashX = std::cos(r.y * float(M_PI) / 180.0f), squashY = std::cos(r.x * float(M_PI) / 180.0f);
    return Affine2::Translation({p.x, p.y}) * Affine2::RotationScale(r.z, {s.x * squashX, s.y * squashY});
}

Affine2 UiTree::CanvasToScreen(const Node& topLevel, Vec2 screen) {
    const Canvas* canvas = topLevel.GetComponent<Canvas>();
    float scale = canvas ? canvas->ScaleFactor(screen) : Canvas().ScaleFactor(screen);
    // The negative y scale flips the axis. On a 1920 by 1080 window at scale 1, canvas point (100,
    // 50) maps to pixel (1060, 490).
    return {scale, 0, 0, -scale, screen.x / 2, screen.y / 2};
}

Affine2 UiTree::ToScreen(const Node& node, Vec2 screen) {
    Affine2 m = LocalMatrix(node);
    const Node* top = &node;
    for (const Node* p = node.Parent(); p; p = p->Parent()) {
        m = LocalMatrix(*p) * m;
        top = p;
    }
    return CanvasToScreen(*top, screen) * m;
}

void UiTree::Walk(Engine& engine, Vec2 screen, const Visitor& visitor) {
    std::vector<Node*> world, canvases;
    for (std::size_t i = 0; i < engine.TopLevelCount(); ++i) {
        Node* top = engine.TopLevel(i);
        if (!top || !top->ActiveSelf()) continue;
        if (auto* canvas = top->GetComponent<Canvas>()) {
            // Fitted before the descent, so that the children are laid out against the current
            // screen size.
            canvas->FitScreen(screen);
            canvases.push_back(top);
        } else {
            world.push_back(top);
        }
    }
    // Stable, so canvases of equal order keep their top-level order.
    std::stable_sort(canvases.begin(), canvases.end(), [](Node* a, Node* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    for (Node* top : world) WalkNode(*top, CanvasToScreen(*top, screen), 1.0f, true, visitor);
    for (Node* top : canvases) WalkNode(*top, CanvasToScreen(*top, screen), 1.0f, true, visitor);
}

}  // namespace tp
