/*
 * Passes a slot's product to the store and sets its offer badges.
 */
#include "store/InAppBuyer.h"

#include "platform/engine/Node.h"
#include "store/InAppValues.h"

#include <charconv>

namespace tp {

void InAppBuyer::InAppBuy() {
    if (inApp != nullptr && !packageName.empty()) inApp->BuyInApp(packageName);
}

void InAppBuyer::DisplayOffers(const std::string& offerType) {
    int n = -1;
    auto [end, ec] = std::from_chars(offerType.data(), offerType.data() + offerType.size(), n);
    // The whole text must be a number: "1" lights badge 1, while "", "1x" and "3" reach the loop
    // below and hide them all.
    if (ec != std::errc() || end != offerType.data() + offerType.size()) n = -1;
    if (n >= 0 && n < static_cast<int>(offerGO.size())) {
        if (Node* badge = offerGO[static_cast<std::size_t>(n)].Get()) badge->SetActive(true);
        return;
    }
    for (const NodeHandle& handle : offerGO) {
        if (Node* badge = handle.Get()) badge->SetActive(false);
    }
}

}  // namespace tp
