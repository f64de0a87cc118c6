/*
 * Starts two endless, independent tweens on its own node, one for the angle and one for the scale.
 */
#include "presentation/Rotate.h"

#include "platform/tween/Tweening.h"

namespace tp {

void Rotate::Start() {
    RotateBy(GetNode(), Vec3(0.0f, 0.0f, rotateAngle), rotateTime).SetLoops(-1, LoopType::Incremental);
    ScaleTo(GetNode(), scale, scaleTime).SetLoops(-1, LoopType::Yoyo);
}

}  // namespace tp
