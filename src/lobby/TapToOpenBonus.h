#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Vec3.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tp {

class Text;

// The bonus chest's collect animation: ten chips fly one after another along a Catmull-Rom path into the chip
// stack, which shakes at each arrival; the eleventh tick hides the popup's content, and once the last chip has
// landed onChipsFlown runs (the scene closes the popup with it).
class TapToOpenBonus : public Component {
public:
    static constexpr int CHIPS = 10;
    static constexpr double TICK = 0.1;
    static constexpr double FLIGHT = 1.0;

    NodeHandle bonusGO;
    NodeHandle chipsTemplateGO;
    NodeHandle chipsPos;
    NodeHandle mainchipsPos;
    Text* chipsText = nullptr;
    Text* forceText = nullptr;
    std::vector<NodeHandle> waypoints;
    std::vector<Vec3> waypointsVector;
    std::int32_t chipCounter = 0;
    std::function<void()> onChipsFlown;  // scene data

    void CollectButtonOnCLick();
    void InstChips();

    std::string_view TypeName() const override { return "TapToOpenBonus"; }

protected:
    void Start() override;
};

}  // namespace tp
