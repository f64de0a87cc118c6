#pragma once

#include "server/table/BalanceStore.h"

#include <deque>
#include <map>

namespace tp::server {

// Balances kept in memory: tests, benchmarks and bot-only simulations. It commits in the call, or, when deferred,
// queues changes in order until CommitPending, as a group-commit writer does.
class MemoryBalanceStore : public BalanceStore {
public:
    void SetBalance(const std::string& playerId, Balance balance) { accounts[playerId] = balance; }
    void SetDeferred(bool on) { deferred = on; }
    // Runs the queued changes in order, each followed by its completion; how many ran.
    size_t CommitPending();
    size_t Pending() const { return queue.size(); }
    // A spend or a gain outside the tables (slots, store), committed at once; refused below zero.
    bool Adjust(const std::string& playerId, int64_t chips, int64_t credits);

    std::optional<Balance> Get(const std::string& playerId) const override;
    void Stake(const PotEntry& stake, Done done) override;
    void Settle(const GameSettlement& settlement, Done done) override;
    void RefundPot(const std::string& potId, Done done) override;
    std::vector<PotEntry> OpenPots() const override;
    void RefundOpenPots() override;

    // Every account's chips plus the chips held in escrow.
    int64_t TotalChips() const;
    // Chips in escrow (all pots).
    int64_t EscrowChips() const;
    size_t SettleCalls() const { return settleCalls; }

private:
    using Change = std::function<bool()>;
    void Run(Change change, Done done);
    bool Apply(const std::vector<BalanceChange>& changes);
    static int64_t PaidOut(const GameSettlement& settlement);
    int64_t EscrowOf(const std::string& potId) const;

    std::map<std::string, Balance> accounts;
    std::map<std::string, std::vector<PotEntry>> open;
    std::deque<std::pair<Change, Done>> queue;
    bool deferred = false;
    size_t settleCalls = 0;
};

}  // namespace tp::server
