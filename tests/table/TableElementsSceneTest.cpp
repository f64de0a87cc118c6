/*
 * Plays the table scene from the outside: server messages and taps go in, and the views, the
 * sounds and the events sent to the peer are read back. LocalTurn brings a test to the point where
 * the local player may act, and Tap then presses controls through the UI driver. Frames and
 * Seconds let the scene run between steps, so what is checked is the state after its updates.
 */
#include "table/TableTestKit.h"

#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTestDriver.h"
#include "startup/SocketConnectionChecker.h"
#include "table/State_My_Turn.h"

#include <gmock/gmock.h>

namespace tp::test {
namespace {

// The seat and table views as a player meets them in the shipped table scene, driven by server messages and taps.
class TableElementsSceneTest : public TableFixture {
protected:
    TableElementsSceneTest() : driver(engine) {}

    // The limits are set before the turn message arrives and lie far above the stake of 100, and
    // 5000 chips cover its double. Raising is therefore open on capped and uncapped tables alike.
    void LocalTurn(const std::string& tableType) {
        Open();
        Seat("2", {{"P2", "3"}, {"P3", "4"}});
        table->tableType = tableType;
        table->maxChaalLimit = 100000;
        table->maxTableLimit = 1000000;
        Deliver(Message(
            "user_turn",
            nlohmann::json::array({Player(
                "P1", "2",
                {{"turn", "1"}, {"amount", "100"}, {"chips", "5000"}, {"isBlind", "false"}, {"maxTimer", "20"}})})));
        ASSERT_TRUE(Shown(table->chaalMenuGO));
    }
    // The driver finds its target by node name. A control that is not there counts as a failed
    // tap.
    bool Tap(const Component* control) { return control != nullptr && driver.Click(control->GetNode().Name()); }

    UiTestDriver driver;
};

// The table's connection holder carries the connection marker, once, and it goes with the scene.
TEST_F(TableElementsSceneTest, TheConnectionHolderCarriesTheSocketMarker) {
    Open();
    auto markers = engine.FindObjectsOfType<SocketConnectionChecker>(true);
    ASSERT_EQ(markers.size(), 1u);
    // Comparing addresses shows that the marker sits on the very node that holds the connection,
    // not on a similar one.
    EXPECT_EQ(&markers.front()->GetNode(), &net->GetNode());
    engine.Scenes().LoadScene("MainMenuScene");
    Frames(2);
    EXPECT_TRUE(engine.FindObjectsOfType<SocketConnectionChecker>(true).empty());
}

TEST_F(TableElementsSceneTest, EverySeatOpensEmpty) {
    Open();
    for (std::size_t k = 0; k < GetPlayersWithPosition::SEATS; ++k) {
        EXPECT_FALSE(PanelShown(k)) << k;
        EXPECT_TRUE(SeatView(k)->playerID.empty());
        EXPECT_TRUE(SeatView(k)->playWinnerAnimation);
    }
    EXPECT_FALSE(Shown(table->totalAmountOnTableGO));
    EXPECT_EQ(table->variationSliderValue->MaxValue(), TableElements::VARIATION_COUNTDOWN);
}

class SceneRaiseTest : public TableElementsSceneTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SceneRaiseTest, TwoTapsOnPlusDoubleTheStakeOnceAndTheChaalSaysSo) {
    LocalTurn(GetParam());
    ASSERT_TRUE(table->increaseButton->Interactable());
    EXPECT_TRUE(Tap(table->increaseButton));
    // The frame between the taps lets the first one take effect, so the second meets the button in
    // its new state.
    Frames(1);
    Tap(table->increaseButton);  // off by now: a second doubling is not possible
    Frames(1);
    EXPECT_EQ(table->amountMultiplier, 2);
    EXPECT_EQ(table->tempAmount, 200);
    EXPECT_TRUE(table->decreaseButton->Interactable());

    // Earlier events are dropped so that the list holds just what this tap sends. The body is
    // encrypted on the way out and carries the multiplier as text, not as a number.
    peer->ClearEmits();
    EXPECT_TRUE(Tap(table->chaalButton));
    Frames(1);
    ASSERT_EQ(peer->EmitNames(), std::vector<std::string>{"play_chaal"});
    const auto body = nlohmann::json::parse(Decrypt(*peer->Emits()[0].body));
    EXPECT_EQ(body.at("multiplier"), "2");
}

INSTANTIATE_TEST_SUITE_P(Tables, SceneRaiseTest, ::testing::Values("nolimit", "limit"),
                         [](const auto& info) { return info.param; });

TEST_F(TableElementsSceneTest, TheLocalTurnTicksOnceAtSeventyPercent) {
    LocalTurn("nolimit");
    PlayerElements& local = *SeatView(2);
    EXPECT_TRUE(local.isTimerRunning);
    // The turn lasts 20 seconds, so 70 % is reached at 14: nothing at 13.9, the tick by 14.1. Five
    // more seconds lead to 19.1, past the 90 % mark at 18 but before the turn runs out.
    Seconds(13.9);
    EXPECT_FALSE(PlayedSound("timer-tick-tok.wav"));
    Seconds(0.2);
    EXPECT_TRUE(PlayedSound("timer-tick-tok.wav"));
    Seconds(5.0);  // past 90 %: the second alert is silent
    int ticks = 0;
    for (const auto& clip : Played())
        ticks += clip == "timer-tick-tok.wav";
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(local.secondTimer);
}

}  // namespace
}  // namespace tp::test
