#include "server/api/SlotsMachine.h"

#include <gtest/gtest.h>

#include <set>

namespace tp::server {
namespace {

using Hand = SlotsMachine::Hand;

TEST(SlotsMachineTest, ClassifiesEveryHand) {
    struct Case {
        std::array<SlotsMachine::Card, 3> cards;
        Hand hand;
    };
    // suits: 0 heart, 1 spade, 2 club, 3 diamond
    const std::vector<Case> cases = {
        {{{{14, 0}, {14, 1}, {14, 2}}}, Hand::Trail},
        {{{{2, 0}, {2, 1}, {2, 3}}}, Hand::Trail},
        {{{{14, 1}, {13, 1}, {12, 1}}}, Hand::PureSequence},
        {{{{3, 2}, {14, 2}, {2, 2}}}, Hand::PureSequence},
        {{{{4, 0}, {2, 1}, {3, 0}}}, Hand::Sequence},
        {{{{12, 0}, {13, 1}, {14, 0}}}, Hand::Sequence},
        {{{{13, 0}, {14, 1}, {2, 0}}}, Hand::HighCard},  // K-A-2 is no sequence
        {{{{13, 3}, {14, 3}, {2, 3}}}, Hand::Colour},
        {{{{9, 3}, {2, 3}, {5, 3}}}, Hand::Colour},
        {{{{9, 3}, {9, 0}, {5, 3}}}, Hand::Pair},
        {{{{5, 1}, {9, 0}, {5, 3}}}, Hand::Pair},
        {{{{5, 1}, {9, 0}, {11, 3}}}, Hand::HighCard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlotsMachine::Classify(c.cards), c.hand)
            << SlotsMachine::CardText(c.cards[0]) << " " << SlotsMachine::CardText(c.cards[1]) << " "
            << SlotsMachine::CardText(c.cards[2]);
}

TEST(SlotsMachineTest, PaysTheConfiguredMultipliers) {
    SlotsMachine machine({2, 3, 4, 6, 10}, 1);
    EXPECT_EQ(machine.Multiplier(Hand::HighCard), 0);
    EXPECT_EQ(machine.Multiplier(Hand::Pair), 2);
    EXPECT_EQ(machine.Multiplier(Hand::Colour), 3);
    EXPECT_EQ(machine.Multiplier(Hand::Sequence), 4);
    EXPECT_EQ(machine.Multiplier(Hand::PureSequence), 6);
    EXPECT_EQ(machine.Multiplier(Hand::Trail), 10);
}

TEST(SlotsMachineTest, DealsThreeDistinctCardsRepeatablyFromASeed) {
    SlotsMachine first({}, 99), second({}, 99);
    std::map<Hand, int> seen;
    for (int i = 0; i < 2000; ++i) {
        auto a = first.Deal();
        auto b = second.Deal();
        std::set<std::string> texts;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(SlotsMachine::CardText(a.cards[k]), SlotsMachine::CardText(b.cards[k]));
            texts.insert(SlotsMachine::CardText(a.cards[k]));
        }
        EXPECT_EQ(texts.size(), 3u);
        EXPECT_EQ(a.hand, SlotsMachine::Classify(a.cards));
        ++seen[a.hand];
    }
    // Over 2000 deals every hand but the rarest shows up.
    EXPECT_GT(seen[Hand::Pair], 0);
    EXPECT_GT(seen[Hand::Colour], 0);
    EXPECT_GT(seen[Hand::Sequence], 0);
    EXPECT_GT(seen[Hand::HighCard], 1000);
}

TEST(SlotsMachineTest, CardAndHandTexts) {
    EXPECT_EQ(SlotsMachine::CardText({14, 0}), "heart-ace");
    EXPECT_EQ(SlotsMachine::CardText({10, 3}), "diamond-ten");
    EXPECT_EQ(SlotsMachine::CardText({2, 2}), "club-two");
    EXPECT_EQ(SlotsMachine::CardText({1, 2}), "");
    EXPECT_EQ(SlotsMachine::HandName(Hand::PureSequence), "Pure Sequence");
    EXPECT_EQ(SlotsMachine::HandName(Hand::Colour), "Colour");
}

}  // namespace
}  // namespace tp::server
