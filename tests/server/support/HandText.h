#pragma once

#include "server/rules/Card.h"

#include <sstream>
#include <string>
#include <vector>

namespace tp::server {

// "AH": its rank (2..10, J, Q, K, A) then its suit letter (H, S, C, D).
inline Card C(const std::string& t) {
    const std::string r = t.substr(0, t.size() - 1);
    const char s = t.back();
    Card card;
    card.rank = r == "A" ? 14 : r == "K" ? 13 : r == "Q" ? 12 : r == "J" ? 11 : std::stoi(r);
    card.suit = s == 'H' ? Suit::Heart : s == 'S' ? Suit::Spade : s == 'C' ? Suit::Club : Suit::Diamond;
    return card;
}

// "AH KS 4D ...": any number of cards in that notation.
inline std::vector<Card> Cards(const std::string& text) {
    std::istringstream in(text);
    std::vector<Card> cards;
    for (std::string t; in >> t;) cards.push_back(C(t));
    return cards;
}

// "AH KS 4D": three cards.
inline Hand H(const std::string& text) {
    std::istringstream in(text);
    Hand hand;
    for (auto& card : hand) {
        std::string t;
        in >> t;
        card = C(t);
    }
    return hand;
}

}  // namespace tp::server
