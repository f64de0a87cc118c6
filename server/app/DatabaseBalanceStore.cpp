#include "server/app/DatabaseBalanceStore.h"

#include "server/api/Clock.h"
#include "server/db/AccountStore.h"

namespace tp::server {

std::optional<Balance> DatabaseBalanceStore::Get(const std::string& playerId) const {
    auto balance = accounts_.BalanceOf(playerId);
    if (!balance) return std::nullopt;
    return Balance{balance->chips, balance->credits};
}

void DatabaseBalanceStore::Stake(const PotEntry& stake, Done done) {
    const bool ok = stake.chips >= 0 && stake.credits >= 0 &&
                    accounts_.SettleGame(stake.potId, {{stake.playerId, -stake.chips, -stake.credits}}, false,
                                         clock_.NowSeconds());
    done(ok);
}

void DatabaseBalanceStore::Settle(const GameSettlement& settlement, Done done) {
    std::vector<BalanceDelta> deltas;
    deltas.reserve(settlement.changes.size());
    for (const auto& change : settlement.changes) deltas.push_back({change.playerId, change.chips, change.credits});
    done(accounts_.SettleGame(settlement.potId, deltas, true, clock_.NowSeconds()));
}

void DatabaseBalanceStore::RefundPot(const std::string& potId, Done done) {
    // The pot's own entries, credited back in the transaction that closes them: each goes back once.
    std::vector<BalanceDelta> back;
    for (const auto& entry : accounts_.OpenPots()) {
        if (entry.potId == potId) back.push_back({entry.playerId, entry.chips, entry.credits});
    }
    done(accounts_.SettleGame(potId, back, true, clock_.NowSeconds()));
}

std::vector<PotEntry> DatabaseBalanceStore::OpenPots() const {
    std::vector<PotEntry> entries;
    for (const auto& entry : accounts_.OpenPots())
        entries.push_back({entry.potId, entry.playerId, entry.chips, entry.credits});
    return entries;
}

void DatabaseBalanceStore::RefundOpenPots() { accounts_.RefundOpenPots(clock_.NowSeconds()); }

}  // namespace tp::server
