#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <array>
#include <string>

namespace tp {

class InAppValues;
class Text;

// One package slot of the store: the product to buy, its chips, discount, price and offer badge.
class InAppBuyer : public Component {
public:
    InAppValues* inApp = nullptr;
    std::string packageName;
    Text* priceText = nullptr;
    Text* chipsText = nullptr;
    Text* discountText = nullptr;
    std::array<NodeHandle, 3> offerGO;

    // Buys the slot's product, when the listing named one.
    void InAppBuy();
    // Badge n (0, 1, 2) shown, the others left as they are; any other value hides all three.
    void DisplayOffers(const std::string& offerType);

    std::string_view TypeName() const override { return "InAppBuyer"; }
};

}  // namespace tp
