#pragma once

#include <cstdint>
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

// One player's stake held in a game's pot (already debited from the player).
struct PotEntry {
    std::string potId;
    std::string playerId;
    int64_t chips = 0;
    int64_t credits = 0;
};

// One atomic change of balances for a game. A game normally settles with a single closing call; a player who
// leaves mid-game is debited at once with a non-closing call, which the store keeps as an open pot entry until the
// game's closing call, so that a restart can give it back (OpenPots / RefundOpenPots).
struct GameSettlement {
    std::string potId;
    std::vector<BalanceChange> changes;
    bool closesPot = true;
};

// Player balances as the tables see them; the server implements it on its database.
class BalanceStore {
public:
    virtual ~BalanceStore() = default;
    virtual std::optional<Balance> Get(const std::string& playerId) const = 0;
    // All changes in one transaction, or none when an account is unknown or any balance would drop below zero.
    virtual bool Settle(const GameSettlement& settlement) = 0;
    // Debits of games that have not closed: what a restart must give back.
    virtual std::vector<PotEntry> OpenPots() const = 0;
    // Gives every open pot entry back to its player and closes those pots.
    virtual void RefundOpenPots() = 0;
};

}  // namespace tp::server
