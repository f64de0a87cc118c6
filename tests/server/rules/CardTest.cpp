/*
 * Checks the JSON form of cards and the two deck sources, shuffled and fixed. Distinct reduces a
 * deck to its set of suit and rank pairs, so a size of 52 proves that no card is doubled. The
 * spread of the shuffle is judged by counting over many decks from one fixed seed.
 */
#include "server/rules/Card.h"
#include "server/rules/FixedDeckSource.h"
#include "server/rules/ShuffledDeckSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tp::server {
namespace {

TEST(CardTest, JsonBothWays) {
    Card c{Suit::Diamond, Card::QUEEN};
    EXPECT_EQ(c.ToJson().dump(), R"({"rank":"queen","type":"diamond"})");
    EXPECT_TRUE(c.ToJson(true).contains("var"));
    EXPECT_EQ(c.FaceName(), "diamond-queen");
    for (const auto& card : FullDeck())
        EXPECT_EQ(Card::FromJson(card.ToJson()), card);
}

TEST(CardTest, BadJsonIsRefused) {
    for (const char* text : {R"({"type":"heart"})", R"({"type":"heart","rank":"one"})",
                             R"({"type":"star","rank":"ace"})", R"({"type":1,"rank":"ace"})", R"([1,2])"}) {
        EXPECT_FALSE(Card::FromJson(nlohmann::json::parse(text)).has_value()) << text;
    }
}

std::set<std::pair<int, int>> Distinct(const std::vector<Card>& deck) {
    std::set<std::pair<int, int>> s;
    for (const auto& c : deck)
        s.insert({static_cast<int>(c.suit), c.rank});
    return s;
}

TEST(DeckTest, ShufflesArePermutations) {
    ShuffledDeckSource secure;
    auto a = secure.NextDeck();
    auto b = secure.NextDeck();
    EXPECT_EQ(a.size(), 52u);
    EXPECT_EQ(Distinct(a).size(), 52u);
    EXPECT_NE(a, b);  // 1 in 52! to fail
    // Equal seeds must give equal decks, or a seeded test could not be repeated.
    ShuffledDeckSource s1(7), s2(7);
    EXPECT_EQ(s1.NextDeck(), s2.NextDeck());
}

TEST(DeckTest, ShuffleMovesEveryCardEverywhere) {
    // Each card lands in the first slot about 1/52 of the time.
    ShuffledDeckSource seeded(11);
    std::vector<int> firstSlot(52, 0);
    for (int i = 0; i < 52000; ++i) {
        const Card c = seeded.NextDeck().front();
        // Ranks run from 2 to 14, so rank - 2 gives 0 to 12 inside a block of 13 per suit; an ace
        // takes the last place of its block.
        ++firstSlot[static_cast<size_t>(c.suit) * 13 + static_cast<size_t>(c.rank - 2)];
    }
    // 52000 decks over 52 cards make about 1000 each with a standard deviation near 31, so bounds
    // 200 away leave ample room for chance.
    EXPECT_GT(*std::min_element(firstSlot.begin(), firstSlot.end()), 800);
    EXPECT_LT(*std::max_element(firstSlot.begin(), firstSlot.end()), 1200);
}

TEST(DeckTest, FixedDeckPutsTheHandsFirst) {
    Hand h{Card{Suit::Spade, 14}, Card{Suit::Club, 2}, Card{Suit::Heart, 9}};
    auto deck = FixedDeckSource::DeckFromHands({h});
    EXPECT_EQ(Distinct(deck).size(), 52u);
    EXPECT_EQ(deck[0], h[0]);
    EXPECT_EQ(deck[2], h[2]);
    FixedDeckSource source({deck, FullDeck()});
    EXPECT_EQ(source.NextDeck(), deck);
    EXPECT_EQ(source.NextDeck(), FullDeck());
    // After its last deck the source starts again with the first.
    EXPECT_EQ(source.NextDeck(), deck);
}

}  // namespace
}  // namespace tp::server
