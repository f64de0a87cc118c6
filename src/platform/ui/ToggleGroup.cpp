/*
 * Members are kept as node handles and resolved to their Toggle on each call, so nodes that are
 * gone drop out of the results.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/engine/Node.h"
#include "platform/ui/Toggle.h"

namespace tp {

void ToggleGroup::Register(Toggle& toggle) {
    NodeHandle h = toggle.GetNode().Handle();
    for (const auto& t : toggles_)
        if (t == h) return;
    toggles_.push_back(h);
}

// Also sweeps out the handles of nodes that are gone, whichever toggle is leaving.
void ToggleGroup::Unregister(Toggle& toggle) {
    NodeHandle h = toggle.GetNode().Handle();
    std::erase_if(toggles_, [&h](const NodeHandle& t) { return t == h || !t.IsAlive(); });
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    for (const auto& h : toggles_)
        if (Node* n = h.Get())
            if (auto* t = n->GetComponent<Toggle>()) out.push_back(t);
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
    // Toggles() returns a vector of its own, so a listener that registers or unregisters a toggle
    // meanwhile does not disturb this loop.
    for (Toggle* t : Toggles())
        if (t != &on && t->IsOn()) t->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : Toggles())
        if (t->IsOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : Toggles()) t->SetIsOn(false);
}

}  // namespace tp
