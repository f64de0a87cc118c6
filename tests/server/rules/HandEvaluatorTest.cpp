/*
 * Checks how three-card hands are valued, compared and paid. H turns text such as "AH KS QD" into
 * a hand, Evaluate makes a HandValue of it under a variation, and Compare or Showdown then works
 * on those values alone. The category, order and tie tests run over tables of cases, so a new rule
 * is mostly a new row. The variation goes into both steps: it decides which cards are wild during
 * evaluation and which end of the ranking wins in the comparison.
 */
#include "server/rules/HandEvaluator.h"
#include "server/rules/Showdown.h"
#include "tests/server/support/HandText.h"

#include <gtest/gtest.h>

namespace tp::server {
namespace {

// The flags in wild follow the order of the cards in the text; true marks a card that the
// variation made a joker.
struct CategoryCase {
    const char* hand;
    Variation variation;
    const char* name;
    std::array<bool, 3> wild;
};

class CategoryTest : public testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryTest, NamesTheCategoryAndTheJokers) {
    const auto& c = GetParam();
    HandValue v = HandEvaluator().Evaluate(H(c.hand), c.variation);
    EXPECT_EQ(v.Name(), c.name) << c.hand;
    EXPECT_EQ(v.wild, c.wild) << c.hand;
}

constexpr std::array<bool, 3> NONE = {false, false, false};

// A joker counts as whatever card makes the best hand. "2S 9H JD" shows this both ways: under
// LowJoker the 2 is wild and fills 9-10-J, a plain sequence as the suits differ; under HighJoker
// the jack is wild, 2 and 9 are too far apart for a sequence, and a pair is the most it can make.
// A natural hand expects NONE, also under AK47 when it holds none of the four ranks.
INSTANTIATE_TEST_SUITE_P(
    Hands, CategoryTest,
    testing::Values(CategoryCase{"AH AS AD", Variation::None, "Trail", NONE},
                    CategoryCase{"QH KH AH", Variation::None, "Pure Sequence", NONE},
                    CategoryCase{"2C 3C AC", Variation::None, "Pure Sequence", NONE},
                    CategoryCase{"QH KS AH", Variation::None, "Sequence", NONE},
                    CategoryCase{"KH AS 2H", Variation::None, "High Card", NONE},  // K-A-2 is no sequence
                    CategoryCase{"2D 7D 9D", Variation::None, "Colour", NONE},
                    CategoryCase{"9D 9S 2H", Variation::None, "Pair", NONE},
                    CategoryCase{"2D 7S 9D", Variation::None, "High Card", NONE},
                    CategoryCase{"2D 7S 9D", Variation::Muflis, "High Card", NONE},
                    // AK47: A, K, 4 and 7 are wild; two jokers make a trail of the third card.
                    CategoryCase{"AH 9S 9D", Variation::AK47, "Trail", {true, false, false}},
                    CategoryCase{"KH 4S 9D", Variation::AK47, "Trail", {true, true, false}},
                    CategoryCase{"AH KS 7D", Variation::AK47, "Trail", {true, true, true}},
                    CategoryCase{"AH 9H 10H", Variation::AK47, "Pure Sequence", {true, false, false}},
                    CategoryCase{"7S 2H 9D", Variation::AK47, "Pair", {true, false, false}},
                    CategoryCase{"2S 3S 9D", Variation::AK47, "High Card", NONE},
                    // LowJoker: every card of the lowest rank is wild; HighJoker the highest.
                    CategoryCase{"2S 9H JD", Variation::LowJoker, "Sequence", {true, false, false}},
                    CategoryCase{"5S 5H 9D", Variation::LowJoker, "Trail", {true, true, false}},
                    CategoryCase{"2S 9H JD", Variation::HighJoker, "Pair", {false, false, true}},
                    CategoryCase{"8S 9S QS", Variation::HighJoker, "Pure Sequence", {false, false, true}},
                    CategoryCase{"3D 3S 3H", Variation::LowJoker, "Trail", {true, true, true}}));

struct OrderCase {
    const char* better;
    const char* worse;
    Variation variation;
};

class OrderTest : public testing::TestWithParam<OrderCase> {};

// Comparing in both directions makes sure that the sign flips with the arguments; a tie would fail
// both checks.
TEST_P(OrderTest, BetterBeatsWorse) {
    const auto& c = GetParam();
    HandEvaluator e;
    HandValue a = e.Evaluate(H(c.better), c.variation);
    HandValue b = e.Evaluate(H(c.worse), c.variation);
    EXPECT_GT(HandEvaluator::Compare(a, b, c.variation), 0) << c.better << " vs " << c.worse;
    EXPECT_LT(HandEvaluator::Compare(b, a, c.variation), 0) << c.worse << " vs " << c.better;
}

// Most rows differ in the one thing they test. "KH JH 4H" and "KS JS 3S" agree on the first two
// cards, so the last must decide, and "5H 5S 9D" and "5C 5D 8D" share the pair, so the odd card
// does. In the last row both hands become trails through their wild card, 7 and 4, and nines beat
// eights.
INSTANTIATE_TEST_SUITE_P(
    Ranking, OrderTest,
    testing::Values(OrderCase{"2H 2S 2D", "AH KH QH", Variation::None},    // trail over pure sequence
                    OrderCase{"AH AS AD", "KH KS KD", Variation::None},    // A-A-A highest trail
                    OrderCase{"2H 3H 4H", "AH KS QD", Variation::None},    // pure sequence over sequence
                    OrderCase{"AH KS QD", "AC 2S 3D", Variation::None},    // A-K-Q over A-2-3
                    OrderCase{"AC 2S 3D", "KH QS JD", Variation::None},    // A-2-3 second by default
                    OrderCase{"2H 3S 4D", "AH KH JH", Variation::None},    // sequence over colour
                    OrderCase{"AH KH JH", "AS KD JC", Variation::None},    // colour over high card same ranks
                    OrderCase{"AH KH 3H", "AS QS JS", Variation::None},    // colour: highest first
                    OrderCase{"KH JH 4H", "KS JS 3S", Variation::None},    // colour: then the last
                    OrderCase{"2H 5S 7D", "AH AS KD", Variation::Muflis},  // muflis: weakest wins
                    OrderCase{"AH AS KD", "AH KS QD", Variation::Muflis},
                    OrderCase{"5H 5S 2D", "4H 4S AD", Variation::None},   // pair rank first
                    OrderCase{"5H 5S 9D", "5C 5D 8D", Variation::None},   // then the odd card
                    OrderCase{"2S 3D 4C", "9S 9D AC", Variation::None},   // 4-3-2 sequence over any pair
                    OrderCase{"AS QD 10C", "AH QH 9D", Variation::None},  // high card: highest, next, last
                    OrderCase{"AH 9S 9D", "KH QH JH", Variation::AK47},   // joker trail over pure sequence
                    OrderCase{"9S 9D 7H", "8H 8C 4C", Variation::AK47}));

// The setting moves just A-2-3. By default it stands between A-K-Q and K-Q-J, as the ranking cases
// above show; Highest lifts it over A-K-Q.
TEST(HandEvaluatorTest, A23PlacementSetting) {
    Hand a23 = H("AC 2S 3D"), akq = H("AH KS QD"), kqj = H("KH QS JD"), four = H("2C 3H 4S");
    HandEvaluator highest(A23Placement::Highest), lowest(A23Placement::Lowest);
    EXPECT_GT(HandEvaluator::Compare(highest.Evaluate(a23, Variation::None), highest.Evaluate(akq, Variation::None),
                                     Variation::None),
              0);
    // 4-3-2 is the lowest of the other sequences, so losing to it puts A-2-3 at the very bottom of
    // them.
    EXPECT_LT(HandEvaluator::Compare(lowest.Evaluate(a23, Variation::None), lowest.Evaluate(four, Variation::None),
                                     Variation::None),
              0);
    EXPECT_LT(HandEvaluator::Compare(lowest.Evaluate(a23, Variation::None), lowest.Evaluate(kqj, Variation::None),
                                     Variation::None),
              0);
}

struct TieCase {
    const char* a;
    const char* b;
    Variation variation;
};

class TieTest : public testing::TestWithParam<TieCase> {};

TEST_P(TieTest, EqualHandsTieAndTheAskerLoses) {
    const auto& c = GetParam();
    HandEvaluator e;
    HandValue a = e.Evaluate(H(c.a), c.variation);
    HandValue b = e.Evaluate(H(c.b), c.variation);
    EXPECT_EQ(HandEvaluator::Compare(a, b, c.variation), 0);
    // The first argument is the asker. Both orders are tried, so on equal hands the one who asks
    // loses, whichever player that is.
    EXPECT_FALSE(Showdown::AskerWins(a, b, c.variation));
    EXPECT_FALSE(Showdown::AskerWins(b, a, c.variation));
}

// In the joker rows the wild card fills the same gap on both sides. With "2S 9H JD" and "3C 9D JS"
// the 2 and the 3 each become a ten, giving 9-10-J twice. In "8H 9H 10H" the ten is itself the
// joker and can do no better than stand for a ten, which equals the queen doing so in "8S 9S QS".
INSTANTIATE_TEST_SUITE_P(Ties, TieTest,
                         testing::Values(TieCase{"AH KS QD", "AC KD QS", Variation::None},  // suits never rank
                                         TieCase{"9H 9S 2D", "9C 9D 2S", Variation::None},
                                         TieCase{"2D 7D 9D", "2S 7S 9S", Variation::Muflis},
                                         // a joker hand ties with the same natural hand
                                         TieCase{"AH 9S 9D", "9H 9C 9D", Variation::AK47},
                                         TieCase{"2S 9H JD", "3C 9D JS", Variation::LowJoker},
                                         TieCase{"8S 9S QS", "8H 9H 10H", Variation::HighJoker}));

TEST(HandEvaluatorTest, JokerNeverCopiesANaturalCard) {
    // With A♥ 9♥ natural the joker may not become a second A♥: the best is the pair of aces... or colour A-K-9.
    Hand hand = H("AH 9H 5S");  // LowJoker: 5♠ is wild
    HandValue v = HandEvaluator().Evaluate(hand, Variation::LowJoker);
    EXPECT_EQ(v.Name(), "Colour");
    // Equal strength with a natural A-K-9 shows that the joker became the king, the highest heart
    // not already in the hand.
    EXPECT_EQ(v.strength, HandEvaluator().Evaluate(H("AH KH 9H"), Variation::None).strength);
}

TEST(ShowdownTest, BestHandsKeepsEveryTieInOrder) {
    HandEvaluator e;
    std::vector<HandValue> hands = {e.Evaluate(H("2H 5S 7D"), Variation::None),
                                    e.Evaluate(H("AH KS QD"), Variation::None),
                                    e.Evaluate(H("AC KD QS"), Variation::None)};
    // The result holds positions in the input list, lowest first, and not the values themselves.
    EXPECT_EQ(Showdown::BestHands(hands, Variation::None), (std::vector<size_t>{1, 2}));
    // The same values serve for both calls, since these hands have no jokers; the variation passed
    // here turns the order round, so 7-5-2 wins alone.
    EXPECT_EQ(Showdown::BestHands(hands, Variation::Muflis), (std::vector<size_t>{0}));
}

TEST(ShowdownTest, SplitGivesTheRemainderToTheFirstWinner) {
    // 100 / 3 is 33 with 1 left over, so the first share is 34 and the shares still add up to the
    // pot.
    EXPECT_EQ(Showdown::SplitPot(100, 3), (std::vector<int64_t>{34, 33, 33}));
    EXPECT_EQ(Showdown::SplitPot(101, 2), (std::vector<int64_t>{51, 50}));
    EXPECT_EQ(Showdown::SplitPot(90, 1), (std::vector<int64_t>{90}));
    // With no winners there is nothing to divide by, and the list comes back empty.
    EXPECT_TRUE(Showdown::SplitPot(90, 0).empty());
}

}  // namespace
}  // namespace tp::server
