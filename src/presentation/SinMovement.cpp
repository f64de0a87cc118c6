/*
 * Adds a small sine step to the node's current world height each frame; x and z are written back
 * as read.
 */
#include "presentation/SinMovement.h"

#include <cmath>

#include "platform/engine/Clock.h"
#include "platform/engine/Node.h"

namespace tp {

void SinMovement::Update() {
    const Clock& clock = GetClock();
    const Vec3 p = GetNode().WorldPosition();
    _newPosition = Vec3(p.x, p.y + static_cast<float>(std::sin(clock.Time()) * clock.DeltaTime()), p.z);
    GetNode().SetWorldPosition(_newPosition);
}

}  // namespace tp
