/*
 * Scores a three-card hand as one integer, so that comparing hands is comparing numbers. Evaluate
 * asks WildCards which cards are jokers: with none, Natural scores the hand as dealt; with one,
 * Natural scores each allowed substitute; with more, the trail is encoded directly. Strength keeps
 * the normal ranking in Muflis too, and only Compare reverses it.
 */
#include "server/rules/HandEvaluator.h"

#include <algorithm>

namespace tp::server {
namespace {

// Packs the category and three values into decimal fields, so the category decides first, then a,
// b and c. Each value must stay below 100 or it would spill into the next field. A pair of kings
// with a 5 gives 1000000 + 130000 + 500 = 1130500. BotBrain::Quality reads field a back, so the
// layout is shared with it.
int32_t Encode(HandCategory category, int a, int b, int c) {
    return static_cast<int32_t>(category) * 1000000 + a * 10000 + b * 100 + c;
}

}  // namespace

std::string HandName(HandCategory category) {
    switch (category) {
        case HandCategory::Trail:
            return "Trail";
        case HandCategory::PureSequence:
            return "Pure Sequence";
        case HandCategory::Sequence:
            return "Sequence";
        case HandCategory::Colour:
            return "Colour";
        case HandCategory::Pair:
            return "Pair";
        case HandCategory::HighCard:
            break;
    }
    return "High Card";
}

// Sequences score by their top card, doubled so that A-2-3 can sit between two of them:
// A-K-Q 28, K-Q-J 26 ... 4-3-2 8; A-2-3 is 29, 27 or 7. 0 means no sequence.
int HandEvaluator::SequenceValue(int high, int mid, int low) const {
    if (high == mid + 1 && mid == low + 1) return high * 2;
    // Sorted downwards, A-2-3 arrives as 14, 3, 2 and fails the run test above. Its values are
    // odd, so it never ties with another sequence.
    if (high == Card::ACE && mid == 3 && low == 2) {
        switch (a23) {
            case A23Placement::Highest:
                return 29;
            case A23Placement::Second:
                return 27;
            case A23Placement::Lowest:
                return 7;
        }
    }
    return 0;
}

HandValue HandEvaluator::Natural(const Hand& hand) const {
    std::array<int, 3> r = {hand[0].rank, hand[1].rank, hand[2].rank};
    // The helpers and tests below rely on descending order: equal first and last ranks mean a
    // trail, and a pair is always adjacent.
    std::sort(r.begin(), r.end(), std::greater<>());
    const bool flush = hand[0].suit == hand[1].suit && hand[1].suit == hand[2].suit;
    HandValue v;
    if (r[0] == r[2]) {
        v.category = HandCategory::Trail;
        v.strength = Encode(v.category, r[0], 0, 0);
    } else if (int seq = SequenceValue(r[0], r[1], r[2]); seq != 0) {
        v.category = flush ? HandCategory::PureSequence : HandCategory::Sequence;
        v.strength = Encode(v.category, seq, 0, 0);
    } else if (flush) {
        v.category = HandCategory::Colour;
        v.strength = Encode(v.category, r[0], r[1], r[2]);
    } else if (r[0] == r[1] || r[1] == r[2]) {
        v.category = HandCategory::Pair;
        // The middle card belongs to the pair either way: 9-9-4 has its kicker last, K-9-9 has it
        // first.
        const int pair = r[1];
        const int kicker = r[0] == r[1] ? r[2] : r[0];
        v.strength = Encode(v.category, pair, kicker, 0);
    } else {
        v.category = HandCategory::HighCard;
        v.strength = Encode(v.category, r[0], r[1], r[2]);
    }
    return v;
}

std::array<bool, 3> HandEvaluator::WildCards(const Hand& hand, Variation variation) {
    std::array<bool, 3> wild = {false, false, false};
    switch (variation) {
        case Variation::AK47:
            for (size_t i = 0; i < 3; ++i) {
                const int r = hand[i].rank;
                wild[i] = r == Card::ACE || r == Card::KING || r == 4 || r == 7;
            }
            break;
        case Variation::LowJoker:
        case Variation::HighJoker: {
            // Every card sharing the lowest or highest rank becomes wild, so 5-5-9 under LowJoker
            // has two jokers and plays as a trail of nines.
            int pick = hand[0].rank;
            for (const auto& c : hand) {
                pick = variation == Variation::LowJoker ? std::min(pick, c.rank) : std::max(pick, c.rank);
            }
            for (size_t i = 0; i < 3; ++i)
                wild[i] = hand[i].rank == pick;
            break;
        }
        case Variation::None:
        case Variation::Muflis:
            break;
    }
    return wild;
}

HandValue HandEvaluator::Evaluate(const Hand& hand, Variation variation) const {
    const auto wild = WildCards(hand, variation);
    const int wildCount = static_cast<int>(std::count(wild.begin(), wild.end(), true));
    if (wildCount == 0) return Natural(hand);

    HandValue best;
    if (wildCount >= 2) {
        // Two or three jokers always make the trail of the natural card, or of aces.
        int rank = Card::ACE;
        // With two jokers this finds the one natural card; with three it finds none and the ace
        // stays.
        for (size_t i = 0; i < 3; ++i) {
            if (!wild[i]) rank = hand[i].rank;
        }
        best.category = HandCategory::Trail;
        best.strength = Encode(HandCategory::Trail, rank, 0, 0);
    } else {
        size_t w = 0;
        while (!wild[w])
            ++w;
        Hand trial = hand;
        // Lies below any real strength, so the first substitute tried is always taken.
        best.strength = -1;
        // Skipping the two natural cards leaves 50 substitutes. For 9-9-4 under AK47 the 4 is
        // wild, and a third nine wins with 5090000.
        for (const auto& sub : deck) {
            // The joker may keep its own face but never copies a natural card of the hand.
            if ((w != 0 && sub == hand[0]) || (w != 1 && sub == hand[1]) || (w != 2 && sub == hand[2])) continue;
            trial[w] = sub;
            HandValue v = Natural(trial);
            if (v.strength > best.strength) best = v;
        }
    }
    // Set last, because best may have been overwritten by a Natural result, whose wild flags are
    // all false.
    best.wild = wild;
    return best;
}

// Negating the order leaves a tie at 0, so equal hands tie in Muflis as well.
int HandEvaluator::Compare(const HandValue& a, const HandValue& b, Variation variation) {
    const int order = a.strength > b.strength ? 1 : (a.strength < b.strength ? -1 : 0);
    return variation == Variation::Muflis ? -order : order;
}

}  // namespace tp::server
