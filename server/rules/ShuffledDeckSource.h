#pragma once

#include "server/rules/DeckSource.h"

#include <cstdint>
#include <optional>
#include <random>

namespace tp::server {

// Fisher-Yates over the full deck. Without a seed every index comes from OpenSSL's DRBG (cryptographically
// seeded); a seed gives a reproducible stream for simulations and benchmarks only.
class ShuffledDeckSource : public DeckSource {
public:
    ShuffledDeckSource() = default;
    explicit ShuffledDeckSource(uint64_t seed) : seeded(std::mt19937_64(seed)) {}

    std::vector<Card> NextDeck() override;

private:
    // A uniform value in [0, bound).
    uint32_t Uniform(uint32_t bound);
    uint32_t NextWord();

    std::optional<std::mt19937_64> seeded;
    uint32_t buffer[64] = {};
    size_t used = 64;
};

}  // namespace tp::server
