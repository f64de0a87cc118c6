#pragma once

#include "presentation/ColorPulse.h"

namespace tp {

// The force-side-show glow: the same pulse at twice the pace.
class LerpForceColor : public ColorPulse {
public:
    static constexpr double DURATION = 0.5;
    LerpForceColor() : ColorPulse(DURATION) {}
    std::string_view TypeName() const override { return "LerpForceColor"; }
};

}  // namespace tp
