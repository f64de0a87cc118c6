#pragma once

#include <memory>
#include <string>

#include "server/db/AccountStore.h"
#include "server/db/TableRegistry.h"

namespace tp::server {

class SqlDatabase;
class SqlTransaction;

// The accounts, rewards, purchases, settings and open-table snapshot, written once for both engines: its SQL is what
// SQLite and PostgreSQL both take, and every balance change is a checked UPDATE that stays right when other
// processes change the same rows at the same time (PostgreSQL's READ COMMITTED).
class SqlAccountStore : public AccountStore, public TableRegistry {
public:
    // `location` as SqlDatabase::Open takes it. Opens (or creates) the database and brings its schema up to date;
    // nullptr on failure.
    static std::unique_ptr<SqlAccountStore> Open(const std::string& location, std::string* error = nullptr);
    // Over a connection already open.
    static std::unique_ptr<SqlAccountStore> Open(std::unique_ptr<SqlDatabase> db, std::string* error = nullptr);
    ~SqlAccountStore() override;

    std::optional<Account> FindByLogin(LoginKind kind, const std::string& externalId) override;
    std::optional<Account> FindByPlayerId(const std::string& playerId) override;
    std::optional<Account> FindByAnyId(const std::string& id) override;
    std::optional<Account> Create(const NewAccount& account) override;
    std::int64_t AccountsOnDevice(const std::string& deviceId) override;
    bool RecordLogin(const std::string& playerId, const std::string& deviceId, const std::string& notificationId,
                     const std::string& name, const std::string& sessionHash, std::int64_t now) override;
    bool TouchSession(const std::string& playerId, std::int64_t now) override;
    bool EndSession(const std::string& playerId) override;
    bool Settle(const std::vector<BalanceDelta>& deltas, const std::string& reason, std::int64_t now) override;
    std::optional<AccountBalance> SettleWager(const std::string& playerId, std::int64_t stake, std::int64_t returned,
                                              const std::string& reason, std::int64_t now) override;
    bool SettleGame(const std::string& potId, const std::vector<BalanceDelta>& deltas, bool closesPot,
                    std::int64_t now) override;
    std::vector<OpenPotEntry> OpenPots() override;
    bool RefundOpenPots(std::int64_t now) override;
    std::optional<AccountBalance> BalanceOf(const std::string& playerId) override;
    std::optional<BonusResult> ClaimDailyBonus(const std::string& playerId, std::int64_t now, std::int64_t interval,
                                               std::int64_t chips, std::int64_t credits) override;
    std::optional<BonusResult> ClaimVideoReward(const std::string& playerId, std::int64_t now, std::int64_t day,
                                                std::int64_t dailyCap, std::int64_t chips,
                                                std::int64_t credits) override;
    std::optional<PurchaseResult> CreditPurchase(
        const Purchase& purchase, std::int64_t now,
        const std::function<std::string(const AccountBalance&, bool vip)>& makeAnswer) override;
    bool SetProfile(const std::string& playerId, const std::optional<std::string>& profile,
                    const std::optional<std::string>& tempname) override;
    bool SetVipDetails(const std::string& playerId, const std::string& mobile, const std::string& email) override;
    bool SetBlocked(const std::string& playerId, bool blocked) override;
    std::optional<std::string> Setting(const std::string& key) override;
    bool SetSetting(const std::string& key, const std::string& value) override;

    bool UpsertTable(const TableRow& row) override;
    bool RemoveTable(const std::string& tbid) override;
    bool ClearTables() override;
    std::vector<TableRow> ListTables() override;

    // The connection, for the writer that wraps the store's own transactions in its batch.
    SqlDatabase& Database() { return *db_; }

private:
    explicit SqlAccountStore(std::unique_ptr<SqlDatabase> db);
    std::optional<Account> FindWhere(const char* sql, const std::string& a, const std::string& b = {});
    // Inside an open transaction: applies one delta with a checked update and writes the ledger line; false (or
    // nullopt) when the account is unknown or a balance would go below zero or overflow.
    bool ApplyDelta(std::int64_t accountId, std::int64_t chips, std::int64_t credits, const std::string& reason,
                    std::int64_t now);
    // The same by player id; the account's own id, and in `after` (when given) the new balance.
    std::optional<std::int64_t> ApplyDeltaTo(const std::string& playerId, std::int64_t chips, std::int64_t credits,
                                             const std::string& reason, std::int64_t now,
                                             AccountBalance* after = nullptr);
    std::optional<std::int64_t> ApplyDeltaWhere(bool byPlayer, std::int64_t accountId, const std::string& playerId,
                                                std::int64_t chips, std::int64_t credits, const std::string& reason,
                                                std::int64_t now, AccountBalance* after);
    std::optional<std::int64_t> AccountKey(const std::string& playerId);
    std::optional<BonusResult> FinishBonus(SqlTransaction& transaction, const std::string& playerId,
                                           BonusResult result);

    std::unique_ptr<SqlDatabase> db_;
};

}  // namespace tp::server
