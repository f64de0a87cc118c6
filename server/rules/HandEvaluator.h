#pragma once

#include "server/rules/Card.h"
#include "server/rules/HandValue.h"
#include "server/rules/Variation.h"

#include <vector>

namespace tp::server {

// Where A-2-3 ranks among the sequences.
enum class A23Placement { Highest, Second, Lowest };

// Ranks three-card hands: trail, pure sequence, sequence, colour, pair, high card. Suits never rank.
// Muflis reverses the order; AK47, LowJoker and HighJoker make some cards wild, and a wild card takes the value
// (a card not already in the hand) that makes the best hand.
class HandEvaluator {
public:
    explicit HandEvaluator(A23Placement a23 = A23Placement::Second) : a23(a23) {}

    HandValue Evaluate(const Hand& hand, Variation variation) const;
    // > 0 when `a` beats `b` in this variation's order, < 0 when it loses, 0 for a tie.
    static int Compare(const HandValue& a, const HandValue& b, Variation variation);
    // Which cards of the hand are wild in this variation.
    static std::array<bool, 3> WildCards(const Hand& hand, Variation variation);

private:
    HandValue Natural(const Hand& hand) const;
    int SequenceValue(int high, int mid, int low) const;

    A23Placement a23;
    std::vector<Card> deck = FullDeck();  // the values a joker may take
};

}  // namespace tp::server
