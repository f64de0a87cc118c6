#pragma once

#include <optional>
#include <string>

namespace tp::server {

// Checks that an order id the client reports comes with a valid receipt of the configured app store for the
// product it names. Returns the order's canonical id (the key it is credited under) when valid.
class StoreReceiptVerifier {
public:
    virtual ~StoreReceiptVerifier() = default;
    virtual std::optional<std::string> Verify(const std::string& orderId, const std::string& productId) const = 0;
};

}  // namespace tp::server
