#include "server/rules/HandEvaluator.h"
#include "server/table/BotBrain.h"

#include "TableFixture.h"

namespace tp::server::testing {
namespace {

TEST(BotBrainTest, BlindBotsOnlyLookStakeOrPackAndMustLookAtMaxBlind) {
    BotBrain brain(1);
    BotView view;
    view.amount = 100;
    view.chips = 1000;
    view.playersIn = 3;
    for (int i = 0; i < 500; ++i) {
        const BotMove m = brain.Decide(view);
        EXPECT_TRUE(m == BotMove::ViewCards || m == BotMove::Chaal) << static_cast<int>(m);
    }
    view.blindCount = view.maxBlind;
    EXPECT_EQ(brain.Decide(view), BotMove::ViewCards);
}

TEST(BotBrainTest, StrongHandsStayAndHopelessOnesOftenPack) {
    BotBrain brain(2);
    HandEvaluator e;
    BotView view;
    view.amount = 200;
    view.chips = 100000;
    view.playersIn = 3;
    view.hand = e.Evaluate(H("AH AS AD"), Variation::None);
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(brain.Decide(view), BotMove::Pack);
    view.hand = e.Evaluate(H("2H 5S 9D"), Variation::None);
    int packs = 0;
    for (int i = 0; i < 200; ++i)
        packs += brain.Decide(view) == BotMove::Pack;
    EXPECT_GT(packs, 60);
    // In muflis the same weak cards are strong.
    view.variation = Variation::Muflis;
    view.hand = e.Evaluate(H("2H 5S 9D"), Variation::Muflis);
    for (int i = 0; i < 200; ++i)
        EXPECT_NE(brain.Decide(view), BotMove::Pack);
    // Short of chips, a bot can only pack.
    view.chips = 100;
    EXPECT_EQ(brain.Decide(view), BotMove::Pack);
}

}  // namespace
}  // namespace tp::server::testing
