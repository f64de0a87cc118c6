/*
 * Cycles through prepared decks, and builds such decks by completing a chosen front with the
 * remaining cards.
 */
#include "server/rules/FixedDeckSource.h"

#include <algorithm>

namespace tp::server {

std::vector<Card> FixedDeckSource::NextDeck() {
    // With no decks there is nothing to index, and the modulo below would divide by zero.
    if (decks.empty()) return FullDeck();
    const auto& deck = decks[next];
    next = (next + 1) % decks.size();
    return deck;
}

std::vector<Card> FixedDeckSource::DeckFromHands(const std::vector<Hand>& hands) {
    std::vector<Card> front;
    for (const auto& hand : hands)
        front.insert(front.end(), hand.begin(), hand.end());
    return DeckStartingWith(std::move(front));
}

std::vector<Card> FixedDeckSource::DeckStartingWith(std::vector<Card> front) {
    std::vector<Card> deck = std::move(front);
    for (const auto& card : FullDeck()) {
        // Only the added cards are checked for duplicates, so the given front must itself hold
        // distinct cards.
        if (std::find(deck.begin(), deck.end(), card) == deck.end()) deck.push_back(card);
    }
    return deck;
}

}  // namespace tp::server
