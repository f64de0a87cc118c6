#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tp::server {

struct Balance {
    int64_t chips = 0;
    int64_t credits = 0;  // force side show credits
};

struct BalanceChange {
    std::string playerId;
    int64_t chips = 0;
    int64_t credits = 0;
};

// One player's stake held in a game's escrow: already taken out of the player's balance.
struct PotEntry {
    std::string potId;
    std::string playerId;
    int64_t chips = 0;
    int64_t credits = 0;
};

// The closing change of balances of a game (its pay-out) or of an award.
struct GameSettlement {
    std::string potId;
    std::vector<BalanceChange> changes;
    bool award = false;  // paid by the house (prizes); a pay-out pays only what the pot's escrow holds
};

// Player balances as the tables see them; the server implements it on its database. A game's stakes move into
// its escrow one by one as the table takes them, so no other spend can use them; the pay-out closes the escrow.
// Changes run in the order they were asked for; `done` always runs on the table's thread, at once on a store that
// commits in the call, else later (never before the change is durable).
class BalanceStore {
public:
    using Done = std::function<void(bool committed)>;

    virtual ~BalanceStore() = default;
    virtual std::optional<Balance> Get(const std::string& playerId) const = 0;
    // Takes the stake out of the player's balance into the pot's escrow in one transaction; refused when the
    // account is unknown or cannot cover it.
    virtual void Stake(const PotEntry& stake, Done done) = 0;
    // All changes and the closing of the pot's escrow in one transaction, or none when an account is unknown, any
    // balance would drop below zero, or a pay-out would pay more chips than the escrow holds.
    virtual void Settle(const GameSettlement& settlement, Done done) = 0;
    // Gives each escrow entry of the pot back to whoever put it in and closes the pot, in one transaction.
    virtual void RefundPot(const std::string& potId, Done done) = 0;
    // Escrow of games that have not closed: what a restart must give back.
    virtual std::vector<PotEntry> OpenPots() const = 0;
    // Gives every open escrow entry back to its player and closes those pots.
    virtual void RefundOpenPots() = 0;
};

}  // namespace tp::server
