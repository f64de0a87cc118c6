/*
 * Deals one round from a given deck and works out the pay-out in whole-number arithmetic, keeping
 * no state beyond the round it returns.
 */
#include "server/api/AndarBaharRound.h"

namespace tp::server {

std::optional<AndarBaharRound> AndarBaharRound::Deal(const std::vector<Card>& deck) {
    if (deck.empty()) return std::nullopt;
    AndarBaharRound round;
    round.joker = deck.front();
    for (std::size_t i = 1; i < deck.size(); ++i) {
        // The joker sits at index 0, so odd indexes are Andar's: card 1 Andar, card 2 Bahar, card
        // 3 Andar.
        Side side = i % 2 == 1 ? Side::Andar : Side::Bahar;
        round.cards.push_back({deck[i], side});
        if (deck[i].rank == round.joker.rank) {
            round.winner = side;
            return round;
        }
    }
    return std::nullopt;
}

std::int64_t AndarBaharRound::Returned(const Stakes& stakes, const PayTable& pay) const {
    return winner == Side::Andar ? Payout(stakes.andar, pay.andarPercent) : Payout(stakes.bahar, pay.baharPercent);
}

// For 199 at 190 percent: 1 × 190 + 99 × 190 / 100 = 190 + 188 = 378.
std::int64_t AndarBaharRound::Payout(std::int64_t stake, std::int64_t percent) {
    // Split so that the product stays small: floor(s × p / 100) = (s / 100) × p + floor((s % 100) × p / 100).
    return stake / 100 * percent + stake % 100 * percent / 100;
}

const char* AndarBaharRound::SideWord(Side side) {
    return side == Side::Andar ? "andar" : "bahar";
}

}  // namespace tp::server
