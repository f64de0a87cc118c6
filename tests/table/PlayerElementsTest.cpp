/*
 * Checks one seat of the table at a time: its turn timer, the fields and labels fed by message
 * entries, its cards, chip movements, chat bubble and emptying. Most tests seat players through
 * the fixture, change a PlayerElements directly or with an entry, then run the clock and read the
 * result. View 2 is the local player's seat, and several rules differ there because its values
 * also reach the table and the session. Timed effects are checked shortly before and after the
 * moment they should change.
 */
#include "table/SeatsTestFixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace tp::test {
namespace {

using ::testing::HasSubstr;

class PlayerElementsTest : public SeatsFixture {
protected:
    // Expected labels are built with the session's own formatter, so the tests check which number
    // reaches a label and not how it is written. Short is the form on seats, Full the one for
    // amounts on the table.
    std::string Short(std::int64_t n) const { return session->format->FormatNumber(n); }
    std::string Full(std::int64_t n) const { return session->format->FormatNumberOnTable(n); }
};

// --- turn timer

struct AlertCase {
    const char* name;
    std::size_t seat;
    float resumeAt;             // fraction of the turn already gone when the timer starts
    double runSeconds;          // how long it then runs (at least one frame)
    int ticks;                  // "timer-tick-tok" sounds (local seat only) and vibrations
    bool firstLeft;             // the 70 % alert still to come
    bool secondLeft;            // the 90 % alert still to come
    std::optional<Color> fill;  // the bar's fill after the last frame (mid-flash: not checked)
};

class TimerAlertTest : public PlayerElementsTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(TimerAlertTest, AlertsFireByTheShareOfTheTurnGone) {
    const AlertCase& c = GetParam();
    SeatPlayer(0, "P0");
    SeatPlayer(2, "P2");
    PlayerElements& seat = View(c.seat);
    Seat(c.seat).myTurnState->StartTimer();
    // The elapsed time is set after the start, so the timer resumes partway through the turn, as
    // for a player who joins during it.
    seat.timer = c.resumeAt * MAX_TIMER;
    const int vibrationsBefore = vibration.Count();
    RunFor(c.runSeconds);

