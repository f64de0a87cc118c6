#pragma once

#include "core/LoadingOverlay.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// The loading overlay every scene shows while it waits for the server; a companion of the session object,
// reached as GameManager.loadingCanvas. The overlay is shown exactly when isActive is true and tip is false.
class LoadingCanvas : public Component, public LoadingOverlay {
public:
    NodeHandle loadingGOWithoutTip;  // scene data: the overlay

    void LoadingState(bool isActive, bool tip) override;
    bool IsShown() const;

    std::string_view TypeName() const override { return "LoadingCanvas"; }

protected:
    void Start() override;
};

}  // namespace tp
