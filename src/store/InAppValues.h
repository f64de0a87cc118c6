#pragma once

#include "core/DealsData.h"
#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace tp {

class BuyDeals;
class InAppBuyer;
class OpenClosePopup;
class Text;

// The store on the canvas that lives for the whole run: the package list and the deal popup, both listed by the
// server each time they open.
class InAppValues : public Component {
public:
    static constexpr const char* pack_ids[11] = {
        "com.orvantile.pack1", "com.orvantile.pack2", "com.orvantile.pack3",  "com.orvantile.pack4",
        "com.orvantile.pack5", "com.orvantile.pack6", "com.orvantile.pack7",  "com.orvantile.pack8",
        "com.orvantile.pack9", "com.orvantile.pack10", "com.orvantile.pack11"};
    static constexpr const char* deal1 = "com.orvantile.deal1";
    static constexpr const char* deal2 = "com.orvantile.deal2";
    static constexpr const char* deal3 = "com.orvantile.deal3";
    static constexpr const char* deal1_vip = "com.orvantile.deal1_vip";
    static constexpr const char* deal2_vip = "com.orvantile.deal2_vip";
    static constexpr const char* deal3_vip = "com.orvantile.deal3_vip";

    OpenClosePopup* inAppGO = nullptr;
    std::vector<InAppBuyer*> inAppObjects;
    Text* dealsChipsText = nullptr;
    Text* dealsForceText = nullptr;
    Text* dealsPriceText = nullptr;
    OpenClosePopup* dealsPanelGO = nullptr;
    BuyDeals* buyDeals = nullptr;
    OpenClosePopup* inappPopup = nullptr;
    Text* chipsPurchasedText = nullptr;
    OpenClosePopup* dealPopup = nullptr;
    Text* chipsDealPurchasedText = nullptr;
    Text* forcePurchasedText = nullptr;
    std::string deal1Price, deal2Price, deal3Price, deal1Price_VIP, deal2Price_VIP, deal3Price_VIP;
    OpenClosePopup* vipGO = nullptr;
    bool isDealBuying = false;

    void PackageListing();
    void DealsListing();
    void CloseInAppPopup();
    void CloseDealsPopup();
    // The stored price of a deal product id; nullptr when it names none.
    const std::string* DealPrice(const std::string& productId) const;

    std::string_view TypeName() const override { return "InAppValues"; }

protected:
    void Start() override;

private:
    void OnPackages(const DealsData& answer);
    void OnDeal(const DealsData& answer);
};

}  // namespace tp
