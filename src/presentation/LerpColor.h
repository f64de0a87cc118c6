#pragma once

#include "presentation/ColorPulse.h"

namespace tp {

// A badge or glow pulsing to its colour and back, once a second each way.
class LerpColor : public ColorPulse {
public:
    static constexpr double DURATION = 1.0;
    LerpColor() : ColorPulse(DURATION) {}
    std::string_view TypeName() const override { return "LerpColor"; }
};

}  // namespace tp
