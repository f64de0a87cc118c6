#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vec3.h"

namespace tp {

// A spinning, breathing icon: turns by rotateAngle about z every rotateTime for ever, and scales to `scale` and
// back every scaleTime.
class Rotate : public CloneableComponent<Rotate> {
public:
    float rotateAngle = 360.0f;
    float rotateTime = 1.0f;
    Vec3 scale = Vec3::One();
    float scaleTime = 1.0f;

    std::string_view TypeName() const override { return "Rotate"; }

protected:
    void Start() override;
};

}  // namespace tp
