#pragma once

#include "server/rules/Card.h"

#include <vector>

namespace tp::server {

// Where each game's deck comes from: shuffled in play, fixed in tests.
class DeckSource {
public:
    virtual ~DeckSource() = default;
    // A deck of 52 distinct cards; the table deals from its front.
    virtual std::vector<Card> NextDeck() = 0;
};

}  // namespace tp::server
