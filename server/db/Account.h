#pragma once

#include <cstdint>
#include <string>

namespace tp::server {

// How a player signs in: guests by device id, Google players by their account id.
enum class LoginKind { Guest, Google };

struct Account {
    std::string playerId;  // server-made, unguessable; the client sends it back with every request
    std::string uid;       // short id shown to the player
    LoginKind kind = LoginKind::Guest;
    std::string externalId;
    std::string name;
    std::string tempname = "-1";
    std::string profile = "0";
    std::int64_t chips = 0;
    std::int64_t credits = 0;  // force-side-show credits
    bool vip = false;
    bool vipDetail = false;
    bool blocked = false;
    std::string deviceId;            // latest login's device
    std::int64_t lastBonusAt = 0;    // 0 = never claimed
    std::string sessionHash;         // SHA-256 of the current session token, hex; empty when signed out
    std::int64_t sessionUsedAt = 0;  // last request of that session
};

struct AccountBalance {
    std::int64_t chips = 0;
    std::int64_t credits = 0;
};

// One player's share of a settled game or any other change of balances.
struct BalanceDelta {
    std::string playerId;
    std::int64_t chips = 0;
    std::int64_t credits = 0;
};

// A stake already taken from a player into the pot of a game that has not closed; a restart gives it back.
struct OpenPotEntry {
    std::string potId;
    std::string playerId;
    std::int64_t chips = 0;
    std::int64_t credits = 0;
};

}  // namespace tp::server
