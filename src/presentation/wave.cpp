/*
 * Sets the texture offset from absolute time, so the frame rate does not change the speed.
 */
#include "presentation/wave.h"

#include "platform/engine/Clock.h"
#include "platform/ui/TextureMaterial.h"

namespace tp {

void wave::Update() {
    if (mat != nullptr) mat->mainTextureOffset = Vec2{SPEED * static_cast<float>(GetClock().Time()), 0.0f};
}

}  // namespace tp
