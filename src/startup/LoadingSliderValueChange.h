#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// The percentage next to a progress bar: the integer part of value x 100 followed by "%".
class LoadingSliderValueChange : public Component {
public:
    NodeHandle slider;  // the bar (Slider)
    NodeHandle text;    // rich-text label

    // The bar calls it whenever its value changes.
    void OnValueChange();
    static std::string Percent(float value);

    std::string_view TypeName() const override { return "LoadingSliderValueChange"; }

protected:
    void Awake() override;
};

}  // namespace tp
