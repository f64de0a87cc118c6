#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// Shows its screen once the keyed texts are ready: until then the waiting screen stays up.
class StartupManager : public Component {
public:
    NodeHandle localisedScreen;  // scene data: shown while the texts load
    NodeHandle mainMenuScreen;   // scene data: shown once they are ready

    std::string_view TypeName() const override { return "StartupManager"; }

protected:
    void Start() override;
};

}  // namespace tp
