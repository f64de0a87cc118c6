#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// Relays raw pointer events of its node to listeners while the component is enabled (whatever a button on the
// same node says about being interactable).
class EventTrigger : public CloneableComponent<EventTrigger>, public PointerHandler {
public:
    UiEvent<const PointerEvent&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit;

    void OnPointerDown(const PointerEvent& e) override { Relay(onPointerDown, e); }
    void OnPointerUp(const PointerEvent& e) override { Relay(onPointerUp, e); }
    void OnPointerClick(const PointerEvent& e) override { Relay(onPointerClick, e); }
    void OnPointerEnter(const PointerEvent& e) override { Relay(onPointerEnter, e); }
    void OnPointerExit(const PointerEvent& e) override { Relay(onPointerExit, e); }

    std::string_view TypeName() const override { return "EventTrigger"; }

private:
    void Relay(const UiEvent<const PointerEvent&>& event, const PointerEvent& e) {
        if (IsActiveAndEnabled()) event.Invoke(e);
    }
};

}  // namespace tp
