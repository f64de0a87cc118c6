/*
 * Decides whether a node may be used or hit by asking the enabled canvas groups from the node up
 * to the root, where one refusal settles it.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/Node.h"

namespace tp {
namespace {

template <class Field>
bool AllGroups(const Node& node, Field field) {
    for (const Node* n = &node; n; n = n->Parent()) {
        for (auto* group : n->GetComponents<CanvasGroup>()) {
            if (!group->IsEnabled()) continue;
            if (!field(*group)) return false;
            // Reached only once this group has agreed; groups further up can no longer refuse.
            if (group->ignoreParentGroups) return true;
        }
    }
    return true;
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const Node& node) {
    return AllGroups(node, [](const CanvasGroup& g) { return g.interactable; });
}

bool CanvasGroup::AllowsRaycasts(const Node& node) {
    return AllGroups(node, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}

}  // namespace tp
