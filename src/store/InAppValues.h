#pragma once

#include "core/DealsData.h"
#include "core/TableResponseData.h"
#include "platform/engine/Component.h"
#include "platform/services/InAppPurchaseService.h"
#include "store/PendingPurchases.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tp {

class BuyDeals;
class InAppBuyer;
class OpenClosePopup;
class Text;

// The store on the canvas that lives for the whole run: the package list and the deal popup, both listed by the
// server each time they open, the payments through the app store and their reports to the server. A paid purchase
// is kept as pending until the server confirms it and only then consumed with the store; pending purchases are
// reported again at start-up and whenever the store opens.
class InAppValues : public Component {
public:
    using Purchase = InAppPurchaseService::Purchase;
    using Error = InAppPurchaseService::Error;

    static constexpr const char* pack_ids[11] = {"com.orvantile.pack1",  "com.orvantile.pack2", "com.orvantile.pack3",
                                                 "com.orvantile.pack4",  "com.orvantile.pack5", "com.orvantile.pack6",
                                                 "com.orvantile.pack7",  "com.orvantile.pack8", "com.orvantile.pack9",
                                                 "com.orvantile.pack10", "com.orvantile.pack11"};
    static constexpr const char* deal1 = "com.orvantile.deal1";
    static constexpr const char* deal2 = "com.orvantile.deal2";
    static constexpr const char* deal3 = "com.orvantile.deal3";
    static constexpr const char* deal1_vip = "com.orvantile.deal1_vip";
    static constexpr const char* deal2_vip = "com.orvantile.deal2_vip";
    static constexpr const char* deal3_vip = "com.orvantile.deal3_vip";
    static constexpr const char* PASS_THROUGH = "pass_through_value";

    explicit InAppValues(InAppPurchaseService* purchases = nullptr) : purchases_(purchases) {}

    OpenClosePopup* inAppGO = nullptr;
    std::vector<InAppBuyer*> inAppObjects;
    Text* dealsChipsText = nullptr;
    Text* dealsForceText = nullptr;
    Text* dealsPriceText = nullptr;
    OpenClosePopup* dealsPanelGO = nullptr;
    ::tp::BuyDeals* buyDeals = nullptr;
    OpenClosePopup* inappPopup = nullptr;
    Text* chipsPurchasedText = nullptr;
    OpenClosePopup* dealPopup = nullptr;
    Text* chipsDealPurchasedText = nullptr;
    Text* forcePurchasedText = nullptr;
    std::string deal1Price, deal2Price, deal3Price, deal1Price_VIP, deal2Price_VIP, deal3Price_VIP;
    OpenClosePopup* vipGO = nullptr;
    // The kind of the latest payment started; each purchase's own kind comes from its item (IsDealProduct).
    bool isDealBuying = false;

    void PackageListing();
    void DealsListing();
    void CloseInAppPopup();
    void CloseDealsPopup();
    // The stored price of a deal product id; nullptr when it names none.
    const std::string* DealPrice(const std::string& productId) const;
    // The store's price text of a product; empty when the store has not named one.
    std::string PriceOf(const std::string& productId) const;
    static bool IsDealProduct(const std::string& productId);

    void BuyInApp(const std::string& productId);
    void BuyDeals(const std::string& productId);
    void BuyPackage(const std::string& itemId, const std::string& orderId, const std::string& price);
    void BuyDealPackage(const std::string& itemId, const std::string& orderId, const std::string& price);
    // Reports every pending purchase not already on its way.
    void ReportPending();

    // Answers of the purchase service.
    void OnPayment(std::optional<Error> error, std::optional<Purchase> purchase);
    void OnGetOwnedList(std::optional<Error> error, std::vector<Purchase> items);
    void OnGetProductsDetails(std::optional<Error> error, std::vector<InAppPurchaseService::Product> products);
    void OnConsume(std::optional<Error> error);

    std::string_view TypeName() const override { return "InAppValues"; }

protected:
    void Start() override;

private:
    void StartPayment(const std::string& productId);
    void Report(const PendingPurchases::Record& record);
    void OnReported(const PendingPurchases::Record& record, const TableResponseData& answer);
    void OnPackageCredited(const PendingPurchases::Record& record, const TableResponseDataResponse& entry);
    void OnDealCredited(const PendingPurchases::Record& record, const TableResponseDataResponse& entry);
    void ShowPrices();
    void OnPackages(const DealsData& answer);
    void OnDeal(const DealsData& answer);
    PendingPurchases Pending() const;

    InAppPurchaseService* purchases_;
    std::map<std::string, std::string> prices_;
    // Purchase ids whose report is on its way, so a purchase is never reported twice at once.
    std::set<std::string> reporting_;
};

}  // namespace tp
