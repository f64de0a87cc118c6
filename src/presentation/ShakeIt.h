#pragma once

#include "platform/engine/Component.h"

namespace tp {

class Image;

// A button picture that fills, shakes, waits and empties again: every PERIOD seconds, the first FIRST_DELAY
// after start.
class ShakeIt : public Component {
public:
    static constexpr double FIRST_DELAY = 5.0;
    static constexpr double PERIOD = 10.0;
    static constexpr double FILL_TIME = 0.5;
    static constexpr double SHAKE_TIME = 1.0;
    static constexpr double HOLD_TIME = 3.0;

    Image* img = nullptr;

    // One fill, shake and empty.
    void FillCycle();

    std::string_view TypeName() const override { return "ShakeIt"; }

protected:
    void Start() override;
};

}  // namespace tp
