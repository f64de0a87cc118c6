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
// stakes and the pay-out with the new balance in one transaction. Runs on the logic thread; nothing here throws.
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

    // The whole answer record for the player's round; stakes as the request carried them (text, or nothing).
    nlohmann::json Play(const Account& account, const std::optional<std::string>& andar,
                        const std::optional<std::string>& bahar);

    // A stake as decimal digits only: no sign, exponent, blanks or anything after; nothing when it is not one.
    static std::optional<std::int64_t> ParseStake(const std::optional<std::string>& text);

private:
    nlohmann::json Refusal(const std::string& body, std::int64_t chips) const;

    Settings settings_;
    std::unique_ptr<DeckSource> deck_;
    Services services_;
};

}  // namespace tp::server
