/*
 * Keeps an on/off state in step with its checkmark node, its group and its listeners. Apply is
 * where the state changes: it stores the state, shows or hides the checkmark, tells the group when
 * turned on, and notifies listeners last.
 */
#include "platform/ui/Toggle.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/Node.h"
#include "platform/ui/ToggleGroup.h"

namespace tp {

ToggleGroup* Toggle::Group() const {
    Node* n = group_.Get();
    return n ? n->GetComponent<ToggleGroup>() : nullptr;
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Must come before group_ is overwritten, because Group() resolves the old group through it.
    if (ToggleGroup* old = Group()) old->Unregister(*this);
    group_ = group ? group->GetNode().Handle() : NodeHandle{};
    if (group) {
        group->Register(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::SetGraphic(NodeHandle checkmark) {
    graphic_ = checkmark;
    if (Node* g = graphic_.Get()) g->SetActive(isOn_);
}

void Toggle::SetIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (Node* g = graphic_.Get()) g->SetActive(on);
    if (on) {
        if (ToggleGroup* group = Group()) group->NotifyToggleOn(*this);
    }
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    ToggleGroup* group = Group();
    // Blocks just the click; SetIsOn(false) from code still switches the toggle off.
    if (isOn_ && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void Toggle::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    if (Node* g = graphic_.Get()) graphic_ = map.Map(g)->Handle();
    if (Node* g = group_.Get()) {
        // Remapped before Group() is called, so the clone registers with the group the map gives.
        group_ = map.Map(g)->Handle();
        if (auto* group = Group()) group->Register(*this);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* group = Group()) group->Unregister(*this);
}

}  // namespace tp
