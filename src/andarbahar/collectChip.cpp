/*
 * Labels a chip token with its amount, tweens it to a destination and destroys its node on
 * arrival. Both entry points end in the same flight.
 */
#include "andarbahar/collectChip.h"

#include "core/CommanUtility.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Text.h"

namespace tp {

void collectChip::Awake() {
    chips = GetNode().GetComponentInChildren<Text>(true);
}

void collectChip::InitChipsAndAnimation(Vec3 destination, std::int64_t amount, float time, bool isTip) {
    (void)isTip;  // a tip and a collected bet fly alike
    InitCollectChipsAndAnimation(destination, amount, time);
}

void collectChip::InitCollectChipsAndAnimation(Vec3 destination, std::int64_t amount, float time) {
    _amount = amount;
    if (chips != nullptr) chips->SetText(CommanUtility::FormatNumber(static_cast<double>(amount)));
    Node* token = &GetNode();
    // The callback holds a handle, not the raw pointer, because the node may already be gone when
    // the tween completes.
    MoveTo(*token, destination, time).SetEase(Ease::OutSine).OnComplete([handle = token->Handle()] {
        if (Node* node = handle.Get()) node->Destroy();
    });
}

}  // namespace tp
