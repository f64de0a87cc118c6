#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/Component.h"

namespace tp {

class RichText;

// The caption while a variation is being chosen: "Selecting a Variation" with 0 to 3 dots, one step every
// STEP_TIME while active (the first at once). The step counter keeps its value while inactive.
class SelectVariationText : public Component {
public:
    static constexpr double STEP_TIME = 0.2;
    static constexpr std::string_view CAPTION = "Selecting a Variation";

    RichText* varText = nullptr;
    std::int32_t varNum = 0;

    // One step of the caption.
    void Step();

    std::string_view TypeName() const override { return "SelectVariationText"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tp
