/*
 * Starts an endless back-and-forth scale tween on the image's node, if an image is set.
 */
#include "presentation/ZoomInOut.h"

#include "platform/tween/Tweening.h"
#include "platform/ui/Image.h"

namespace tp {

void ZoomInOut::Start() {
    if (img != nullptr) ScaleTo(img->GetNode(), 0.0f, ZOOM_TIME).SetLoops(-1, LoopType::Yoyo);
}

}  // namespace tp
