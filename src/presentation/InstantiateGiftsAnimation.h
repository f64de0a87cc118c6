#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// Carried by a gift template: the animation shown where the gift lands. No behaviour of its own.
class InstantiateGiftsAnimation : public CloneableComponent<InstantiateGiftsAnimation> {
public:
    NodeHandle giftAnimation;

    std::string_view TypeName() const override { return "InstantiateGiftsAnimation"; }
};

}  // namespace tp
