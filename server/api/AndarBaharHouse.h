#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "server/api/AndarBaharRound.h"

namespace tp::server {

class AccountStore;
class Clock;
class DeckSource;
class Logger;
struct Account;

// The house's side of "andarBaharRound": checks the two stakes, deals one round from a fresh deck and settles the
// stakes and the pay-out with the new balance in one transaction. Nothing here throws.
class AndarBaharHouse {
public:
    struct Settings {
        std::int64_t minStake = 100;       // a side's stake is 0 or at least this
        std::int64_t maxStake = 10000000;  // the two stakes together
        AndarBaharRound::PayTable pay;
    };
    struct Services {
        AccountStore& accounts;
        const Clock& clock;
        Logger* log = nullptr;
    };

    AndarBaharHouse(Settings settings, std::unique_ptr<DeckSource> deck, Services services);
    ~AndarBaharHouse();

    struct Round {
        nlohmann::json record;  // the whole answer
        std::string logLine;    // empty when the stakes were refused
    };
    // The player's round on `accounts`, stakes as the request carried them (text, or nothing). Logs nothing, so
    // it can run where the store is written (the account writer's thread).
    Round Play(AccountStore& accounts, const Account& account, const std::optional<std::string>& andar,
               const std::optional<std::string>& bahar, std::int64_t now);
    // The round on the house's own store, logged at once; the whole answer record.
    nlohmann::json Play(const Account& account, const std::optional<std::string>& andar,
                        const std::optional<std::string>& bahar);

    static nlohmann::json Refusal(const std::string& body, std::int64_t chips);

    // A stake as decimal digits only: no sign, exponent, blanks or anything after; nothing when it is not one.
    static std::optional<std::int64_t> ParseStake(const std::optional<std::string>& text);

private:
    Settings settings_;
    std::unique_ptr<DeckSource> deck_;
    Services services_;
};

}  // namespace tp::server
