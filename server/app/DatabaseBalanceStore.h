#pragma once

#include "server/table/BalanceStore.h"

namespace tp::server {

class AccountStore;
class Clock;

// The tables' balances on the account database: each stake, pay-out and refund is one transaction there, and the
// escrow of games still running survives a restart as open pot entries.
class DatabaseBalanceStore : public BalanceStore {
public:
    DatabaseBalanceStore(AccountStore& accounts, const Clock& clock) : accounts_(accounts), clock_(clock) {}

    std::optional<Balance> Get(const std::string& playerId) const override;
    void Stake(const PotEntry& stake, Done done) override;
    void Settle(const GameSettlement& settlement, Done done) override;
    void RefundPot(const std::string& potId, Done done) override;
    std::vector<PotEntry> OpenPots() const override;
    void RefundOpenPots() override;

private:
    AccountStore& accounts_;
    const Clock& clock_;
};

}  // namespace tp::server
