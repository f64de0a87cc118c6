/*
 * Checks an Andar Bahar round in two halves: how Deal turns an ordered deck into a joker, a run of
 * dealt cards and a winner, and how Returned turns that winner, the two stakes and a pay table
 * into chips. The dealing tests fix the deck order, so every outcome is known beforehand. The
 * payout test skips dealing and sets the winner by hand.
 */
#include "server/api/AndarBaharRound.h"

#include <gtest/gtest.h>

#include "server/rules/FixedDeckSource.h"
#include "server/support/HandText.h"

namespace tp::server {
namespace {

using Side = AndarBaharRound::Side;

TEST(AndarBaharRoundTest, DealsAlternatelyAndarFirstUntilTheJokersRank) {
    struct Case {
        const char* name;
        const char* front;  // the joker, then the cards in deal order
        // Counts the matching card but not the joker. In the first case 2S follows the match and
        // must stay undealt, so the count is 1.
        std::size_t dealt;
        Side winner;
    };
    const Case cases[] = {
        {"the first card matches", "7C 7H 2S", 1, Side::Andar},
        {"the first Bahar card matches", "KD 2H KS 3C", 2, Side::Bahar},
        {"a late Bahar card matches", "9S 2H 3C 4D 5S 6H 8C 10D JS QH 9D", 10, Side::Bahar},
        {"a late Andar card matches", "AH 2C 3D 4S 5H AS", 5, Side::Andar},
        {"a card of another suit and colour matches", "QH 2S QC", 2, Side::Bahar},
    };
    for (const Case& c : cases) {
        auto front = Cards(c.front);
        auto round = AndarBaharRound::Deal(FixedDeckSource::DeckStartingWith(front));
        ASSERT_TRUE(round) << c.name;
        EXPECT_EQ(round->joker, front[0]) << c.name;
        // Stops the test on a wrong count, because the loop below indexes the dealt cards up to
        // it.
        ASSERT_EQ(round->cards.size(), c.dealt) << c.name;
        for (std::size_t i = 0; i < c.dealt; ++i) {
            EXPECT_EQ(round->cards[i].card, front[i + 1]) << c.name << " card " << i;
            EXPECT_EQ(round->cards[i].side, i % 2 == 0 ? Side::Andar : Side::Bahar) << c.name << " card " << i;
        }
        EXPECT_EQ(round->winner, c.winner) << c.name;
    }
}

TEST(AndarBaharRoundTest, TheLastPossibleMatchIsFoundAndAShortDeckWithoutOneIsNoRound) {
    // The joker's three partners at the very end: 48 cards go out before the match.
    std::vector<Card> deck = {C("5H")};
    // Leaving out the joker's rank prevents an early match and keeps the deck at 52 cards: 1 + 48
    // + 3.
    for (const auto& card : FullDeck())
        if (card.rank != 5) deck.push_back(card);
    for (const char* last : {"5S", "5C", "5D"})
        deck.push_back(C(last));
    auto round = AndarBaharRound::Deal(deck);
    ASSERT_TRUE(round);
    EXPECT_EQ(round->cards.size(), 49u);
    EXPECT_EQ(round->cards.back().card, C("5S"));
    // The match is the 49th card, at index 48; even indexes belong to Andar.
    EXPECT_EQ(round->winner, Side::Andar);

    // The first deck runs out without another five, and the empty one has not even a joker.
    EXPECT_FALSE(AndarBaharRound::Deal(Cards("5H 2S 3C")));
    EXPECT_FALSE(AndarBaharRound::Deal({}));
}

TEST(AndarBaharRoundTest, OnlyTheWinningSidesStakeComesBackAtItsPayout) {
    const AndarBaharRound::PayTable pay;  // Andar 190 %, Bahar 200 %
    AndarBaharRound andar;
    andar.winner = Side::Andar;
    AndarBaharRound bahar;
    bahar.winner = Side::Bahar;
    struct Case {
        const AndarBaharRound& round;
        std::int64_t andarStake, baharStake, returned;
    };
    const Case cases[] = {
        {andar, 100, 0, 190},
        {andar, 101, 0, 191},  // 191.9 rounds down
        {andar, 109, 500, 207},
        {andar, 0, 500, 0},
        {bahar, 100, 0, 0},
        {bahar, 0, 333, 666},
        {bahar, 250, 100, 200},
        {andar, 999999999999999, 0, 1899999999999998},  // 1899999999999998.1 rounds down, no overflow
    };
    // With stakes 109 and 500 on an Andar win, 109 * 190 / 100 = 207.1 gives 207, and the Bahar
    // stake adds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(c.round.Returned({c.andarStake, c.baharStake}, pay), c.returned)
            << c.andarStake << " / " << c.baharStake;
    EXPECT_EQ(andar.Returned({150, 0}, {250, 200}), 375);
    EXPECT_EQ(bahar.Returned({0, 155}, {190, 150}), 232);  // 232.5 rounds down
}

}  // namespace
}  // namespace tp::server
