#pragma once

#include <string>

#include "server/api/StoreReceiptVerifier.h"

namespace tp::server {

// The local stand-in for an app store. Its order ids carry their own receipt:
//   "SIM." + nonce + "." + hex HMAC-SHA256(key, nonce + ":" + productId)
// so only a holder of the key (the payment provider stand-in on the server) can make one, and a receipt for one
// product does not buy another. The order id reported may also be a receipt record
//   {"Store": ..., "TransactionID": "SIM." + nonce, "Payload": the signed id above}
// as the provider's payments answer it.
class SimulatedStore : public StoreReceiptVerifier {
public:
    explicit SimulatedStore(std::string key) : key_(std::move(key)) {}

    std::string MakeOrderId(const std::string& nonce, const std::string& productId) const;
    std::optional<std::string> Verify(const std::string& orderId, const std::string& productId) const override;

private:
    std::optional<std::string> VerifySigned(const std::string& orderId, const std::string& productId) const;
    std::string Signature(const std::string& nonce, const std::string& productId) const;
    std::string key_;
};

}  // namespace tp::server
