#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace tp::server {

// Deals the three slots cards and names their hand. Pays by multipliers of the stake; a high card pays nothing.
class SlotsMachine {
public:
    enum class Hand { HighCard, Pair, Colour, Sequence, PureSequence, Trail };
    struct Card {
        int rank = 0;  // 2 .. 14 (ace)
        int suit = 0;  // 0 .. 3
    };
    struct PayTable {
        std::int64_t pair = 2, colour = 3, sequence = 4, pureSequence = 6, trail = 10;
    };
    struct Spin {
        std::array<Card, 3> cards;
        Hand hand = Hand::HighCard;
        std::int64_t multiplier = 0;
    };

    // Seeded from the system's generator unless a seed is given (tests).
    SlotsMachine(PayTable payTable, std::optional<std::uint64_t> seed);

    Spin Deal();
    std::int64_t Multiplier(Hand hand) const;

    static Hand Classify(const std::array<Card, 3>& cards);
    // "heart-ace" and the like: suit word and rank word joined by "-".
    static std::string CardText(const Card& card);
    static std::string HandName(Hand hand);

private:
    PayTable pay_;
    std::mt19937_64 rng_;
};

}  // namespace tp::server
