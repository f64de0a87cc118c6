/*
 * Passes the listed deal's product to the store when both exist.
 */
#include "store/BuyDeals.h"

#include "store/InAppValues.h"

namespace tp {

void BuyDeals::DealBuy() {
    if (inApp != nullptr && !packageID.empty()) inApp->BuyDeals(packageID);
}

}  // namespace tp
