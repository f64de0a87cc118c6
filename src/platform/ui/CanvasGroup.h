#pragma once

#include "platform/engine/Component.h"

namespace tp {

class Node;

// Fades and gates a subtree: alpha multiplies down the tree; interactable false makes every selectable below
// unusable; blocksRaycasts false lets the pointer pass through the subtree.
class CanvasGroup : public CloneableComponent<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Walks this node and its ancestors.
    static bool AllowsInteraction(const Node& node);
    static bool AllowsRaycasts(const Node& node);

    std::string_view TypeName() const override { return "CanvasGroup"; }
};

}  // namespace tp
