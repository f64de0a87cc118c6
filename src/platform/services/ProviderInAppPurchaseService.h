#pragma once

#include "platform/services/InAppPurchaseService.h"

#include <map>
#include <memory>
#include <string>

namespace tp {

class DialogService;
class HttpClient;
class MainThreadQueue;
class SettingsStore;

// The desktop stand-in for the phone's app store: pays through the payment provider stand-in that the game server
// hosts (HTTPS), after the player confirms the product and its price in the window. Like a real store it keeps
// every paid purchase, with its receipt, until it is consumed, in the settings store, so a purchase survives a
// crash between the payment and its credit.
class ProviderInAppPurchaseService : public InAppPurchaseService {
public:
    static constexpr const char* STORE_NAME = "SimulatedStore";
    static constexpr const char* OWNED_KEY = "iap.owned";

    // providerUrl: the provider's base address, ending in "/".
    ProviderInAppPurchaseService(HttpClient& http, MainThreadQueue& queue, DialogService& dialogs,
                                 SettingsStore& settings, std::string providerUrl);

    void QueryOwnedItems(OwnedAnswer answer) override;
    void QueryProductDetails(std::vector<std::string> itemIds, ProductsAnswer answer) override;
    void StartPayment(std::string itemId, std::string passThrough, PaymentAnswer answer) override;
    void Consume(std::string purchaseId, ConsumeAnswer answer) override;

private:
    struct Listed {
        std::string price;
        std::string title;
    };
    using ListAnswer = std::function<void(std::optional<Error>)>;
    void FetchProducts(ListAnswer done);
    void Confirm(const std::string& itemId, PaymentAnswer answer);
    void Pay(const std::string& itemId, PaymentAnswer answer);
    std::vector<Purchase> Owned() const;
    void SaveOwned(const std::vector<Purchase>& owned);

    HttpClient& http_;
    MainThreadQueue& queue_;
    DialogService& dialogs_;
    SettingsStore& settings_;
    std::string providerUrl_;
    std::map<std::string, Listed> products_;
    // Answers that arrive after the service is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
