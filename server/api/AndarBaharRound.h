#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "server/rules/Card.h"

namespace tp::server {

// One Andar Bahar deal: the deck's first card is the joker, then the cards go alternately to Andar and Bahar, Andar
// first, until one of the joker's rank appears; its side wins.
class AndarBaharRound {
public:
    enum class Side { Andar, Bahar };
    struct DealtCard {
        Card card;
        Side side = Side::Andar;
    };
    struct Stakes {
        std::int64_t andar = 0;
        std::int64_t bahar = 0;
    };
    // What a winning stake returns, in percent of itself (the stake included), rounded down to whole chips.
    struct PayTable {
        std::int64_t andarPercent = 190;
        std::int64_t baharPercent = 200;
    };

    // Nothing when the deck runs out before a match (a deck of 52 distinct cards always matches).
    static std::optional<AndarBaharRound> Deal(const std::vector<Card>& deck);

    // What comes back to the player: the winning side's stake times its pay-out; the other stake is kept.
    std::int64_t Returned(const Stakes& stakes, const PayTable& pay) const;
    // `stake` × `percent` / 100, rounded down; stakes and percents are far below the overflow.
    static std::int64_t Payout(std::int64_t stake, std::int64_t percent);

    static const char* SideWord(Side side);

    Card joker;
    std::vector<DealtCard> cards;  // in deal order, the matching card last
    Side winner = Side::Andar;
};

}  // namespace tp::server
