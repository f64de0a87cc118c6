#pragma once

#include "andarbahar/CARD.h"
#include "platform/engine/Component.h"

namespace tp {

class Image;
class Node;

// One dealt card of the Andar Bahar view, copied from the view's card template.
class ABCardCell : public CloneableComponent<ABCardCell> {
public:
    Image* card_Img = nullptr;  // found on its own node when created
    CARD _card;

    // Shows the face and flies to the target over time seconds, growing to full size over half of it; both on
    // real time, whatever the game's time scale.
    void CardDistributeAnimate(const Node& targetrect, float time);
    void ShowDirectCardWithImage();

    std::string_view TypeName() const override { return "ABCardCell"; }

protected:
    void Awake() override;

private:
    Node* _rect = nullptr;
};

}  // namespace tp
