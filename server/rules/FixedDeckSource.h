#pragma once

#include "server/rules/DeckSource.h"

#include <vector>

namespace tp::server {

// Hands out the given decks in turn and starts over after the last; used by tests and replays.
class FixedDeckSource : public DeckSource {
public:
    explicit FixedDeckSource(std::vector<std::vector<Card>> decks) : decks(std::move(decks)) {}

    std::vector<Card> NextDeck() override;

    // A full deck whose front holds the given hands in deal order, then every other card.
    static std::vector<Card> DeckFromHands(const std::vector<Hand>& hands);
    // A full deck whose front holds the given cards in order, then every other card.
    static std::vector<Card> DeckStartingWith(std::vector<Card> front);

private:
    std::vector<std::vector<Card>> decks;
    size_t next = 0;
};

}  // namespace tp::server
