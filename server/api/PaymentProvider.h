#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/api/HttpExchange.h"
#include "server/api/ServerConfig.h"

namespace tp::server {

class SimulatedStore;

// The desktop stand-in for a phone's payment provider, served beside the game API under its own path and signing
// with its own key. It lists the store's products with their prices and takes a payment for one product; the
// answer is an order id and the receipt that the game API verifies before it credits. Plain JSON, no game cipher:
// it is not the game's API. Nothing is kept here; the game API credits each order once.
//   GET  /pay/products                  {"products": [{"productId", "price", "chips", "credits"}]}
//   POST /pay/orders  (form product_id) {"orderId", "receipt", "productId", "price"}
class PaymentProvider {
public:
    static constexpr std::string_view PREFIX = "/pay/";

    PaymentProvider(const ServerConfig& config, const SimulatedStore& signer) : config_(config), signer_(signer) {}

    static bool Owns(std::string_view target) { return target.substr(0, PREFIX.size()) == PREFIX; }
    HttpAnswer Handle(const HttpRequest& request) const;

private:
    const StoreOffer* Find(const std::string& productId) const;
    static HttpAnswer Json(int status, const std::string& body);

    const ServerConfig& config_;
    const SimulatedStore& signer_;
};

}  // namespace tp::server
