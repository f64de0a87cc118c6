/*
 * Calls the entry methods of a seat's state components directly and checks what they do to that
 * seat's view and to the table shared by all seats. A test seats its players, often starts a turn,
 * enters one state and then reads visibility, tint, timer fields or sounds. Where an entry
 * animates something, the engine is run for a set time and the scale is sampled. Seat 2 is the
 * local one, so several tests make the same call on seat 2 and on another seat and expect
 * different results on the table.
 */
#include "table/SeatsTestFixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace tp::test {
namespace {

class PlayerStatesTest : public SeatsFixture {
protected:
    // Index 0 is the entry to read, because the fixture puts a null in the second place of the
    // strip list.
    Color TintOf(std::size_t k) { return View(k).blackStrip[0]->color; }
    static float WinnerScale(const PlayerElements& seat) { return seat.winnerTextImage->GetNode().LocalScale().x; }
    // The second of running leaves the timer above zero, so a later check for exactly 0 can only
    // pass through a reset. The ASSERT needs a void function and, when it fails, leaves this
    // helper but not the calling test.
    void StartTurn(std::size_t k) {
        Seat(k).myTurnState->StartTimer();
        RunFor(1.0);
        ASSERT_TRUE(View(k).isTimerRunning);
    }
};

TEST_F(PlayerStatesTest, EverySeatStartsEmptyWithItsPartsFound) {
    for (std::size_t k = 0; k < GetPlayersWithPosition::SEATS; ++k) {
        PlayerController& c = Seat(k);
        EXPECT_EQ(c.pElements, &View(k));
        // The list type is spelled out because the state pointers have different types and have to
        // convert to the common base before one loop can walk them.
        for (Component* state : std::initializer_list<Component*>{
                 c.notSittingState, c.waitForGameToStartState, c.gameStartsState, c.waitForMyTurnState, c.myTurnState,
                 c.sideShowState, c.forceSideShowState, c.packState, c.potLimitOverState, c.gameWinState,
                 c.gameFinishedState, c.userShowState})
            EXPECT_NE(state, nullptr);
        EXPECT_EQ(c.myTurnState->playerElements, &View(k));
        EXPECT_FALSE(Shown(View(k).playerPanelGO));
        EXPECT_FALSE(Shown(View(k).cardsGO));
        EXPECT_EQ(View(k).profileImage->sprite, "avatar-empty");
        EXPECT_EQ(View(k).timerSlider->MaxValue(), MAX_TIMER);
        EXPECT_TRUE(View(k).playWinnerAnimation);
    }
    // The fixture has already given entry 1 the local position "1", yet the lookup yields null
    // until a player sits there.
    EXPECT_EQ(seatList->SeatOfPosition("1"), nullptr);
    SeatPlayer(1, "P1");
    EXPECT_EQ(seatList->SeatOfPosition("1"), &Seat(1));
    EXPECT_EQ(seatList->SeatOfPlayer("P1"), &Seat(1));
    // Leaving undoes both halves of seating: the panel is hidden and the player's id no longer
    // leads to a seat.
    Seat(1).notSittingState->NotSitting(false);
    EXPECT_FALSE(Shown(View(1).playerPanelGO));
    EXPECT_EQ(seatList->SeatOfPlayer("P1"), nullptr);
}

// --- leaving the turn

struct StopCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and free of
    // spaces and punctuation.
    const char* name;
    std::function<void(PlayerController&)> enter;
    // Whether the seat is active when it is seated; goes into the message as "isActive".
    bool active;
    // Whether the entry is expected to end the running turn and repaint the seat.
    bool stops;
};

class StopTurnTest : public PlayerStatesTest, public ::testing::WithParamInterface<StopCase> {};

// The timer flags, the timer value and the tint must all agree with the row. For SenderInactive
// the timer keeps its second or so and the tint stays packColor; for SenderActive the timer is
// back at 0 and the tint is playColor.
TEST_P(StopTurnTest, InactiveSeatsIgnoreAllButTheAskedSideShow) {
    const StopCase& c = GetParam();
    SeatPlayer(0, "P0", c.active);
    StartTurn(0);
    // Painted dark beforehand so that the tint shows whether the entry repainted the seat; without
    // this a seat already in playColor would pass either way.
    View(0).PackColor();
    c.enter(Seat(0));
    EXPECT_EQ(View(0).isTimerRunning, !c.stops);
    EXPECT_EQ(View(0).firstTimer, !c.stops);
    EXPECT_EQ(View(0).timer == 0.0f, c.stops);
    EXPECT_EQ(TintOf(0), c.stops ? table->playColor : table->packColor);
}

