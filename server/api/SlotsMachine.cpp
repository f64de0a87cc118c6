/*
 * Deals three-card spins and prices them from a pay table. Deal draws from a fresh deck, Classify
 * turns the cards into a hand, and Multiplier looks that hand up. The generator is the one thing
 * that changes between spins, so a fixed seed replays the same series in the same build.
 */
#include "server/api/SlotsMachine.h"

#include <openssl/rand.h>

#include <algorithm>

namespace tp::server {
namespace {

std::uint64_t SystemSeed() {
    std::uint64_t seed = 0;
    // RAND_bytes returns 1 only when it filled the buffer; on any other result random_device
    // supplies the seed.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&seed), sizeof seed) != 1) seed = std::random_device{}();
    return seed;
}

}  // namespace

SlotsMachine::SlotsMachine(PayTable payTable, std::optional<std::uint64_t> seed)
    : pay_(payTable), rng_(seed ? *seed : SystemSeed()) {}

SlotsMachine::Spin SlotsMachine::Deal() {
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    Spin spin;
    for (int i = 0; i < 3; ++i) {
        // Picking from i upwards leaves the cards already dealt in front alone, so no card comes
        // twice in a spin.
        std::uniform_int_distribution<int> pick(i, 51);
        std::swap(deck[i], deck[pick(rng_)]);
        // Index 0 is rank 2 of suit 0; index 51 gives 51 % 13 + 2 = 14, the ace, and 51 / 13 =
        // suit 3.
        spin.cards[i] = {deck[i] % 13 + 2, deck[i] / 13};
    }
    spin.hand = Classify(spin.cards);
    spin.multiplier = Multiplier(spin.hand);
    return spin;
}

std::int64_t SlotsMachine::Multiplier(Hand hand) const {
    switch (hand) {
        case Hand::Trail: return pay_.trail;
        case Hand::PureSequence: return pay_.pureSequence;
        case Hand::Sequence: return pay_.sequence;
        case Hand::Colour: return pay_.colour;
        case Hand::Pair: return pay_.pair;
        case Hand::HighCard: return 0;
    }
    return 0;
}

SlotsMachine::Hand SlotsMachine::Classify(const std::array<Card, 3>& cards) {
    std::array<int, 3> r = {cards[0].rank, cards[1].rank, cards[2].rank};
    std::sort(r.begin(), r.end());
    bool sameSuit = cards[0].suit == cards[1].suit && cards[1].suit == cards[2].suit;
    // A-2-3 counts as a sequence; K-A-2 does not.
    bool sequence = (r[1] == r[0] + 1 && r[2] == r[1] + 1) || (r[0] == 2 && r[1] == 3 && r[2] == 14);
    // The ranks are sorted, so equal ends mean three equal ranks. This must come before the pair
    // test, which a trail would also pass.
    if (r[0] == r[2]) return Hand::Trail;
    if (sequence) return sameSuit ? Hand::PureSequence : Hand::Sequence;
    if (sameSuit) return Hand::Colour;
    // Sorting puts equal ranks side by side: 9, 4, 9 becomes 4, 9, 9 and matches on the second
    // comparison.
    if (r[0] == r[1] || r[1] == r[2]) return Hand::Pair;
    return Hand::HighCard;
}

std::string SlotsMachine::CardText(const Card& card) {
    static constexpr const char* SUITS[] = {"heart", "spade", "club", "diamond"};
    static constexpr const char* RANKS[] = {"two", "three", "four", "five", "six",  "seven", "eight",
                                            "nine", "ten",  "jack", "queen", "king", "ace"};
    if (card.suit < 0 || card.suit > 3 || card.rank < 2 || card.rank > 14) return {};
    // Ranks start at 2, hence the shift: rank 14 reads entry 12, "ace".
    return std::string(SUITS[card.suit]) + "-" + RANKS[card.rank - 2];
}

std::string SlotsMachine::HandName(Hand hand) {
    switch (hand) {
        case Hand::Trail: return "Trail";
        case Hand::PureSequence: return "Pure Sequence";
        case Hand::Sequence: return "Sequence";
        case Hand::Colour: return "Colour";
        case Hand::Pair: return "Pair";
        case Hand::HighCard: return "High Card";
    }
    return {};
}

}  // namespace tp::server
