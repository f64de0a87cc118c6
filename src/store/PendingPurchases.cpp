/*
 * Keeps the pending purchases as one JSON array under a single settings key and caches nothing:
 * every call parses the stored text again, and Add and Remove rewrite the whole array through
 * Save. Reading gives an empty list when the settings store is null or the text is no array.
 */
#include "store/PendingPurchases.h"

#include <nlohmann/json.hpp>

#include "platform/storage/SettingsStore.h"

namespace tp {

using nlohmann::json;

std::vector<PendingPurchases::Record> PendingPurchases::All() const {
    std::vector<Record> records;
    if (settings_ == nullptr) return records;
    // The last argument turns parse exceptions off; broken text gives a discarded value, which
    // then fails the array test.
    json list = json::parse(settings_->GetString(KEY, "[]"), nullptr, false);
    if (!list.is_array()) return records;
    auto text = [](const json& item, const char* key) {
        auto it = item.find(key);
        return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        Record record{text(item, "orderId"), text(item, "purchaseId"), text(item, "itemId"), text(item, "price"),
                      text(item, "kind") == "deal"};
        // An entry without a purchase id is skipped here, so the next rewrite drops it from the
        // store too.
        if (!record.purchaseId.empty()) records.push_back(std::move(record));
    }
    return records;
}

std::optional<PendingPurchases::Record> PendingPurchases::Find(const std::string& purchaseId) const {
    for (auto& record : All())
        if (record.purchaseId == purchaseId) return record;
    return std::nullopt;
}

bool PendingPurchases::Add(const Record& record) {
    // A repeated purchase id counts as success and leaves the first record unchanged.
    if (Find(record.purchaseId)) return true;
    auto records = All();
    records.push_back(record);
    return Save(records);
}

void PendingPurchases::Remove(const std::string& purchaseId) {
    auto records = All();
    std::erase_if(records, [&](const Record& r) { return r.purchaseId == purchaseId; });
    Save(records);
}

bool PendingPurchases::Save(const std::vector<Record>& records) {
    if (settings_ == nullptr) return false;
    json list = json::array();
    for (const auto& r : records)
        list.push_back({{"orderId", r.orderId},
                        {"purchaseId", r.purchaseId},
                        {"itemId", r.itemId},
                        {"price", r.price},
                        {"kind", r.isDeal ? "deal" : "package"}});
    return settings_->SetString(KEY, list.dump());
}

}  // namespace tp
