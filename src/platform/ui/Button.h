#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// Fires onClick when a press and release land on it while it is usable.
class Button : public CloneableComponent<Button, Selectable> {
public:
    UiEvent<> onClick;

    void OnPointerClick(const PointerEvent&) override;

    std::string_view TypeName() const override { return "Button"; }
};

}  // namespace tp
