#pragma once

#include <string>

#include "server/api/StoreReceiptVerifier.h"

namespace tp::server {

// The local stand-in for an app store. Its order ids carry their own receipt:
//   "SIM." + nonce + "." + hex HMAC-SHA256(key, nonce + ":" + productId)
// so only a holder of the key (the simulated store the client is configured with) can make one, and a receipt
// for one product does not buy another.
class SimulatedStore : public StoreReceiptVerifier {
public:
    explicit SimulatedStore(std::string key) : key_(std::move(key)) {}

    std::string MakeOrderId(const std::string& nonce, const std::string& productId) const;
    std::optional<std::string> Verify(const std::string& orderId, const std::string& productId) const override;

private:
    std::string Signature(const std::string& nonce, const std::string& productId) const;
    std::string key_;
};

}  // namespace tp::server
