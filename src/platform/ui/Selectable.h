#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/ui/PointerHandler.h"

namespace tp {

class Graphic;

// Base of the widgets a player operates (button, toggle, slider, input field): an interactable flag, and a colour
// tint of its target graphic for the normal, hovered, pressed and disabled states. It is usable only while
// interactable and while no canvas group above it forbids interaction.
class Selectable : public Component, public PointerHandler {
public:
    Color normalColor = Color::White();
    Color highlightedColor = Color::FromBytes(245, 245, 245);
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool IsInteractable() const;

    // The graphic tinted by the state; by default the Graphic on this node.
    void SetTargetGraphic(NodeHandle node) { targetGraphic_ = node; }
    Graphic* TargetGraphic() const;

    bool IsHovered() const { return hovered_; }
    bool IsPressed() const { return pressed_; }

    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerExit(const PointerEvent&) override;
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnCloned(const CloneMap& map) override;

protected:
    Selectable() = default;
    Selectable(const Selectable& o);
    void LateUpdate() override { UpdateTint(); }
    void OnDisable() override;
    void UpdateTint();

private:
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    NodeHandle targetGraphic_;
};

}  // namespace tp