    EXPECT_EQ(Plays("timer-tick-tok"), c.ticks);
    EXPECT_EQ(vibration.Count() - vibrationsBefore, c.ticks);
    // These flags mean an alert is still to come, so false says it has fired.
    EXPECT_EQ(seat.firstTimer, c.firstLeft);
    EXPECT_EQ(seat.secondTimer, c.secondLeft);
    if (c.fill) {
        EXPECT_EQ(seat.timerColorSliderImage->color, *c.fill);
    }
    EXPECT_TRUE(Shown(seat.turnAnimationGO));
    // Running out does not stop the timer by itself: the case that resumes at 95 % and runs two
    // more seconds goes past the full turn and is still running.
    EXPECT_TRUE(seat.isTimerRunning);
}

// Sound and vibration belong to the first alert alone. A fresh turn run to 95 % passes both alerts
// but ticks once, and one resumed at 95 % turns red without a tick and leaves the first alert
// unfired for good. Another seat flashes in the same way but silently. By these cases 15 seconds
// is 75 % of a turn, so a full turn lasts 20.
INSTANTIATE_TEST_SUITE_P(
    Turns, TimerAlertTest,
    ::testing::Values(
        AlertCase{"BeforeSeventyPercentNothing", 2, 0.5f, SeatsFixture::FRAME, 0, true, true, Color::Green()},
        AlertCase{"ResumedAtEightyFiresTheFirstAtOnce", 2, 0.8f, SeatsFixture::FRAME, 1, false, true, Color::Black()},
        AlertCase{"ResumedAtNinetyFiveSkipsTheFirst", 2, 0.95f, SeatsFixture::FRAME, 0, true, false, Color::Red()},
        AlertCase{"SkippedFirstNeverComesLater", 2, 0.95f, 2.0, 0, true, false, std::nullopt},
        AlertCase{"FreshTurnReachesSeventyFivePercent", 2, 0.0f, 15.0, 1, false, true, std::nullopt},
        AlertCase{"FreshTurnReachesNinetyFivePercent", 2, 0.0f, 19.0, 1, false, false, std::nullopt},
        AlertCase{"AnotherSeatFlashesWithoutSound", 0, 0.8f, SeatsFixture::FRAME, 0, false, true, Color::Black()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerElementsTest, StoppedTimerIsEmptyAndStopsFlashing) {
    SeatPlayer(2, "P2");
    PlayerElements& seat = Local();
    Seat(2).myTurnState->StartTimer();
    // Past the first alert but short of the second, so the bar is flashing when the stop comes.
    seat.timer = 0.8f * MAX_TIMER;
    Frames(3);
    ASSERT_NE(seat.timerColorSliderImage->color, Color::Green());  // flashing

    // The timer is started through one state and stopped through another; both work on the same
    // PlayerElements, whose fields are checked below.
    Seat(2).waitForMyTurnState->StopTimer();
    // A flash step still scheduled after the stop would recolour the bar within this second.
    RunFor(1.0);
    EXPECT_FALSE(seat.isTimerRunning);
    // Both alert flags are down after a stop, so a stopped timer has no alert pending.
    EXPECT_FALSE(seat.firstTimer);
    EXPECT_FALSE(seat.secondTimer);
    EXPECT_EQ(seat.timer, 0.0f);
    EXPECT_EQ(seat.timerSlider->Value(), 0.0f);
    EXPECT_EQ(seat.timerColorSliderImage->color, Color::Green());
    EXPECT_EQ(seat.timerHandleColorSliderImage->color, Color::Green());
    EXPECT_FALSE(Shown(seat.turnAnimationGO));
}

// --- entries

struct ChipsCase {
    const char* name;
    std::size_t seat;
    bool updateLabel;
};

class ChipsTest : public PlayerElementsTest, public ::testing::WithParamInterface<ChipsCase> {};

TEST_P(ChipsTest, ChipsReachTheLabelOnlyWithTheFlag) {
    const ChipsCase& c = GetParam();
    SeatPlayer(0, "P0", true, "100");
    SeatPlayer(2, "P2", true, "100");
    // Set to a known value, so that the cases for seat 0 can show that it stays untouched.
    session->localPlayerChips = 100;
    PlayerElements& seat = View(c.seat);
    const std::string labelBefore = seat.chipsText->GetText();

    seat.UpdateDetailsUI(Entry({{"chips", "7500"}}), 0, c.updateLabel);

    EXPECT_EQ(seat.chips, "7500");
    // Without the flag previousChips keeps 100, the balance still on the label. CountWinnings
    // later counts from that value, so it must not move ahead of what the player sees.
    EXPECT_EQ(seat.previousChips, c.updateLabel ? "7500" : "100");
    EXPECT_EQ(seat.chipsText->GetText(), c.updateLabel ? Short(7500) : labelBefore);
    EXPECT_EQ(session->localPlayerChips, c.seat == 2 ? 7500 : 100);
}

INSTANTIATE_TEST_SUITE_P(Seats, ChipsTest,
                         ::testing::Values(ChipsCase{"LocalWithLabel", 2, true},
                                           ChipsCase{"LocalWithoutLabel", 2, false},
                                           ChipsCase{"OtherWithLabel", 0, true},
                                           ChipsCase{"OtherWithoutLabel", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerElementsTest, ValueThatDoesNotParseIsSkippedAloneAndTheRestOfTheEntryApplies) {
    SeatPlayer(0, "P0", true, "100");
    PlayerElements& seat = View(0);
    // Each key is read on its own. \"12x\" is refused as a whole and not read as 12, so chips
    // stays 100. Booleans are accepted in any case and as 1, while \"maybe\" leaves isActive as it
    // was.
    seat.UpdateDetailsUI(Entry({{"maxTimer", "abc"},
                                {"chips", "12x"},
                                {"forcesideshow", ""},
                                {"position", "3"},
                                {"sittingTable", "TRUE"},
                                {"amount", "-"},
                                {"isActive", "maybe"},
                                {"isBlind", "False"},
                                {"dealer", "1"},
                                {"turn", "1"},
                                {"name", "Asha"}}),
                         0, true);

    EXPECT_EQ(seat.maxTimer, MAX_TIMER);
    EXPECT_EQ(seat.chips, "100");
    EXPECT_EQ(seat.chipsText->GetText(), Short(100));
    EXPECT_TRUE(seat.isActive);
    EXPECT_EQ(seat.position, "3");
    EXPECT_TRUE(seat.sittingTable);
    EXPECT_FALSE(seat.isBlind);
    EXPECT_TRUE(seat.isDealer);
    EXPECT_TRUE(Shown(seat.dealerGO));
    EXPECT_EQ(seat.turn, "1");
    EXPECT_EQ(seat.nameText->GetText(), URL::TrimNameForOthers("Asha", false, ""));
    // A refused value leaves its key in the log, which is the only trace of it, since the seat
    // just keeps the old value.
    EXPECT_TRUE(Logged("\"chips\""));
    EXPECT_TRUE(Logged("\"isActive\""));
    EXPECT_TRUE(Logged("\"maxTimer\""));
}

TEST_F(PlayerElementsTest, TableAndSessionValuesComeOnlyFromTheLocalSeat) {
    SeatPlayer(0, "P0");
    SeatPlayer(2, "P2");
    const nlohmann::json entry = {{"maxBlind", "4"},      {"forceDeduct", "3"}, {"amount", "250"},
                                  {"forcesideshow", "7"}, {"isBlind", "false"}, {"chips", "9000"}};

    // The other seat stores the amount for itself, while the table and the session keep the values
    // they had before the entry.
    View(0).UpdateDetailsUI(Entry(entry), 0, true);
    EXPECT_EQ(View(0).amount, "250");
    EXPECT_EQ(table->maxNumberOfBlind, "");
    EXPECT_EQ(table->forceDeduct, 0);
    EXPECT_EQ(table->amount, 1);
    EXPECT_EQ(session->forceDeduct, 0);
    EXPECT_EQ(session->localPlayerChips, 5000);
    EXPECT_TRUE(session->isBlind);

    // The very same entry now goes to the local seat, so any difference comes from the seat and
    // not from the data.
    Local().UpdateDetailsUI(Entry(entry), 0, true);
    EXPECT_EQ(table->maxNumberOfBlind, "4");
    EXPECT_EQ(table->maxNumberOfBlindText->GetText(), "4");
    EXPECT_EQ(table->forceDeduct, 3);
    EXPECT_EQ(table->forceDeductText->GetText(), "3");
    EXPECT_EQ(session->forceDeduct, 3);
    EXPECT_EQ(table->amount, 250);
    // Both amounts start from the entry's 250, so a raise left over from an earlier turn does not
    // carry on.
    EXPECT_EQ(table->tempAmount, 250);
    EXPECT_EQ(table->chaalAmountText->GetText(), Full(250));
    EXPECT_EQ(table->chaalNONAmountText->GetText(), Full(250));
    EXPECT_EQ(table->forceSideShowCountText->GetText(), Short(7));
    EXPECT_EQ(session->localPlayerForceSideshow, 7);
    EXPECT_EQ(session->localPlayerChips, 9000);
    EXPECT_FALSE(session->isBlind);
}

TEST_F(PlayerElementsTest, DealerAndVariationMarksFollowTheirKeys) {
    SeatPlayer(0, "P0");
    SeatPlayer(2, "P2");
    PlayerElements& other = View(0);
    other.UpdateDetailsUI(Entry({{"dealer", "1"}, {"variation", "1"}}), 0, true);
    EXPECT_TRUE(Shown(other.dealerGO));
    EXPECT_TRUE(Shown(other.selectingVariationGO));
    other.UpdateDetailsUI(Entry({{"chips", "10"}}), 0, true);  // absent keys keep both
    EXPECT_TRUE(Shown(other.dealerGO));
    EXPECT_TRUE(Shown(other.selectingVariationGO));
    other.UpdateDetailsUI(Entry({{"dealer", "0"}, {"variation", "0"}}), 0, true);
    EXPECT_FALSE(Shown(other.dealerGO));
    EXPECT_FALSE(other.isDealer);
    EXPECT_FALSE(Shown(other.selectingVariationGO));

    // Switched off first, so that the entry can be seen to open it. For the local seat a variation
    // mark opens the choice itself, while other seats only show that their player is choosing.
    table->selectVariationCanvas->GetNode().SetActive(false);
    Local().UpdateDetailsUI(Entry({{"variation", "1"}}), 0, true);
    EXPECT_TRUE(Shown(table->selectVariationCanvas));
    EXPECT_FALSE(Shown(Local().selectingVariationGO));
}

TEST_F(PlayerElementsTest, IndexOutsideTheMessageChangesNothing) {
    SeatPlayer(0, "P0", true, "100");
    // The message holds one entry, so index 1 lies just past the end and -1 just before the start.
    View(0).UpdateDetailsUI(Entry({{"chips", "9"}}), 1, true);
    View(0).AssignTurnAmount(Entry({{"amount", "9"}}), -1, false, false);
    EXPECT_EQ(View(0).chips, "100");
    EXPECT_FALSE(Shown(View(0).turnAmountGo));
}

// --- last bet

struct TurnAmountCase {
    const char* name;
    bool blind;
    bool rejoin;
    bool preAmount;
    bool hindi;
    std::string caption;
    std::int64_t shown;
};

class TurnAmountTest : public PlayerElementsTest, public ::testing::WithParamInterface<TurnAmountCase> {};

TEST_P(TurnAmountTest, CaptionAndAmountOfTheLastBet) {
    const TurnAmountCase& c = GetParam();
    SeatPlayer(0, "P0");
    SetLanguage(c.hindi ? SettingsKeys::LANGUAGE_HINDI : SettingsKeys::LANGUAGE_DEFAULT);
    PlayerElements& seat = View(0);
    // Set directly, because the entry carries only the number of blinds played and not whether the
    // player is still blind.
    seat.isBlind = c.blind;
    // The entry carries both amounts, 400 and 200, so the label shows which of them the preAmount
    // flag picked.
    seat.AssignTurnAmount(Entry({{"amount", "400"}, {"preAmount", "200"}, {"blind", "3"}}), 0, c.rejoin, c.preAmount);
    EXPECT_TRUE(Shown(seat.turnAmountGo));
    EXPECT_EQ(seat.turnTypeText->GetText(), c.caption);
    // Caption and font have to change together, since each language has its own font.
    EXPECT_EQ(seat.turnTypeText->font, c.hindi ? session->hindiFont : session->englishFont);
    EXPECT_EQ(seat.turnAmountText->GetText(), Short(c.shown));
}

// A blind player's caption carries the count from the entry, \"Blind 3\", but a rejoin drops the
// number. A seen player gets the chaal caption without a count. The amount depends on preAmount
// alone: RejoinBlind shows 200, RejoinSeen 400.
INSTANTIATE_TEST_SUITE_P(Bets, TurnAmountTest,
                         ::testing::Values(TurnAmountCase{"BlindWithCount", true, false, false, false, "Blind 3", 400},
                                           TurnAmountCase{"SeenChaal", false, false, false, false, "Chaal", 400},
                                           TurnAmountCase{"RejoinBlind", true, true, true, false, "Blind", 200},
                                           TurnAmountCase{"RejoinSeen", false, true, false, false, "Chaal", 400},
                                           TurnAmountCase{"HindiBlindWithCount", true, false, false, true,
                                                          "Bla''\x9AN@ 3", 400},
                                           TurnAmountCase{"HindiChaal", false, false, true, true, "cal", 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerElementsTest, NoAmountNoLastBet) {
    SeatPlayer(0, "P0");
    // A blind count without an amount is not a bet to show, so the panel stays hidden.
    View(0).AssignTurnAmount(Entry({{"blind", "2"}}), 0, false, false);
    EXPECT_FALSE(Shown(View(0).turnAmountGo));
}

// --- cards

nlohmann::json Hand(bool jokers) {
    nlohmann::json a = {{"type", "spade"}, {"rank", "A"}};
    nlohmann::json b = {{"type", "heart"}, {"rank", "K"}};
    nlohmann::json c = {{"type", "club"}, {"rank", "2"}};
    // Marks the first and third cards but not the middle one, so a test can tell a reveal of the
    // marked cards from a reveal of the whole hand.
    if (jokers) {
        a["var"] = "1";
        c["var"] = "1";
    }
    return nlohmann::json::array({a, b, c});
}

TEST_F(PlayerElementsTest, FacesBySpriteNameAndAFlipOnPlainTables) {
    SeatPlayer(2, "P2");
    table->tableType = "limit";
    PlayerElements& seat = Local();
    nlohmann::json cards = Hand(false);
    cards[2] = {{"type", "star"}, {"rank", "1"}};  // no such face: the card keeps its picture
    // Both are shown by hand, so that assigning the cards can be seen to hide them.
    seat.viewCardButton->GetNode().SetActive(true);
    seat.seenGO.Get()->SetActive(true);
    seat.AssignCards(Entry({{"cards", cards}}), 0, false, false);
    EXPECT_EQ(seat.localCardsImage[0]->sprite, "spade-A");
    EXPECT_EQ(seat.localCardsImage[1]->sprite, "heart-K");
    EXPECT_EQ(seat.localCardsImage[2]->sprite, "card-back");
    EXPECT_FALSE(Shown(seat.viewCardButton));
    EXPECT_FALSE(Shown(seat.seenGO));
    // Long enough for a whole flip, so an angle of 0 means that none was started.
    RunFor(1.2);
    EXPECT_EQ(seat.cardMainPanel[0].Get()->LocalRotation().y, 0.0f);  // no auto view, no flip

    seat.AssignCards(Entry({{"cards", Hand(false)}}), 0, true, true);
    // By now the flip is over and the third card is in its pop; the further 1.5 seconds below
    // bring every card back to its normal size.
    RunFor(1.2);
    EXPECT_NEAR(seat.cardMainPanel[2].Get()->LocalRotation().y, 180.0f, 1e-3);
    EXPECT_GT(ScaleOf(seat.cardMainPanel[2]), 1.0f);  // the pop of the third card runs after its pause
    RunFor(1.5);
    for (const NodeHandle& card : seat.cardMainPanel)
        EXPECT_NEAR(ScaleOf(card), 1.0f, 1e-4);
}

struct FlipCase {
    const char* name;
    std::string tableType;
    nlohmann::json entry;
    bool flips;
};

class FlipTest : public PlayerElementsTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipTest, WhichCardListsFlip) {
    const FlipCase& c = GetParam();
    SeatPlayer(0, "P0");
    table->tableType = c.tableType;
    // No case brings a readable face, so the picture stays the back in all of them. What decides
    // the flip is that the cards key is present and the table type is known: an empty list flips,
    // a missing key does not, and neither does an empty type.
    View(0).AssignCards(Entry(c.entry), 0, true, false);
    RunFor(1.2);
    for (const NodeHandle& card : View(0).cardMainPanel)
        EXPECT_NEAR(card.Get()->LocalRotation().y, c.flips ? 180.0f : 0.0f, 1e-3);
    EXPECT_EQ(View(0).localCardsImage[0]->sprite, "card-back");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FlipTest,
    ::testing::Values(FlipCase{"EmptyListStillFlips", "nolimit", {{"cards", nlohmann::json::array()}}, true},
                      FlipCase{"NoCardsKeyNothing", "nolimit", {{"chips", "1"}}, false},
                      FlipCase{"UnknownTableTypeNoFlip", "", {{"cards", nlohmann::json::array()}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerElementsTest, JokerOfAVariationGameIsRevealedOnce) {
    SeatPlayer(0, "P0");
    table->tableType = "variation_limit";
    PlayerElements& seat = View(0);
    seat.AssignCards(Entry({{"cards", Hand(true)}}), 0, true, false);
    // The marks are set as soon as the cards are assigned, while the joker pictures wait for the
    // end of the flip.
    EXPECT_TRUE(seat.isVarCard[0] && !seat.isVarCard[1] && seat.isVarCard[2]);
    RunFor(0.9);
    for (const NodeHandle& joker : seat.jokerCardsGO)
        EXPECT_FALSE(Shown(joker));  // still flipping

    // 1.2 seconds in all, the same time after which a plain flip is complete.
    RunFor(0.3);
    EXPECT_TRUE(Shown(seat.jokerCardsGO[0]));
    EXPECT_FALSE(Shown(seat.jokerCardsGO[1]));
    EXPECT_TRUE(Shown(seat.jokerCardsGO[2]));
    // Revealing uses up the marks. Left set, they would bring the jokers back on the next flip of
    // this seat.
    EXPECT_FALSE(seat.isVarCard[0] || seat.isVarCard[1] || seat.isVarCard[2]);
    // Only the revealed jokers grow; the unmarked middle card keeps its size.
    EXPECT_GT(ScaleOf(seat.cardMainPanel[0]), 1.2f);
    EXPECT_NEAR(ScaleOf(seat.cardMainPanel[1]), 1.0f, 1e-4);
    RunFor(2.5);
    for (const NodeHandle& card : seat.cardMainPanel)
        EXPECT_NEAR(ScaleOf(card), 1.0f, 1e-4);

    // The marks were used up: flipping the same hand again reveals nothing more.
    for (const NodeHandle& joker : seat.jokerCardsGO)
        joker.Get()->SetActive(false);
    seat.AutoViewCards();
    // This hand has no var keys, so a joker shown now could come only from marks of the earlier
    // hand.
    seat.AssignCards(Entry({{"cards", Hand(false)}}), 0, true, false);
    RunFor(2.0);
    for (const NodeHandle& joker : seat.jokerCardsGO)
        EXPECT_FALSE(Shown(joker));
}

TEST_F(PlayerElementsTest, CardsAfterDelayComeTwoSecondsLaterFromACopy) {
    SeatPlayer(0, "P0");
    table->tableType = "variation_nolimit";
    PlayerElements& seat = View(0);
    {
        TableResponseData message = Entry({{"cards", Hand(true)}});
        seat.AssignCardsAfterDelay(message, 0, true, false);
    }  // the message is gone before the delay ends
    // 1.9 and then 0.2 seconds step over the two-second delay. The flip starts only after it, so
    // the jokers need another 1.2 seconds.
    RunFor(1.9);
    EXPECT_EQ(seat.localCardsImage[0]->sprite, "card-back");
    RunFor(0.2);
    EXPECT_EQ(seat.localCardsImage[0]->sprite, "spade-A");
    RunFor(1.2);
    EXPECT_TRUE(Shown(seat.jokerCardsGO[0]));
    EXPECT_TRUE(Shown(seat.jokerCardsGO[2]));
}

// --- stake, winnings, chat

TEST_F(PlayerElementsTest, StakeTokenFliesThenThePotCountsUp) {
    SeatPlayer(1, "P1");
    PlayerElements& seat = View(1);
    table->totalAmountOnTableGO.Get()->SetActive(true);
    // 300 is the pot after the bet and 100 the stake that flies: the token shows 100, and the pot
    // takes 300 when it lands.
    seat.MoveChips(seat.bootAmountTransform, table->totalAmountOnTableGO, 300, 100);
    EXPECT_EQ(seat.chipsCanvasGroup->alpha, 1.0f);
    EXPECT_EQ(seat.chipsMovementText->GetText(), Short(100));
    RunFor(0.5);
    EXPECT_EQ(table->totalAmountOnTable, 0);  // still flying
    RunFor(0.4);
    EXPECT_EQ(seat.chipsCanvasGroup->alpha, 0.0f);
    // The stored pot changes at the landing, between 0.5 and 0.9 seconds. The label counts up to
    // it afterwards and is therefore read a second later.
    EXPECT_EQ(table->totalAmountOnTable, 300);
    RunFor(1.1);
    EXPECT_EQ(table->totalAmountOnTableText->GetText(), Full(300));
    EXPECT_EQ(session->tempTotalAmountOnTable, 300);
}

struct WinningsCase {
    const char* name;
    std::string previous;
    std::string chips;
    bool countsUp;
};

class WinningsTest : public PlayerElementsTest, public ::testing::WithParamInterface<WinningsCase> {};

TEST_P(WinningsTest, TheLabelEndsOnTheNewBalance) {
    const WinningsCase& c = GetParam();
    SeatPlayer(0, "P0");
    PlayerElements& seat = View(0);
    seat.previousChips = c.previous;
    seat.chips = c.chips;
    // No formatted number reads like this, so a label that was never written fails the last check.
    // That matters for the case whose new balance is zero.
    seat.chipsText->SetText("old");
    seat.CountWinnings();
    Frames(2);
    const std::int64_t target = std::stoll(c.chips);
    // Two frames into the count from 1000 to 90000 the label must still be on its way. For the
    // other cases only the final text is checked.
    if (c.countsUp) {
        EXPECT_NE(seat.chipsText->GetText(), Short(target));
    }
    RunFor(1.1);
    EXPECT_EQ(seat.chipsText->GetText(), Short(target));
}

INSTANTIATE_TEST_SUITE_P(Balances, WinningsTest,
                         ::testing::Values(WinningsCase{"CountsUpFromTheOldBalance", "1000", "90000", true},
                                           WinningsCase{"AllInWinnerFromZeroGetsTheBalanceAtOnce", "0", "90000", false},
                                           WinningsCase{"NewBalanceZeroIsWritten", "1000", "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerElementsTest, ChatBubbleStaysFiveSecondsAfterTheLastMessage) {
    SeatPlayer(3, "P3");
    PlayerElements& seat = View(3);
    seat.DisplayChatHead("hello");
    RunFor(3.0);
    seat.DisplayChatHead("again");
    // Six seconds after the first message but only three after the second. The bubble is still
    // there only if the second message restarted the wait; at 5.1 seconds after it the bubble is
    // gone.
    RunFor(3.0);
    EXPECT_TRUE(Shown(seat.chatHeadPanel));
    EXPECT_EQ(seat.chatText->GetText(), "again");
    RunFor(2.1);
    EXPECT_FALSE(Shown(seat.chatHeadPanel));
}

TEST_F(PlayerElementsTest, PlayerWrittenTextIsShownLiterally) {
    SeatPlayer(3, "P3");
    PlayerElements& seat = View(3);
    // On a rich label even a tag rebuilt from the pieces of a nested one is taken out.
    auto* rich = seat.chatText->GetNode().AddComponent<RichText>();
    // Taking the inner tag out of the nested part leaves a new complete colour tag, so one pass is
    // not enough and removal has to repeat until no tag is left. A single run shows that no colour
    // or size took effect.
    TableElements::SetPlayerText(rich, "<size=90>big</size> <<color=#FF0000>color=#FF0000>red");
    EXPECT_EQ(rich->GetText(), "big red");
    EXPECT_EQ(rich->Runs().size(), 1u);

    // A plain label keeps the text as typed, cut to 200 bytes on a character boundary.
    std::string longText(199, 'a');
    // The text is now 202 bytes long, and a cut at 200 would leave one byte of the last character.
    // The whole character goes instead, which leaves 199.
    longText += "\xE0\xA4\x95";  // a three-byte character across the limit
    seat.DisplayChatHead(longText);
    EXPECT_EQ(seat.chatText->GetText(), std::string(199, 'a'));
    seat.UpdateDetailsUI(Entry({{"name", "<b>Raj</b>"}, {"tempname", "x"}}), 0, true);
    // The name label is plain, so the tags stay in as ordinary characters and only the usual
    // trimming applies.
    EXPECT_EQ(seat.nameText->GetText(), URL::TrimNameForOthers("<b>Raj</b>", false, "x"));
}

// --- seat life

class RemovePlayerTest : public PlayerElementsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RemovePlayerTest, EmptiesTheSeatWhateverTheFlag) {
    SeatPlayer(2, "P2");
    PlayerElements& seat = Local();
    // Fills the seat first, since checks on a seat that was never used would pass without any
    // clearing.
    seat.UpdateDetailsUI(Entry({{"dealer", "1"}, {"amount", "50"}, {"facebook", "0"}}), 0, true);
    seat.DisplayChatHead("hi");
    seat.profileImage->sprite = "someone";
    seat.RemovePlayer(GetParam());
    EXPECT_FALSE(Shown(seat.playerPanelGO));
    EXPECT_FALSE(Shown(seat.playerInviteGO));
    EXPECT_FALSE(Shown(seat.cardsGO));
    EXPECT_FALSE(Shown(seat.chatHeadPanel));
    EXPECT_FALSE(Shown(seat.dealerGO));
    EXPECT_FALSE(seat.isLocalPlayer);
    EXPECT_TRUE(seat.playerID.empty() && seat.chips.empty() && seat.position.empty() && seat.amount.empty());
    EXPECT_FALSE(seat.sittingTable || seat.isActive || seat.isBlind || seat.isDealer);
    EXPECT_EQ(seat.nameText->GetText(), "");
    EXPECT_EQ(seat.profileImage->sprite, "avatar-empty");
    EXPECT_EQ(seat.profileImageBlur->sprite, "avatar-empty");
    // Ready again for the next player at this seat, as is the timer's range below.
    EXPECT_TRUE(seat.playWinnerAnimation);
    EXPECT_EQ(seat.timerSlider->MaxValue(), MAX_TIMER);
    EXPECT_EQ(ScaleOf(seat.forceSSGO), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Flags, RemovePlayerTest, ::testing::Bool());

TEST_F(PlayerElementsTest, ItemWindowOfTheLocalSeatIsTheEmojiPopupOfOthersTheGifts) {
    SeatPlayer(2, "P2");
    SeatPlayer(4, "P4");
    View(4).OpenItemsWindow();
    EXPECT_TRUE(IsOpen(table->giftsGO));
    EXPECT_FALSE(IsOpen(table->emojiGO));
    // Taken over from the seat whose window was opened, and replaced below when the local seat
    // opens its own.
    EXPECT_EQ(session->secondPlayerNameForGifts, "P4");
    Local().OpenItemsWindow();
    EXPECT_TRUE(IsOpen(table->emojiGO));
    EXPECT_EQ(session->secondPlayerNameForGifts, "P2");
    // One click sound for each window opened, whichever kind it is.
    EXPECT_EQ(Plays("click"), 2);
}

TEST_F(PlayerElementsTest, GlowAndGiftIconComeBackOnTheirOwn) {
    SeatPlayer(1, "P1");
    PlayerElements& seat = View(1);
    seat.EnablePlayerGlow();
    seat.DisableAndEnableGiftIcon();
    EXPECT_TRUE(Shown(seat.glowImageGO));
    EXPECT_FALSE(Shown(seat.giftButton));
    // Both effects start together but end on their own: the glow is gone by 3.1 seconds while the
    // gift icon is still hidden, and the icon is back by 5.1.
    RunFor(3.1);
    EXPECT_FALSE(Shown(seat.glowImageGO));
    EXPECT_FALSE(Shown(seat.giftButton));
    RunFor(2.0);
    EXPECT_TRUE(Shown(seat.giftButton));
}

}  // namespace
}  // namespace tp::test
