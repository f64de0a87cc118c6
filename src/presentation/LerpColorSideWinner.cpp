/*
 * Starts an endless flash on the shadow image and keeps its first colour, so that a completion
 * callback can put it back.
 */
#include "presentation/LerpColorSideWinner.h"

#include "platform/engine/Node.h"
#include "platform/engine/NodeHandle.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace tp {

void LerpColorSideWinner::Start() {
    if (shadowImage == nullptr) return;
    oldColor = shadowImage->color;
    // The callback holds a handle instead of the image pointer, so a node that is gone by then is
    // skipped.
    NodeHandle imageNode = shadowImage->GetNode().Handle();
    const Color restore = oldColor;
    ColorTo(*shadowImage, newColor, DURATION).SetLoops(-1, LoopType::Restart).OnComplete([imageNode, restore] {
        if (Node* node = imageNode.Get())
            if (Image* image = node->GetComponent<Image>()) image->color = restore;
    });
}

}  // namespace tp
