/*
 * Serves two paths from the configured offers: a list of products and an order for one of them. An
 * order passes checks on method, body size and product before a random nonce is drawn, and that
 * nonce goes into both the order id and the signed receipt. Handle changes no members, so requests
 * do not affect one another.
 */
#include "server/api/PaymentProvider.h"

#include <nlohmann/json.hpp>

#include "server/api/SimulatedStore.h"
#include "server/db/SecureRandom.h"

namespace tp::server {

using nlohmann::json;

namespace {

constexpr std::size_t MAX_BODY = 512;

// The value of one field of a small form body; "" when absent. Product ids hold no escapes worth decoding.
std::string FormField(const std::string& body, const std::string& name) {
    // For "a=1&product_id=p1" the first field ends at 3 and does not match; the search resumes at
    // 4, finds "product_id=" and returns "p1". Comparing the equals sign too keeps a longer field
    // name from matching.
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        if (body.compare(start, name.size() + 1, name + "=") == 0)
            return body.substr(start + name.size() + 1, end - start - name.size() - 1);
        // After the last field this lies past the end of the body, which stops the loop before
        // compare could throw.
        start = end + 1;
    }
    return {};
}


}  // namespace

HttpAnswer PaymentProvider::Json(int status, const std::string& body) {
    HttpAnswer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = body;
    return answer;
}

// The pointer leads into the configuration and lasts as long as its lists do. Packages are
// searched first, so they win if a product id appears in both.
const StoreOffer* PaymentProvider::Find(const std::string& productId) const {
    for (const auto* list : {&config_.packages, &config_.deals})
        for (const auto& offer : *list)
            if (offer.productId == productId) return &offer;
    return nullptr;
}

HttpAnswer PaymentProvider::Handle(const HttpRequest& request) const {
    // Without a question mark find gives npos, and substr then keeps the whole target.
    std::string path = request.target.substr(0, request.target.find('?'));
    auto refuse = [](int status, const std::string& why) { return Json(status, json{{"error", why}}.dump()); };
    if (path == std::string(PREFIX) + "products") {
        if (request.method != "GET") return refuse(405, "use GET");
        json products = json::array();
        for (const auto* list : {&config_.packages, &config_.deals})
            for (const auto& offer : *list)
                products.push_back({{"productId", offer.productId},
                                    {"price", offer.price},
                                    {"chips", std::to_string(offer.chips)},
                                    {"credits", std::to_string(offer.credits)}});
        return Json(200, json{{"products", products}}.dump());
    }
    if (path == std::string(PREFIX) + "orders") {
        if (request.method != "POST") return refuse(405, "use POST");
        if (request.body.size() > MAX_BODY) return refuse(413, "request too large");
        std::string productId = FormField(request.body, "product_id");
        const StoreOffer* offer = Find(productId);
        if (offer == nullptr) return refuse(404, "no such product");
        std::string nonce = SecureRandom::Hex(16).value_or("");
        // A failed random draw ends up here as an empty nonce, so no order is issued without one.
        if (nonce.empty()) return refuse(500, "try again");
        return Json(200, json{{"orderId", "SIM." + nonce},
                              {"receipt", signer_.MakeOrderId(nonce, offer->productId)},
                              {"productId", offer->productId},
                              {"price", offer->price}}
                             .dump());
    }
    return refuse(404, "not found");
}

}  // namespace tp::server
