#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <string>
#include <vector>

namespace tp {

// The four-step signal icon of the last probe's speed class.
class NetworkSpeedChecker : public Component {
public:
    NodeHandle networkImage;            // Image
    std::vector<std::string> sprites;   // best, good, weak, poor

    // The index in sprites for a speed class.
    static std::size_t SpriteIndex(double internetSpeed);

    std::string_view TypeName() const override { return "NetworkSpeedChecker"; }

protected:
    void Update() override;
};

}  // namespace tp
