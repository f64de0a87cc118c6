#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class Toggle;

// Keeps at most one of its toggles on; with allowSwitchOff false, the one that is on cannot be switched off by the
// player.
class ToggleGroup : public CloneableComponent<ToggleGroup> {
public:
    bool allowSwitchOff = false;

    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Switches off every toggle but `on`.
    void NotifyToggleOn(Toggle& on);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff();
    std::vector<Toggle*> Toggles() const;

    std::string_view TypeName() const override { return "ToggleGroup"; }

private:
    std::vector<NodeHandle> toggles_;  // nodes carrying a member Toggle
};

}  // namespace tp
