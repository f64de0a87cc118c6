#include "andarbahar/ABCardCell.h"

#include "platform/engine/Node.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Image.h"

namespace tp {

void ABCardCell::Awake() {
    _rect = &GetNode();
    // A copy carries the template's pointer; its own picture is the one to show.
    card_Img = GetNode().GetComponent<Image>();
}

void ABCardCell::CardDistributeAnimate(const Node& targetrect, float time) {
    if (card_Img != nullptr) card_Img->sprite = _card.card_Sprite;
    MoveTo(*_rect, targetrect.WorldPosition(), time).SetUnscaledTime();
    ScaleTo(*_rect, 1.0f, time / 2.0f).SetUnscaledTime();
}

void ABCardCell::ShowDirectCardWithImage() {
    if (card_Img != nullptr) card_Img->sprite = _card.card_Sprite;
    _rect->SetLocalScale({1, 1, 1});
}

}  // namespace tp
