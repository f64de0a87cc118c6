/*
 * Starts an endless back-and-forth colour tween on the image, or nothing without an image.
 */
#include "presentation/ColorPulse.h"

#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace tp {

void ColorPulse::Start() {
    if (shadowImage == nullptr) return;
    ColorTo(*shadowImage, newColor, duration_).SetLoops(-1, LoopType::Yoyo);
}

}  // namespace tp
