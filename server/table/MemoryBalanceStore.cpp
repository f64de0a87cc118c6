#include "server/table/MemoryBalanceStore.h"

namespace tp::server {

std::optional<Balance> MemoryBalanceStore::Get(const std::string& playerId) const {
    auto it = accounts.find(playerId);
    if (it == accounts.end()) return std::nullopt;
    return it->second;
}

bool MemoryBalanceStore::Settle(const GameSettlement& settlement) {
    ++settleCalls;
    std::map<std::string, Balance> after;
    for (const auto& change : settlement.changes) {
        auto it = after.find(change.playerId);
        if (it == after.end()) {
            auto account = accounts.find(change.playerId);
            if (account == accounts.end()) return false;
            it = after.emplace(change.playerId, account->second).first;
        }
        it->second.chips += change.chips;
        it->second.credits += change.credits;
        if (it->second.chips < 0 || it->second.credits < 0) return false;
    }
    for (const auto& [id, balance] : after)
        accounts[id] = balance;
    if (settlement.closesPot) {
        open.erase(settlement.potId);
    } else {
        auto& entries = open[settlement.potId];
        for (const auto& change : settlement.changes) {
            entries.push_back(PotEntry{settlement.potId, change.playerId, -change.chips, -change.credits});
        }
    }
    return true;
}

std::vector<PotEntry> MemoryBalanceStore::OpenPots() const {
    std::vector<PotEntry> all;
    for (const auto& [id, entries] : open)
        all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

void MemoryBalanceStore::RefundOpenPots() {
    for (const auto& entry : OpenPots()) {
        auto& account = accounts[entry.playerId];
        account.chips += entry.chips;
        account.credits += entry.credits;
    }
    open.clear();
}

int64_t MemoryBalanceStore::TotalChips() const {
    int64_t total = 0;
    for (const auto& [id, balance] : accounts)
        total += balance.chips;
    for (const auto& entry : OpenPots())
        total += entry.chips;
    return total;
}

}  // namespace tp::server
