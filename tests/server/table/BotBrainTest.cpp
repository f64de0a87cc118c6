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

TEST(BotBrainTest, SteadyBotsLookFirstKeepPlayingAndShowWhenTwoAreLeft) {
    BotBrain brain(3);
    HandEvaluator e;
    BotView view;
    view.steady = true;
    view.amount = 200;
    view.chips = 100000;
    view.playersIn = 3;
    view.canSideShow = view.canForce = view.canRaise = true;
    EXPECT_EQ(brain.Decide(view), BotMove::ViewCards);
    view.hand = e.Evaluate(H("2H 5S 9D"), Variation::None);  // hopeless: a normal bot packs it often
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(brain.Decide(view), BotMove::Chaal);
    view.bets = BotView::STEADY_BETS;  // then it makes room
    EXPECT_EQ(brain.Decide(view), BotMove::Pack);
    view.playersIn = 2;
    EXPECT_EQ(brain.Decide(view), BotMove::Show);
    view.chips = 100;
    EXPECT_EQ(brain.Decide(view), BotMove::Pack);
}

// With a person in the game, steady bots let every game end by that person's choices or a show of two.
TEST_F(TableFixture, SteadyBotsAcceptSideShowsAndShowAgainstTheLastPlayer) {
    TableConfig c = Config();
    c.botsSteady = true;
    Open(c, {H("2C 5D 9S"), H("3C 6D 10S"), H("AH AS AD")}, 1);
    for (int i = 1; i <= 2; ++i) {
        store.SetBalance(Id(i), Balance{START_CHIPS, 5});
        ASSERT_TRUE(table->SeatBot(Info(i)));
    }
    StartGame();  // deal order p1, p2, p0: the bots act first, and each looks before its first stake
    for (int i = 0; i < 100 && TurnSeat() != 0; ++i)
        clock.RunNext();
    ASSERT_EQ(TurnSeat(), 0);
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(table->SeatList()[static_cast<size_t>(i)]->seen) << i;
    ASSERT_TRUE(Act(0, "view_cards"));
    ASSERT_TRUE(Act(0, "side_show"));  // asks p2, who accepts and loses to the trail
    for (int i = 0; i < 10 && table->Phase() == RoundPhase::SideShow; ++i)
        clock.RunNext();
    EXPECT_EQ((*Last("p0", "side_show_winner"))["response"][0]["playerId"], "p0");
    // Two are left: the bot asks for the show at its turn.
    for (int i = 0; i < 100 && table->GamesPlayed() == 0; ++i)
        clock.RunNext();
    EXPECT_NE(Last("p0", "user_show"), nullptr);
    // The pot: three boots, p1's and p2's seen chaals, p0's side show and p1's show; p0 put in 300 of it.
    EXPECT_EQ(Chips(0), START_CHIPS + 1100 - 300);
}

}  // namespace
}  // namespace tp::server::testing
