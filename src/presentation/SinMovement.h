#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vec3.h"

namespace tp {

// A bobbing object: each frame it moves up by sin(t) × dt (t the time since start-up, dt the frame). The sum of
// the steps drifts a little from the exact curve, as any frame-by-frame sum does.
class SinMovement : public CloneableComponent<SinMovement> {
public:
    Vec3 _newPosition;

    std::string_view TypeName() const override { return "SinMovement"; }

protected:
    void Update() override;
};

}  // namespace tp
