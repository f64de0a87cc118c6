#include "server/app/DatabaseBalanceStore.h"

#include "server/api/Clock.h"
#include "server/db/AccountStore.h"

namespace tp::server {

std::optional<Balance> DatabaseBalanceStore::Get(const std::string& playerId) const {
    auto balance = accounts_.BalanceOf(playerId);
    if (!balance) return std::nullopt;
    return Balance{balance->chips, balance->credits};
}

bool DatabaseBalanceStore::Settle(const GameSettlement& settlement) {
    std::vector<BalanceDelta> deltas;
    deltas.reserve(settlement.changes.size());
    for (const auto& change : settlement.changes) deltas.push_back({change.playerId, change.chips, change.credits});
    return accounts_.SettleGame(settlement.potId, deltas, settlement.closesPot, clock_.NowSeconds());
}

std::vector<PotEntry> DatabaseBalanceStore::OpenPots() const {
    std::vector<PotEntry> entries;
    for (const auto& entry : accounts_.OpenPots())
        entries.push_back({entry.potId, entry.playerId, entry.chips, entry.credits});
    return entries;
}

void DatabaseBalanceStore::RefundOpenPots() { accounts_.RefundOpenPots(clock_.NowSeconds()); }

}  // namespace tp::server
