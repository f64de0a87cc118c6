#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/db/Account.h"

namespace tp::server {

// The accounts and everything stored with them. Every balance change is one transaction, and no balance ever goes
// below zero: a change that would is refused as a whole.
class AccountStore {
public:
    virtual ~AccountStore() = default;

    struct NewAccount {
        LoginKind kind = LoginKind::Guest;
        std::string externalId;
        std::string name;
        std::int64_t chips = 0;
        std::int64_t credits = 0;
    };
    virtual std::optional<Account> FindByLogin(LoginKind kind, const std::string& externalId) = 0;
    virtual std::optional<Account> FindByPlayerId(const std::string& playerId) = 0;
    // By player id or by the short uid (operators know the latter).
    virtual std::optional<Account> FindByAnyId(const std::string& id) = 0;
    virtual std::optional<Account> Create(const NewAccount& account) = 0;
    // Number of accounts that have ever signed in on the device.
    virtual std::int64_t AccountsOnDevice(const std::string& deviceId) = 0;
    // Also starts the account's one session under `sessionHash`, replacing any older one.
    virtual bool RecordLogin(const std::string& playerId, const std::string& deviceId,
                             const std::string& notificationId, const std::string& name, const std::string& sessionHash,
                             std::int64_t now) = 0;
    // Notes a use of the current session.
    virtual bool TouchSession(const std::string& playerId, std::int64_t now) = 0;
    // Signs the account out everywhere: no token is good for it until the next login.
    virtual bool EndSession(const std::string& playerId) = 0;

    // Adds the deltas to each player in one transaction; nothing changes when any balance would go negative or a
    // player is unknown.
    virtual bool Settle(const std::vector<BalanceDelta>& deltas, const std::string& reason, std::int64_t now) = 0;
    std::optional<AccountBalance> Adjust(const std::string& playerId, std::int64_t chips, std::int64_t credits,
                                  const std::string& reason, std::int64_t now) {
        if (!Settle({{playerId, chips, credits}}, reason, now)) return std::nullopt;
        return BalanceOf(playerId);
    }
    // A round against the house in one transaction: takes `stake` chips, gives `returned` back and reads the new
    // balance. Nothing changes when the balance is below the stake or the player is unknown.
    virtual std::optional<AccountBalance> SettleWager(const std::string& playerId, std::int64_t stake,
                                                      std::int64_t returned, const std::string& reason,
                                                      std::int64_t now) = 0;
    // A game's balance changes in one transaction. A change that does not close the pot (stakes taken in) is kept
    // as open pot entries; the closing change (the payout) clears the pot's entries.
    virtual bool SettleGame(const std::string& potId, const std::vector<BalanceDelta>& deltas, bool closesPot,
                            std::int64_t now) = 0;
    virtual std::vector<OpenPotEntry> OpenPots() = 0;
    // Gives every open pot entry back to its player in one transaction and clears them.
    virtual bool RefundOpenPots(std::int64_t now) = 0;
    virtual std::optional<AccountBalance> BalanceOf(const std::string& playerId) = 0;

    struct BonusResult {
        bool granted = false;
        std::int64_t secondsLeft = 0;
        AccountBalance balance;
    };
    // Grants the bonus when `interval` seconds have passed since the last one.
    virtual std::optional<BonusResult> ClaimDailyBonus(const std::string& playerId, std::int64_t now,
                                                       std::int64_t interval, std::int64_t chips,
                                                       std::int64_t credits) = 0;
    // Grants a video reward unless `dailyCap` were already granted on the same day (`day` = days since the epoch).
    virtual std::optional<BonusResult> ClaimVideoReward(const std::string& playerId, std::int64_t now,
                                                        std::int64_t day, std::int64_t dailyCap, std::int64_t chips,
                                                        std::int64_t credits) = 0;

    struct Purchase {
        std::string orderId;
        std::string playerId;
        std::string kind;  // "purchase_chips" or "purchase_deal_chips"
        std::string packageName;
        std::int64_t chips = 0;
        std::int64_t credits = 0;
        bool makesVip = false;
    };
    struct PurchaseResult {
        bool credited = false;  // false: the order was seen before, nothing changed
        std::string playerId;   // owner of the order
        std::string answer;     // the answer stored with the order
    };
    // Credits the order once. `makeAnswer` builds the answer from the new balance and VIP state inside the
    // transaction; a repeat returns the stored answer.
    virtual std::optional<PurchaseResult> CreditPurchase(
        const Purchase& purchase, std::int64_t now,
        const std::function<std::string(const AccountBalance&, bool vip)>& makeAnswer) = 0;

    virtual bool SetProfile(const std::string& playerId, const std::optional<std::string>& profile,
                            const std::optional<std::string>& tempname) = 0;
    virtual bool SetVipDetails(const std::string& playerId, const std::string& mobile, const std::string& email) = 0;
    virtual bool SetBlocked(const std::string& playerId, bool blocked) = 0;

    // Server-wide settings the running server and the operator tools share.
    virtual std::optional<std::string> Setting(const std::string& key) = 0;
    virtual bool SetSetting(const std::string& key, const std::string& value) = 0;
};

}  // namespace tp::server
