#pragma once

#include "server/rules/Card.h"

#include <sstream>
#include <string>

namespace tp::server {

// "AH KS 4D": three cards, each its rank (2..10, J, Q, K, A) then its suit letter (H, S, C, D).
inline Hand H(const std::string& text) {
    std::istringstream in(text);
    Hand hand;
    for (auto& card : hand) {
        std::string t;
        in >> t;
        const std::string r = t.substr(0, t.size() - 1);
        const char s = t.back();
        card.rank = r == "A" ? 14 : r == "K" ? 13 : r == "Q" ? 12 : r == "J" ? 11 : std::stoi(r);
        card.suit = s == 'H' ? Suit::Heart : s == 'S' ? Suit::Spade : s == 'C' ? Suit::Club : Suit::Diamond;
    }
    return hand;
}

}  // namespace tp::server
