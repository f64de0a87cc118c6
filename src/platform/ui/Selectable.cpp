/*
 * Turns pointer events into hovered and pressed flags and tints the target graphic from them. Each
 * handler updates its flags first and then calls UpdateTint, which picks the colour from the
 * current state. LateUpdate repeats that, so a change in a canvas group above shows without an
 * event.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/Node.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace tp {

// The hovered and pressed flags are left out, so a copy starts at rest. The target handle still
// names the original's node until OnCloned remaps it.
Selectable::Selectable(const Selectable& o)
    : Component(o),
      PointerHandler(o),
      normalColor(o.normalColor),
      highlightedColor(o.highlightedColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor),
      interactable_(o.interactable_),
      targetGraphic_(o.targetGraphic_) {}

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable) pressed_ = false;
    UpdateTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && GetNodePtr() && CanvasGroup::AllowsInteraction(GetNode());
}

Graphic* Selectable::TargetGraphic() const {
    // A target node without a Graphic gives null, with no fallback to this node.
    if (Node* n = targetGraphic_.Get()) return n->GetComponent<Graphic>();
    return GetNodePtr() ? GetNode().GetComponent<Graphic>() : nullptr;
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    hovered_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(const PointerEvent&) {
    hovered_ = false;
    pressed_ = false;
    UpdateTint();
}

void Selectable::OnPointerDown(const PointerEvent&) {
    pressed_ = IsInteractable();
    UpdateTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    UpdateTint();
}

void Selectable::OnDisable() {
    hovered_ = pressed_ = false;
    UpdateTint();
}

void Selectable::OnCloned(const CloneMap& map) {
    if (Node* n = targetGraphic_.Get()) targetGraphic_ = map.Map(n)->Handle();
}

void Selectable::UpdateTint() {
    Graphic* g = TargetGraphic();
    if (!g) return;
    // Disabled outranks pressed, and pressed outranks hovered.
    if (!IsInteractable()) g->SetTint(disabledColor);
    else if (pressed_) g->SetTint(pressedColor);
    else if (hovered_) g->SetTint(highlightedColor);
    else g->SetTint(normalColor);
}

}  // namespace tp
