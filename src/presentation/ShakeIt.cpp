/*
 * Repeats a tween sequence that fills an image, shakes its node, holds and then empties it.
 */
#include "presentation/ShakeIt.h"

#include "platform/tween/Tweening.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace tp {

void ShakeIt::Start() { InvokeRepeating("FillCycle", FIRST_DELAY, PERIOD, [this] { FillCycle(); }); }

void ShakeIt::FillCycle() {
    if (img == nullptr) return;
    Node& node = img->GetNode();
    // The parts run one after another: 0.5 + 1 + 3 + 0.5 = 5 s, so a cycle is over before the next
    // one begins 10 s after its start.
    MakeSequence(node)
        .Append(FillTo(*img, 1.0f, FILL_TIME).SetEase(Ease::OutBack))
        .Append(ShakeRotation(node, SHAKE_TIME, 10.0f, 10, 90.0f, true))
        .AppendInterval(HOLD_TIME)
        .Append(FillTo(*img, 0.0f, FILL_TIME).SetEase(Ease::InBack));
}

}  // namespace tp
