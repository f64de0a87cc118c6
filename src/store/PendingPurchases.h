#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tp {

class SettingsStore;

// The purchases paid but not yet confirmed by the server, kept in the settings store from the moment the store
// answers the payment until the server's "success", so that no purchase is lost by a failed report or a crash.
// Each is reported again until the server confirms it; the server credits an order once, so a repeat is safe.
class PendingPurchases {
public:
    static constexpr const char* KEY = "PendingPurchases";

    struct Record {
        std::string orderId;     // the order id as the report sends it (the store's receipt record when it has one)
        std::string purchaseId;  // what the store consumes once the server confirmed
        std::string itemId;
        std::string price;  // display price text the report carries
        bool isDeal = false;
    };

    explicit PendingPurchases(SettingsStore* settings) : settings_(settings) {}

    std::vector<Record> All() const;
    std::optional<Record> Find(const std::string& purchaseId) const;
    // Adds the record unless one with its purchase id is kept already; false when it could not be written.
    bool Add(const Record& record);
    void Remove(const std::string& purchaseId);

private:
    bool Save(const std::vector<Record>& records);
    SettingsStore* settings_;
};

}  // namespace tp
