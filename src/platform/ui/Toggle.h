#pragma once

#include "platform/engine/NodeHandle.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace tp {

class ToggleGroup;

// An on/off switch. Its graphic node (a checkmark) is shown exactly while it is on. In a group, switching one on
// switches the others off.
class Toggle : public CloneableComponent<Toggle, Selectable> {
public:
    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void SetGraphic(NodeHandle checkmark);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const;

    void OnPointerClick(const PointerEvent&) override;
    void OnCloned(const CloneMap& map) override;

    std::string_view TypeName() const override { return "Toggle"; }

protected:
    void OnDestroy() override;

private:
    void Apply(bool on, bool notify);

    bool isOn_ = false;
    NodeHandle graphic_;
    NodeHandle group_;
};

}  // namespace tp
