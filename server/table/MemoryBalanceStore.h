#pragma once

#include "server/table/BalanceStore.h"

#include <map>

namespace tp::server {

// Balances kept in memory: tests, benchmarks and bot-only simulations.
class MemoryBalanceStore : public BalanceStore {
public:
    void SetBalance(const std::string& playerId, Balance balance) { accounts[playerId] = balance; }

    std::optional<Balance> Get(const std::string& playerId) const override;
    bool Settle(const GameSettlement& settlement) override;
    std::vector<PotEntry> OpenPots() const override;
    void RefundOpenPots() override;

    // Every account's chips plus the chips held in open pots: constant while only games move chips.
    int64_t TotalChips() const;
    size_t SettleCalls() const { return settleCalls; }

private:
    std::map<std::string, Balance> accounts;
    std::map<std::string, std::vector<PotEntry>> open;
    size_t settleCalls = 0;
};

}  // namespace tp::server
