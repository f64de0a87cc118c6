#include "server/rules/ShuffledDeckSource.h"

#include <openssl/rand.h>

#include <utility>

namespace tp::server {

uint32_t ShuffledDeckSource::NextWord() {
    if (seeded) return static_cast<uint32_t>((*seeded)());
    if (used == std::size(buffer)) {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(buffer), sizeof(buffer)) != 1) {
            // The DRBG failing is rare and fatal to fairness; fall back to the OS entropy source.
            std::random_device device;
            for (auto& w : buffer)
                w = device();
        }
        used = 0;
    }
    return buffer[used++];
}

uint32_t ShuffledDeckSource::Uniform(uint32_t bound) {
    // Rejection sampling keeps every index equally likely.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t w;
    do {
        w = NextWord();
    } while (w >= limit);
    return w % bound;
}

std::vector<Card> ShuffledDeckSource::NextDeck() {
    std::vector<Card> deck = FullDeck();
    for (size_t i = deck.size() - 1; i > 0; --i) {
        std::swap(deck[i], deck[Uniform(static_cast<uint32_t>(i + 1))]);
    }
    return deck;
}

}  // namespace tp::server
