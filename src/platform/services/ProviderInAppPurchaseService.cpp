/*
 * Sells the game's products over HTTP and keeps the paid ones as a JSON list under one settings
 * key. A payment runs through StartPayment, Confirm and Pay: the product list is fetched if the
 * item is not in products_ yet, the player agrees to title and price in a dialog, and an order is
 * posted whose answer becomes a saved Purchase. Consume takes a purchase off that list again. Work
 * that needs the service after a wait is guarded by a weak_ptr to alive_, which expires with the
 * service.
 */
#include "platform/services/ProviderInAppPurchaseService.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/engine/MainThreadQueue.h"
#include "platform/net/HttpClient.h"
#include "platform/services/DialogService.h"
#include "platform/storage/SettingsStore.h"

namespace tp {

using nlohmann::json;

namespace {

// A missing key and a value that is not a string both give an empty text, so a JSON number such as
// 5 reads as absent.
std::string TextOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

InAppPurchaseService::Error Failure(int code, std::string description) {
    return {code, std::move(description), ""};
}

// "25000000" as "2,50,00,000": the amounts the player knows from the game.
std::string Grouped(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t left = n - i;
        // A comma goes before a digit when three digits are left, or three plus an even number.
        // For 1234567 that is at i = 2 (5 left) and i = 4 (3 left), giving 12,34,567. The i > 0
        // test prevents a leading comma: 12345 has 5 left at its very first digit.
        if (i > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

ProviderInAppPurchaseService::ProviderInAppPurchaseService(HttpClient& http, MainThreadQueue& queue,
                                                           DialogService& dialogs, SettingsStore& settings,
                                                           std::string providerUrl)
    : http_(http), queue_(queue), dialogs_(dialogs), settings_(settings), providerUrl_(std::move(providerUrl)) {}

std::vector<InAppPurchaseService::Purchase> ProviderInAppPurchaseService::Owned() const {
    std::vector<Purchase> owned;
    // With exceptions off, broken JSON parses to a discarded value, which is not an array, so
    // unreadable settings count as no purchases.
    json list = json::parse(settings_.GetString(OWNED_KEY, "[]"), nullptr, false);
    if (!list.is_array()) return owned;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        // The store name is not part of the saved entry; it is filled in again here.
        owned.push_back({TextOf(item, "itemId"), TextOf(item, "purchaseId"), TextOf(item, "orderId"),
                         TextOf(item, "price"), TextOf(item, "consumable"), TextOf(item, "receipt"), STORE_NAME});
    }
    return owned;
}

// Replaces the whole stored list, so callers take Owned(), change that copy and pass it back.
void ProviderInAppPurchaseService::SaveOwned(const std::vector<Purchase>& owned) {
    json list = json::array();
    for (const auto& p : owned)
        list.push_back({{"itemId", p.itemId},
                        {"purchaseId", p.purchaseId},
                        {"orderId", p.orderId},
                        {"price", p.price},
                        {"consumable", p.consumable},
                        {"receipt", p.receipt}});
    settings_.SetString(OWNED_KEY, list.dump());
}

void ProviderInAppPurchaseService::QueryOwnedItems(OwnedAnswer answer) {
    // The list is read now and travels with the lambda, which does not touch the service: the
    // answer shows the state at the time of the call.
    queue_.Post([answer = std::move(answer), owned = Owned()] {
        if (answer) answer(Error{}, owned);
    });
}

// On success done gets nullopt, while the public answers get a default Error{}. It runs behind the
// alive check below, so the lambdas passed in can use this without a check of their own.
void ProviderInAppPurchaseService::FetchProducts(ListAnswer done) {
    std::weak_ptr<int> alive = alive_;
    http_.Get(providerUrl_ + "products", [this, alive, done = std::move(done)](const HttpResponse& response) {
        if (alive.expired()) return;
        if (!response.Succeeded()) return done(Failure(SERVICE_UNAVAILABLE, response.error));
        json body = json::parse(response.body, nullptr, false);
        // is_object() must come first, because operator[] with a text key throws on an array or a
        // number. A missing "products" becomes null and fails is_array().
        if (!body.is_object() || !body["products"].is_array())
            return done(Failure(SERVICE_UNAVAILABLE, "the store's product list cannot be read"));
        // Cleared only after the answer proved readable, so a failed fetch keeps the earlier list.
        products_.clear();
        for (const auto& product : body["products"]) {
            if (!product.is_object()) continue;
            std::string title = Grouped(TextOf(product, "chips")) + " chips";
            // Chips "500000" with credits "3" give "5,00,000 chips and 3 force side shows";
            // without credits the title ends after "chips".
            if (std::string credits = TextOf(product, "credits"); !credits.empty() && credits != "0")
                title += " and " + credits + " force side shows";
            products_[TextOf(product, "productId")] = {TextOf(product, "price"), title};
        }
        done(std::nullopt);
    });
}

void ProviderInAppPurchaseService::QueryProductDetails(std::vector<std::string> itemIds, ProductsAnswer answer) {
    FetchProducts([this, itemIds = std::move(itemIds), answer = std::move(answer)](std::optional<Error> failure) {
        if (failure) return answer(failure, {});
        std::vector<Product> products;
        // An empty itemIds asks for every product. Ids the provider does not list are left out
        // without an error, and the result follows the map's id order, not the order of the
        // request.
        for (const auto& [id, listed] : products_)
            if (itemIds.empty() || std::find(itemIds.begin(), itemIds.end(), id) != itemIds.end())
                products.push_back({id, listed.price});
        answer(Error{}, std::move(products));
    });
}

void ProviderInAppPurchaseService::StartPayment(std::string itemId, std::string, PaymentAnswer answer) {
    if (products_.count(itemId) != 0) return Confirm(itemId, std::move(answer));
    // The price shown must be the provider's: ask for it first.
    FetchProducts([this, itemId, answer = std::move(answer)](std::optional<Error> failure) {
        if (failure) return answer(failure, std::nullopt);
        if (products_.count(itemId) == 0) return answer(Failure(ITEM_UNAVAILABLE, "no such product"), std::nullopt);
        Confirm(itemId, answer);
    });
}

void ProviderInAppPurchaseService::Confirm(const std::string& itemId, PaymentAnswer answer) {
    // StartPayment has already found the id in the map; for an unknown one operator[] would add an
    // empty entry.
    const Listed& listed = products_[itemId];
    std::weak_ptr<int> alive = alive_;
    // Either button may end the payment, so each lambda holds its own copy of the answer. Cancel
    // does not use the service and needs no alive check.
    dialogs_.ShowConfirm(
        "Confirm Purchase", listed.title + "\nfor " + listed.price, "Buy", "Cancel",
        [this, alive, itemId, answer] {
            if (!alive.expired()) Pay(itemId, answer);
        },
        [answer] { answer(Failure(USER_CANCELLED, "cancelled"), std::nullopt); });
}

void ProviderInAppPurchaseService::Pay(const std::string& itemId, PaymentAnswer answer) {
    std::weak_ptr<int> alive = alive_;
    http_.PostForm(
        providerUrl_ + "orders", {{"product_id", itemId}},
        [this, alive, itemId, answer = std::move(answer)](const HttpResponse& response) {
            if (alive.expired()) return;
            json body = json::parse(response.body, nullptr, false);
            // An answer without an orderId, or for another product than the one ordered, counts as
            // a failure and nothing is saved.
            if (!response.Succeeded() || !body.is_object() || TextOf(body, "orderId").empty() ||
                TextOf(body, "productId") != itemId)
                return answer(Failure(SERVICE_UNAVAILABLE, "the payment did not go through"), std::nullopt);
            // The order id doubles as the purchase id, which is what Consume searches for. The
            // price comes from the order's answer, not from products_.
            Purchase purchase{
                itemId, TextOf(body, "orderId"), TextOf(body, "orderId"), TextOf(body, "price"), "Y", "", STORE_NAME};
            purchase.receipt =
                json{{"Store", STORE_NAME}, {"TransactionID", purchase.orderId}, {"Payload", TextOf(body, "receipt")}}
                    .dump();
            // Kept before it is answered: paid is owned until consumed.
            std::vector<Purchase> owned = Owned();
            owned.push_back(purchase);
            SaveOwned(owned);
            answer(Error{}, purchase);
        });
}

// Removes the first entry with that id and saves the list before the answer is queued, so the
// purchase is already gone when the caller hears of it. An unknown id leaves the settings
// untouched.
void ProviderInAppPurchaseService::Consume(std::string purchaseId, ConsumeAnswer answer) {
    std::vector<Purchase> owned = Owned();
    auto it = std::find_if(owned.begin(), owned.end(), [&](const Purchase& p) { return p.purchaseId == purchaseId; });
    std::optional<Error> result = Error{};
    if (it == owned.end()) {
        result = Failure(ITEM_UNAVAILABLE, "not owned");
    } else {
        owned.erase(it);
        SaveOwned(owned);
    }
    queue_.Post([answer = std::move(answer), result] {
        if (answer) answer(result);
    });
}

}  // namespace tp
