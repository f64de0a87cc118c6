#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// Hears the back key (Escape) while enabled and active, and stops listening with its node: a scene's back
// handling ends with the scene.
class BackKeyListener : public CloneableComponent<BackKeyListener> {
public:
    UiEvent<> onBack;

    std::string_view TypeName() const override { return "BackKeyListener"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int subscription_ = 0;
};

}  // namespace tp
