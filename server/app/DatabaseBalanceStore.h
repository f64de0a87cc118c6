#pragma once

#include "server/table/BalanceStore.h"

namespace tp::server {

class AccountStore;
class Clock;

// The tables' balances on the account database: each settlement is one transaction there, and stakes of games
// still running survive a restart as open pot entries.
class DatabaseBalanceStore : public BalanceStore {
public:
    DatabaseBalanceStore(AccountStore& accounts, const Clock& clock) : accounts_(accounts), clock_(clock) {}

    std::optional<Balance> Get(const std::string& playerId) const override;
    bool Settle(const GameSettlement& settlement) override;
    std::vector<PotEntry> OpenPots() const override;
    void RefundOpenPots() override;

private:
    AccountStore& accounts_;
    const Clock& clock_;
};

}  // namespace tp::server