const auto SENDER = [](PlayerController& c) { c.sideShowState->SideShowSender(); };
const auto RECEIVER = [](PlayerController& c) { c.sideShowState->SideShowReceiver(); };
const auto FORCE_SENDER = [](PlayerController& c) { c.forceSideShowState->ForceSideShowSender(); };
const auto FORCE_RECEIVER = [](PlayerController& c) { c.forceSideShowState->ForceSideShowReceiver(); };
const auto POT_LIMIT = [](PlayerController& c) { c.potLimitOverState->PotLimitOver(); };

// Rows come in inactive and active pairs, where the inactive one changes nothing. The plain side
// show receiver is the exception: it stops the turn even when inactive, so it needs just that row.
INSTANTIATE_TEST_SUITE_P(Entries, StopTurnTest,
                         ::testing::Values(StopCase{"SenderInactive", SENDER, false, false},
                                           StopCase{"SenderActive", SENDER, true, true},
                                           StopCase{"ReceiverInactiveStillStops", RECEIVER, false, true},
                                           StopCase{"ForceSenderInactive", FORCE_SENDER, false, false},
                                           StopCase{"ForceSenderActive", FORCE_SENDER, true, true},
                                           StopCase{"ForceReceiverInactive", FORCE_RECEIVER, false, false},
                                           StopCase{"ForceReceiverActive", FORCE_RECEIVER, true, true},
                                           StopCase{"PotLimitInactive", POT_LIMIT, false, false},
                                           StopCase{"PotLimitActive", POT_LIMIT, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the local player's bottom area from any seat

struct BarCase {
    const char* name;
    std::function<void(PlayerController&)> enter;
    // Whether seat 2, the local player's, is active in the current game.
    bool localDealtIn;
    // Whether seat 2 packs before the other seat's state is entered.
    bool localPacked;
    // True expects chaalNONMenuGO, false expects tableInfoGO; exactly one of the two has to be up.
    bool preSelectionBar;
};

class LocalBarTest : public PlayerStatesTest, public ::testing::WithParamInterface<BarCase> {};

// The state is entered on seat 4, but the result is decided by seat 2. With PotLimitDealtIn seat 2
// is active and unpacked, so the pre-selection bar shows; with PotLimitSpectator it is inactive,
// so the table info shows instead.
TEST_P(LocalBarTest, AnotherSeatShowsThePreSelectionBarOnlyToADealtInPlayer) {
    const BarCase& c = GetParam();
    SeatPlayer(2, "P2", c.localDealtIn);
    SeatPlayer(4, "P4", true);
    if (c.localPacked) Seat(2).packState->UserPack();
    // Made in every row, packed or not, so that the last table call before the entry is the same
    // for all of them.
    table->UserPackLocally();
    c.enter(Seat(4));
    EXPECT_EQ(Shown(table->chaalNONMenuGO), c.preSelectionBar);
    EXPECT_EQ(Shown(table->tableInfoGO), !c.preSelectionBar);
    EXPECT_FALSE(Shown(table->chaalMenuGO));
}

const auto WAIT_FOR_TURN = [](PlayerController& c) { c.waitForMyTurnState->WaitForMyTurn(); };

// PotLimitAfterPacking shows that being dealt in is not enough: seat 2 is active there, but its
// pack takes the bar away.
INSTANTIATE_TEST_SUITE_P(Seats, LocalBarTest,
                         ::testing::Values(BarCase{"PotLimitDealtIn", POT_LIMIT, true, false, true},
                                           BarCase{"PotLimitSpectator", POT_LIMIT, false, false, false},
                                           BarCase{"PotLimitAfterPacking", POT_LIMIT, true, true, false},
                                           BarCase{"WaitForTurnDealtIn", WAIT_FOR_TURN, true, false, true},
                                           BarCase{"WaitForTurnSpectator", WAIT_FOR_TURN, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerStatesTest, OnlyTheLocalSeatTakesTheActionBarAndTheSideShowPanel) {
    SeatPlayer(2, "P2");
    SeatPlayer(0, "P0");
    // Seat 0 goes first, before the local seat has raised either element. The same two calls on
    // seat 2 below then have to bring up what these left hidden.
    Seat(0).myTurnState->MyTurn();
    Seat(0).sideShowState->SideShowReceiver();
    EXPECT_FALSE(Shown(table->chaalMenuGO));
    EXPECT_FALSE(Shown(table->sideShowPanelGO));

    Seat(2).myTurnState->MyTurn();
    EXPECT_TRUE(Shown(table->chaalMenuGO));
    Seat(2).sideShowState->SideShowReceiver();
    EXPECT_FALSE(Shown(table->chaalMenuGO));
    EXPECT_TRUE(Shown(table->chaalNONMenuGO));
    EXPECT_TRUE(Shown(table->sideShowPanelGO));

    // Rejoining during a side show keeps the panel up.
    Seat(2).waitForMyTurnState->WaitForMyTurnForSS();
    EXPECT_TRUE(Shown(table->sideShowPanelGO));
}

TEST_F(PlayerStatesTest, SideShowAnswerMarkPopsAndGoesAway) {
    SeatPlayer(2, "P2");
    table->OpenSideShowPanel();
    table->isSideShowSliderOn = true;
    // Raised by hand so that accepting has an opposite mark to clear.
    View(2).declineSideShowGO.Get()->SetActive(true);
    Seat(2).sideShowState->SideShowAccept();
    EXPECT_FALSE(table->isSideShowSliderOn);
    EXPECT_FALSE(Shown(table->sideShowPanelGO));
    EXPECT_FALSE(Shown(View(2).declineSideShowGO));
    EXPECT_TRUE(Shown(View(2).acceptSideShowGO));
    EXPECT_EQ(ScaleOf(View(2).acceptSideShowGO), 0.0f);
    // The mark has grown to full size by 1.05 s, is still full at 3.95 s and has shrunk to nothing
    // by 4.65 s.
    RunFor(1.05);
    EXPECT_NEAR(ScaleOf(View(2).acceptSideShowGO), 1.0f, 1e-4);
    RunFor(2.9);
    EXPECT_NEAR(ScaleOf(View(2).acceptSideShowGO), 1.0f, 1e-4);  // three seconds up
    RunFor(0.7);
    EXPECT_NEAR(ScaleOf(View(2).acceptSideShowGO), 0.0f, 1e-4);

    Seat(2).sideShowState->SideShowDecline();
    EXPECT_FALSE(Shown(View(2).acceptSideShowGO));
    EXPECT_TRUE(Shown(View(2).declineSideShowGO));
}

// --- game phases

TEST_F(PlayerStatesTest, DealAndWaitTintTheSeat) {
    // Seated as inactive, so the change to playColor below comes from the game starting and not
    // from how the player was seated.
    SeatPlayer(3, "P3", false);
    Seat(3).waitForGameToStartState->WaitForGameToStart();
    EXPECT_EQ(TintOf(3), table->packColor);
    EXPECT_EQ(View(3).blackSprites[0]->color, table->packColor);
    Seat(3).gameStartsState->GameStarts();
    EXPECT_EQ(TintOf(3), table->playColor);
    EXPECT_TRUE(Shown(View(3).cardsGO));
}

TEST_F(PlayerStatesTest, TurnStartArmsBothAlertsFromAnEmptyBar) {
    SeatPlayer(1, "P1");
    // A leftover value, so that reading 0 after the start proves the bar was reset.
    View(1).timerSlider->SetValue(7.0f);
    Seat(1).myTurnState->StartTimer();
    EXPECT_TRUE(View(1).isTimerRunning && View(1).firstTimer && View(1).secondTimer);
    EXPECT_EQ(View(1).timerSlider->Value(), 0.0f);
    // The bar counts elapsed seconds: two seconds give about 2.0 out of 20. The tolerance of 0.02
    // is a little more than one frame of 1/60 s.
    RunFor(2.0);
    EXPECT_NEAR(View(1).timerSlider->Value(), 2.0f, 0.02f);
}

class PackTest : public PlayerStatesTest, public ::testing::WithParamInterface<std::size_t> {};

// Runs once for the local seat and once for another. Packing locally hides the view button, keeps
// the seen mark and brings up the table info; packing at seat 0 does the reverse for all three.
TEST_P(PackTest, PackedSeatIsTintedBadgedAndOutOfTheTurn) {
    const std::size_t k = GetParam();
    SeatPlayer(2, "P2");
    SeatPlayer(0, "P0");
    StartTurn(k);
    PlayerElements& seat = View(k);
    // Both start visible so that whichever one the pack hides can be noticed.
    seat.seenGO.Get()->SetActive(true);
    seat.viewCardButton->GetNode().SetActive(true);
    table->NotMyTurn();

    Seat(k).packState->UserPack();
    EXPECT_EQ(TintOf(k), table->packColor);
    EXPECT_FALSE(seat.isTimerRunning);
    const bool local = k == 2;
    EXPECT_EQ(Shown(table->tableInfoGO), local);  // the local player is out of play
    EXPECT_EQ(Shown(seat.viewCardButton), !local);
    EXPECT_EQ(Shown(seat.seenGO), local);
    EXPECT_TRUE(Shown(seat.packGO));
    EXPECT_EQ(ScaleOf(seat.packGO), 0.0f);
    RunFor(0.55);
    EXPECT_NEAR(ScaleOf(seat.packGO), 1.0f, 1e-4);
    EXPECT_NEAR(seat.packGO.Get()->LocalRotation().z, 0.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Seats, PackTest, ::testing::Values(std::size_t{2}, std::size_t{0}));

TEST_F(PlayerStatesTest, WinnerBannerPlaysOncePerGame) {
    SeatPlayer(2, "P2");
    PlayerElements& seat = Local();
    StartTurn(2);
    // The banner is started from the winning card message first, ahead of the winner event. It
    // reaches full size within 1.05 s and is gone by 2.15 s.
    seat.Winner_Card(Entry({{"msg", "Trail"}}), 0);
    EXPECT_TRUE(Shown(seat.winGO));
    EXPECT_TRUE(Shown(seat.winnerTextGO));
    EXPECT_EQ(seat.winningCardText->GetText(), "Trail");
    EXPECT_FALSE(seat.isTimerRunning);
    RunFor(1.05);
    EXPECT_NEAR(WinnerScale(seat), 1.0f, 1e-4);
    RunFor(1.1);
    EXPECT_NEAR(WinnerScale(seat), 0.0f, 1e-4);

    // The winner event of the same game: no second banner, the rest still happens.
    seat.winGO.Get()->SetActive(false);
    StartTurn(2);
    table->NotMyTurn();
    Seat(2).gameWinState->Winner();
    EXPECT_FALSE(Shown(seat.winGO));
    EXPECT_FALSE(seat.isTimerRunning);
    EXPECT_TRUE(Shown(table->tableInfoGO));
    EXPECT_EQ(Plays("player-winner"), 1);

    // The next game plays it again.
    Seat(2).gameFinishedState->GameFinished();
    Seat(2).gameWinState->Winner();
    EXPECT_TRUE(Shown(seat.winGO));
    RunFor(1.05);
    EXPECT_NEAR(WinnerScale(seat), 1.0f, 1e-4);
}

TEST_F(PlayerStatesTest, AnotherSeatsWinSoundsNothingHere) {
    SeatPlayer(2, "P2");
    SeatPlayer(3, "P3");
    Seat(3).gameWinState->Winner();
    EXPECT_TRUE(Shown(View(3).winGO));
    EXPECT_EQ(Plays("player-winner"), 0);
}

TEST_F(PlayerStatesTest, GameFinishedOnEverySeatIsOneTableReset) {
    SeatPlayer(2, "P2");
    SeatPlayer(0, "P0");
    for (std::size_t k : {std::size_t{0}, std::size_t{2}}) {
        Seat(k).gameStartsState->GameStarts();
        // Both seats get the dealer mark, so that each has one for the reset to remove.
        View(k).UpdateDetailsUI(Entry({{"dealer", "1"}}), 0, true);
    }
    table->GetTotalAmountOnTable(600);
    // Gives the pot time to settle at 600. The ASSERT below ends the test if it has not, since a
    // later 0 would then prove nothing.
    RunFor(1.1);
    table->isGamePlaying = true;
    table->MyTurn();
    ASSERT_EQ(session->tempTotalAmountOnTable, 600);

    // Both seats finish the same game on one shared table, so the second call has to leave the
    // already reset table as it is.
    Seat(0).gameFinishedState->GameFinished();
    Seat(2).gameFinishedState->GameFinished();
    for (std::size_t k : {std::size_t{0}, std::size_t{2}}) {
        EXPECT_FALSE(Shown(View(k).cardsGO));
        EXPECT_FALSE(Shown(View(k).dealerGO));
        EXPECT_TRUE(Shown(View(k).playerPanelGO));  // still seated
    }
    EXPECT_EQ(session->tempTotalAmountOnTable, 0);
    EXPECT_FALSE(table->isGamePlaying);
    EXPECT_FALSE(Shown(table->totalAmountOnTableGO));
    EXPECT_FALSE(Shown(table->chaalMenuGO));
    EXPECT_TRUE(Shown(table->tableInfoGO));
}

TEST_F(PlayerStatesTest, ShowStopsTheTimerAndForceWinnerOnlyLogs) {
    SeatPlayer(2, "P2");
    StartTurn(2);
    table->MyTurn();
    Seat(2).userShowState->UserShow();
    EXPECT_FALSE(View(2).isTimerRunning);
    EXPECT_TRUE(Shown(table->chaalNONMenuGO));

    // The quiet call has to come before debug mode is switched on, or its line would already be in
    // the log.
    Seat(2).forceSideShowState->ForceSideShowWinner();
    EXPECT_FALSE(Logged("Force Winner"));  // debug lines only in debug mode
    session->isDebuging = true;
    Seat(2).forceSideShowState->ForceSideShowWinner();
    EXPECT_TRUE(Logged("Force Winner"));
}

}  // namespace
}  // namespace tp::test
