#pragma once

#include "platform/engine/Component.h"

#include <string>

namespace tp {

class InAppValues;

// The deal popup's buy button: the deal the server listed and the store product that buys it.
class BuyDeals : public Component {
public:
    std::string packageName;
    std::string packageID;
    InAppValues* inApp = nullptr;

    // Buys the listed deal's product, when the listing named one.
    void DealBuy();

    std::string_view TypeName() const override { return "BuyDeals"; }
};

}  // namespace tp
