#pragma once

#include "server/db/AccountWriter.h"
#include "server/table/BalanceStore.h"

namespace tp::server {

class Clock;
class SqlAccountStore;

// The tables' balances on the account database: each stake, pay-out and refund is one transaction there, and the
// escrow of games still running survives a restart as open pot entries. With a writer the changes are its jobs,
// committed with whatever waits with them, and answered through `post` once durable: the table's thread never
// waits for a sync. Without one (tools, tests) each change commits in the call.
class DatabaseBalanceStore : public BalanceStore {
public:
    DatabaseBalanceStore(SqlAccountStore& accounts, const Clock& clock) : accounts_(accounts), clock_(clock) {}
    // `accounts` is the table thread's connection (reads, restart refunds); `post` runs answers on that thread.
    void UseWriter(AccountWriter* writer, AccountWriter::Post post);
    // A cluster's table process: the escrow of its games names it, so that only it, or whoever takes over when it
    // is gone, gives it back.
    void SetOwner(std::string processId) { owner_ = std::move(processId); }

    std::optional<Balance> Get(const std::string& playerId) const override;
    void Stake(const PotEntry& stake, Done done) override;
    void Settle(const GameSettlement& settlement, Done done) override;
    void RefundPot(const std::string& potId, Done done) override;
    std::vector<PotEntry> OpenPots() const override;
    void RefundOpenPots() override;

private:
    using Change = std::function<bool(SqlAccountStore& accounts, std::int64_t now)>;
    // The changes of a pot run on its table's writer lane, in the order the table made them.
    void Run(const std::string& potId, Change change, Done done);

    SqlAccountStore& accounts_;
    const Clock& clock_;
    AccountWriter* writer_ = nullptr;
    AccountWriter::Post post_;
    std::string owner_;
};

}  // namespace tp::server
