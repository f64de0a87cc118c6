#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tp {

// The app store's in-app purchase service. Every answer runs later on the main thread, never inside the call.
// An answer's error record is missing when the service could not answer at all; its code is 0 when all went well.
class InAppPurchaseService {
public:
    struct Error {
        int code = 0;  // 0: no error; USER_CANCELLED when the player said no
        std::string description;
        std::string extra;
    };
    // One paid purchase as the store keeps it until it is consumed.
    struct Purchase {
        std::string itemId;
        std::string purchaseId;
        std::string orderId;
        std::string price;       // display price text
        std::string consumable;  // "Y" for a consumable
        std::string receipt;     // the store's signed proof of the payment
        std::string store;       // the store's name
    };
    struct Product {
        std::string itemId;
        std::string price;  // display price text
    };

    static constexpr int USER_CANCELLED = 1;
    static constexpr int SERVICE_UNAVAILABLE = 2;
    static constexpr int ITEM_UNAVAILABLE = 4;

    using OwnedAnswer = std::function<void(std::optional<Error>, std::vector<Purchase>)>;
    using ProductsAnswer = std::function<void(std::optional<Error>, std::vector<Product>)>;
    using PaymentAnswer = std::function<void(std::optional<Error>, std::optional<Purchase>)>;
    using ConsumeAnswer = std::function<void(std::optional<Error>)>;

    virtual ~InAppPurchaseService() = default;
    // Purchases paid and not yet consumed.
    virtual void QueryOwnedItems(OwnedAnswer answer) = 0;
    // The products of the given ids; all products for an empty list.
    virtual void QueryProductDetails(std::vector<std::string> itemIds, ProductsAnswer answer) = 0;
    virtual void StartPayment(std::string itemId, std::string passThrough, PaymentAnswer answer) = 0;
    virtual void Consume(std::string purchaseId, ConsumeAnswer answer) = 0;
};

}  // namespace tp
