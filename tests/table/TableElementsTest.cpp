/*
 * Calls the table's own methods directly, without messages or taps, and checks what they leave
 * behind in buttons, texts, sounds, panels and scene objects. A test first writes the fields of
 * table and session that the method reads, then calls it, and lets time pass with RunFor or Frames
 * where a count, a blink or a removal needs it. Rules with several outcomes are tables of cases
 * run through one test body, each row holding the starting values and the expected result.
 */
#include "table/SeatsTestFixture.h"

#include "platform/tween/Tweening.h"

#include <functional>
#include <gmock/gmock.h>

namespace tp::test {
namespace {

using ::testing::ElementsAre;

class TableElementsTest : public SeatsFixture {
protected:
    // Expected amounts go through the session's own formatter, so the tests compare values and do
    // not fix the number format.
    std::string Full(std::int64_t n) const { return session->format->FormatNumberOnTable(n); }
    static bool Usable(const Selectable* control) { return control != nullptr && control->Interactable(); }
};

// --- raise and lower

struct RaiseCase {
    // Becomes part of the test's name through the generator below, so it must be unique in the
    // table and hold no spaces or punctuation.
    const char* name;
    std::string tableType;
    bool blind;
    std::int64_t chips;
    std::int64_t amount;
    // Both limits are 0 in the nolimit rows, which can still raise: open tables look at the chips
    // alone.
    std::int64_t maxChaal;
    std::int64_t maxTable;
    // The button as MyTurn leaves it. It can be on although the press will fail: in the two pot
    // limit rows it starts on, and the press doubles nothing and turns it off.
    bool raiseAtStart;
    std::string presses;  // '+' raise, '-' lower, called even when the button is off
    std::int64_t multiplier;
    std::int64_t tempAmount;
    bool raiseAfter;
    bool lowerAfter;
};

class RaiseTest : public TableElementsTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(RaiseTest, OneDoublingPerTurnWithinTheLimits) {
    const RaiseCase& c = GetParam();
    session->localPlayerChips = c.chips;
    session->isBlind = c.blind;
    table->tableType = c.tableType;
    // The turn starts undoubled, with amount and tempAmount equal and the multiplier at 1. That is
    // why the lower button must be off after MyTurn whatever the row says.
    table->amount = c.amount;
    table->tempAmount = c.amount;
    table->maxChaalLimit = c.maxChaal;
    table->maxTableLimit = c.maxTable;
    table->amountMultiplier = 1;
    table->MyTurn();
    EXPECT_EQ(Usable(table->increaseButton), c.raiseAtStart);
    EXPECT_FALSE(Usable(table->decreaseButton));

    // Sounds played earlier are counted too, so only the difference matters. Each press clicks
    // even when it changes nothing: "++" gives two clicks but one doubling.
    const int clicks = Plays("click");
    for (char press : c.presses)
        press == '+' ? table->IncreaseAmount() : table->DecreaseAmount();

    EXPECT_EQ(Plays("click") - clicks, static_cast<int>(c.presses.size()));
    EXPECT_EQ(table->amountMultiplier, c.multiplier);
    EXPECT_EQ(table->tempAmount, c.tempAmount);
    // The label is compared only if the stake ended up different. Rows that end where they began,
    // such as "+-", make no statement about it.
    if (c.tempAmount != c.amount) {
        EXPECT_EQ(table->amountText->GetText(), Full(c.tempAmount));
    }
    EXPECT_EQ(Usable(table->increaseButton), c.raiseAfter);
    EXPECT_EQ(Usable(table->decreaseButton), c.lowerAfter);
}

// The rows sit on the edges of the rules. On an open table a stake of 100 needs 200 chips to
// double, and 199 are too few. A blind player under a chaal limit of 100 may raise from 49, as
// twice that is 98, but not from 50, which gives exactly 100. "+-+" goes 100, 200, 100, 200:
// lowering gives the one doubling back.
INSTANTIATE_TEST_SUITE_P(Tables, RaiseTest,
                         ::testing::Values(RaiseCase{"OpenTableChipsExactlyTwiceTheStake", "nolimit", false, 200, 100,
                                                     0, 0, true, "+", 2, 200, false, true},
                                           RaiseCase{"OpenTableAllowsOneDoublingOnly", "variation_nolimit", false,
                                                     1000000, 100, 0, 0, true, "++", 2, 200, false, true},
                                           RaiseCase{"OpenTableTooFewChips", "nolimit", false, 199, 100, 0, 0, false,
                                                     "+", 1, 100, false, false},
                                           RaiseCase{"OpenTableLowerThenRaiseAgain", "nolimit", false, 1000000, 100, 0,
                                                     0, true, "+-+", 2, 200, false, true},
                                           RaiseCase{"BlindAtTheChaalLimitCannotRaise", "limit", true, 1000000, 50, 100,
                                                     100000, false, "", 1, 50, false, false},
                                           RaiseCase{"BlindBelowTheChaalLimitCanRaise", "limit", true, 1000000, 49, 100,
                                                     100000, true, "+", 2, 98, false, true},
                                           RaiseCase{"CappedSecondPressDoesNothing", "private", false, 1000000, 100,
                                                     1000, 100000, true, "++", 2, 200, false, true},
                                           RaiseCase{"CappedLowerUndoesTheDoubling", "OLC", false, 1000000, 100, 1000,
                                                     100000, true, "+-", 1, 100, true, false},
                                           RaiseCase{"SeenAtThePotLimitDoesNotDouble", "variation_limit", false,
                                                     1000000, 100, 1000, 100, true, "+", 1, 100, false, false},
                                           RaiseCase{"BlindAtHalfThePotLimitDoesNotDouble", "limit", true, 1000000, 100,
                                                     1000, 201, true, "+", 1, 100, false, false},
                                           RaiseCase{"LowerWithoutDoublingOnlyClicks", "nolimit", false, 1000000, 100,
                                                     0, 0, true, "-", 1, 100, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ActionCase {
    const char* name;
    std::int64_t chips;
    // Measured against table->forceDeduct, which the test sets to 2.
    std::int64_t credits;
    bool stake;  // chaal and show usable
    bool force;  // force side show usable
};

class ActionButtonsTest : public TableElementsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(ActionButtonsTest, ChipsAndCreditsDecideTheActionButtons) {
    const ActionCase& c = GetParam();
    session->localPlayerChips = c.chips;
    session->localPlayerForceSideshow = c.credits;
    table->amount = 100;
    table->forceDeduct = 2;
    table->MyTurn();
    EXPECT_EQ(Usable(table->chaalButton), c.stake);
    // Each button has a separate event component beside it. Both must switch together, or one
    // would answer while the other is off.
    EXPECT_EQ(table->chaalButtonEvent->IsEnabled(), c.stake);
    EXPECT_EQ(Usable(table->showButton), c.stake);
    EXPECT_EQ(table->showButtonEvent->IsEnabled(), c.stake);
    EXPECT_EQ(Usable(table->forcesideshowButton), c.force);
    EXPECT_EQ(table->forcesideshowButtonEvent->IsEnabled(), c.force);
}

// Against a stake of 100 and a price of 2 credits, 99 chips turn everything off despite 10
// credits. With exactly 100 chips chaal and show are on, and the force side show also needs the
// second credit.
INSTANTIATE_TEST_SUITE_P(Turns, ActionButtonsTest,
                         ::testing::Values(ActionCase{"TooFewChipsForTheStake", 99, 10, false, false},
                                           ActionCase{"ChipsAndCredits", 100, 2, true, true},
                                           ActionCase{"ChipsWithoutCredits", 100, 1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the local player's bottom area

struct PanelCase {
    const char* name;
    // A member pointer lets one test body run every state method in the table.
    void (TableElements::*op)();
    // What must be visible after the call; sliderOn is the expected isSideShowSliderOn flag, not a
    // panel.
    bool chaalMenu, chaalNONMenu, tableInfo, sideShowPanel, sliderOn;
};

class PanelTest : public TableElementsTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, EachStateShowsItsBar) {
    const PanelCase& c = GetParam();
    // All four areas are shown and the slider flag is set beforehand, so a method passes only if
    // it hides what does not belong to its state.
    for (const NodeHandle* n :
         {&table->chaalMenuGO, &table->chaalNONMenuGO, &table->tableInfoGO, &table->sideShowPanelGO})
        n->Get()->SetActive(true);
    table->isSideShowSliderOn = true;
    std::invoke(c.op, *table);
    EXPECT_EQ(Shown(table->chaalMenuGO), c.chaalMenu);
    EXPECT_EQ(Shown(table->chaalNONMenuGO), c.chaalNONMenu);
    EXPECT_EQ(Shown(table->tableInfoGO), c.tableInfo);
    EXPECT_EQ(Shown(table->sideShowPanelGO), c.sideShowPanel);
    EXPECT_EQ(table->isSideShowSliderOn, c.sliderOn);
}

// NotMyTurn and NotMyTurnSS differ only in the side show panel, which the second leaves up. Of
// these methods CloseSideShowPanel alone clears the slider flag; the others must leave it as it
// was.
INSTANTIATE_TEST_SUITE_P(
    States, PanelTest,
    ::testing::Values(
        PanelCase{"MyTurn", &TableElements::MyTurn, true, false, false, false, true},
        PanelCase{"NotMyTurn", &TableElements::NotMyTurn, false, true, false, false, true},
        PanelCase{"NotMyTurnKeepsTheSideShowPanel", &TableElements::NotMyTurnSS, false, true, false, true, true},
        PanelCase{"OpenSideShowPanel", &TableElements::OpenSideShowPanel, false, true, false, true, true},
        PanelCase{"CloseSideShowPanel", &TableElements::CloseSideShowPanel, false, true, false, false, false},
        PanelCase{"UserPackLocally", &TableElements::UserPackLocally, false, false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- pot

TEST_F(TableElementsTest, PotCountsUpFromWhereTheLastCountEnded) {
    table->GetTotalAmountOnTable(0);
    EXPECT_FALSE(Shown(table->totalAmountOnTableGO));  // nothing in the pot: still hidden

    table->GetTotalAmountOnTable(500);
    EXPECT_TRUE(Shown(table->totalAmountOnTableGO));
    // Half a second in, the label must lie between the ends, and by 1.1 seconds the count must be
    // over.
    RunFor(0.5);
    const std::string midway = table->totalAmountOnTableText->GetText();
    EXPECT_NE(midway, Full(0));
    EXPECT_NE(midway, Full(500));
    RunFor(0.6);
    EXPECT_EQ(table->totalAmountOnTableText->GetText(), Full(500));
    // The session keeps the total the last count reached, and the next count starts from it.
    EXPECT_EQ(session->tempTotalAmountOnTable, 500);

    // The argument is the new total and not an addition: the label goes from 500 to 800, not to
    // 1300.
    table->SetTotalAmountOnTable(800);
    EXPECT_TRUE(table->chipsBounceAnim->IsTriggerSet("bounce"));
    Frames(1);
    const std::int64_t early = std::stoll(table->totalAmountOnTableText->GetText());
    EXPECT_GE(early, 500);  // the count starts at the last total, not at 0
    EXPECT_LT(early, 800);
    RunFor(1.1);
    EXPECT_EQ(table->totalAmountOnTableText->GetText(), Full(800));
    EXPECT_EQ(table->totalAmountOnTable, 800);

    table->GetTotalAmountOnTable(0);  // a visible pot is never hidden by a count
    RunFor(1.1);
    EXPECT_TRUE(Shown(table->totalAmountOnTableGO));
    EXPECT_EQ(table->totalAmountOnTableText->GetText(), Full(0));
}

// --- reset

class ResetTest : public TableElementsTest, public ::testing::WithParamInterface<std::string> {};

// The table is first filled with the leftovers of a game: a pot, messages, covers, an open menu,
// pressed toggles and tagged effects. One reset must clear them all; the table type changes only
// whether the code text survives.
TEST_P(ResetTest, ResetClearsTheGameAndKeepsOnlyAPrivateCode) {
    const std::string& type = GetParam();
    table->tableType = type;
    table->privateTableCodeText->SetText("K7Q2PZ");
    table->privateTableCodeText->alignment = TextAnchor::UpperLeft;
    table->isGamePlaying = true;
    table->totalAmountOnTable = 900;
    table->totalAmountOnTableGO.Get()->SetActive(true);
    table->tableMessageText->SetText("Pot limit reached! Cards are shown.");
    table->isSideShowSliderOn = true;
    table->EnableLoadingButtons(true, true, true, true, true);
    table->MyTurn();
    table->chaalButtonText->SetText("Chaal");
    std::vector<bool> changes;
    for (Toggle* t : {table->chaalButtonToggle, table->packButtonToggle, table->showButtonToggle})
        t->onValueChanged.AddListener([&changes](bool on) { changes.push_back(on); });
    // Switching on without notice keeps these two steps out of changes, which then holds just what
    // the reset itself switches. The pack toggle stays off and so must report nothing.
    table->chaalButtonToggle->SetIsOnWithoutNotify(true);
    table->showButtonToggle->SetIsOnWithoutNotify(true);
    Node* root = engine.Find("TableScene");
    // Returns a handle and not a pointer, because the reset may destroy the node and the test
    // still has to ask whether it is alive.
    auto tagged = [root](const std::string& name, const std::string& tag, bool active) {
        Node* n = root->AddChild(name);
        n->SetTag(tag);
        n->SetActive(active);
        return n->Handle();
    };
    NodeHandle potCopy = tagged("PotCopy", "TAmount", true);
    // The two effects share a tag and differ only in being active: the reset destroys the active
    // one and leaves the inactive one. The force side show object is treated differently again,
    // being switched off but kept.
    NodeHandle effectA = tagged("EffectA", "SideShowTag", true);
    NodeHandle effectB = tagged("EffectB", "SideShowTag", false);
    NodeHandle force = tagged("Force", "ForceSideShowTag", true);

    table->ResetTableElements();
    // Gives removals that wait for the end of the frame the chance to happen before the handles
    // are asked.
    Frames(1);

    EXPECT_FALSE(table->isGamePlaying);
    EXPECT_FALSE(Shown(table->totalAmountOnTableGO));
    EXPECT_EQ(table->totalAmountOnTable, 0);
    EXPECT_EQ(table->totalAmountOnTableText->GetText(), "");
    EXPECT_THAT(changes, ElementsAre(false, false));  // only the two that were on
    EXPECT_EQ(table->privateTableCodeText->GetText(), type == "private" ? "K7Q2PZ" : "");
    // The alignment returns to the middle for every type, also for a private table that keeps its
    // code.
    EXPECT_EQ(table->privateTableCodeText->alignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(potCopy.IsAlive());
    EXPECT_FALSE(effectA.IsAlive());
    EXPECT_TRUE(effectB.IsAlive());
    ASSERT_TRUE(force.IsAlive());
    EXPECT_FALSE(force.Get()->ActiveSelf());
    EXPECT_FALSE(Shown(table->variationTableCodeGO));
    EXPECT_FALSE(Shown(table->userShowGO));
    EXPECT_FALSE(IsOpen(table->selectVariationCanvas));
    EXPECT_EQ(table->chaalButtonText->GetText(), "Blind");
    EXPECT_EQ(table->chaalToggleText->GetText(), "Blind");
    EXPECT_FALSE(Shown(table->chaalMenuGO));
    EXPECT_FALSE(Shown(table->chaalNONMenuGO));
    EXPECT_FALSE(Shown(table->sideShowPanelGO));
    EXPECT_TRUE(Shown(table->tableInfoGO));
    EXPECT_FALSE(table->isSideShowSliderOn);
    EXPECT_FALSE(Shown(table->loadingBlindButton));
    EXPECT_FALSE(Shown(table->loadingForceParticle));
    EXPECT_EQ(table->tableMessageText->GetText(), "");
}

INSTANTIATE_TEST_SUITE_P(Types, ResetTest, ::testing::Values("private", "limit", "OLC"),
                         [](const auto& info) { return info.param; });

TEST_F(TableElementsTest, ResetCaptionsFollowTheLanguage) {
    SetLanguage(SettingsKeys::LANGUAGE_HINDI);
    table->ResetTableElements();
    // A hex escape takes in every hex digit that follows, so \x9A ends here only because N is not
    // one. Putting a digit or a letter from A to F after it would change the character.
    EXPECT_EQ(table->chaalButtonText->GetText(), "Bla''\x9AN@");
    EXPECT_EQ(table->chaalButtonText->font, session->defaulthindiFont);
}

// --- timers and countdowns

TEST_F(TableElementsTest, SideShowSliderRunsOnlyWhileOn) {
    table->isSideShowSliderOn = true;
    RunFor(1.0);
    // The slider gains one per second while the flag is on; the tolerance allows for whole frames.
    EXPECT_NEAR(table->sideShowSlider->Value(), 1.0f, 0.02f);
    table->CloseSideShowPanel();
    // Closing the panel clears the flag, and by the next frame the slider is back at 0 rather than
    // stopped where it was.
    Frames(1);
    EXPECT_EQ(table->sideShowSlider->Value(), 0.0f);
}

TEST_F(TableElementsTest, VariationCountdownBlinksInItsLastThreeSecondsAndEnds) {
    const int clicks = Plays("click");
    table->OpenSelectVariationCanvas();
    EXPECT_EQ(Plays("click") - clicks, 1);
    EXPECT_TRUE(IsOpen(table->selectVariationCanvas));
    EXPECT_EQ(table->variationSliderValue->Value(), 10.0f);
    RunFor(0.5);
    // The label must match the slider's own value first, and then the exact text: 10 seconds less
    // 0.5 is "09.50".
    EXPECT_EQ(table->valriationSliderText->GetText(),
              TableElements::CountdownText(table->variationSliderValue->Value()));
    EXPECT_EQ(table->valriationSliderText->GetText(), "09.50");
    EXPECT_EQ(table->variationSliderImage->color, Color::Green());

    RunFor(6.7);  // 2.8 s left
    EXPECT_TRUE(IsTweening(table->variationSliderImage->GetNode()));
    // At 2.8 seconds the blink had only begun, so the colour is checked a little later, when it
    // has had time to leave green.
    RunFor(0.2);
    EXPECT_NE(table->variationSliderImage->color, Color::Green());
    EXPECT_TRUE(table->isVariation);
    // 10.4 seconds have passed since the opening. The countdown must stop at 0 without going below
    // it, clear its flag and close the canvas by itself.
    RunFor(3.0);
    EXPECT_FALSE(table->isVariation);
    EXPECT_FALSE(IsOpen(table->selectVariationCanvas));  // too late to choose
    EXPECT_EQ(table->variationSliderValue->Value(), 0.0f);
    EXPECT_EQ(table->valriationSliderText->GetText(), "00.00");

    // The next opening brings the value above three seconds: the blinking stops.
    table->OpenSelectVariationCanvas();
    // One frame is enough for the update to see a value near 10, end the blink left from the last
    // countdown and restore the green.
    Frames(1);
    EXPECT_FALSE(IsTweening(table->variationSliderImage->GetNode()));
    EXPECT_EQ(table->variationSliderImage->color, Color::Green());
}

// Two digits are a minimum and not a limit: 9.5 is padded to "09.50", while 100.5 keeps all three.
// The samples are exact in binary, so rounding plays no part.
TEST_F(TableElementsTest, CountdownTextHasTwoIntegerDigitsAndTwoDecimals) {
    EXPECT_EQ(TableElements::CountdownText(9.5f), "09.50");
    EXPECT_EQ(TableElements::CountdownText(0.0f), "00.00");
    EXPECT_EQ(TableElements::CountdownText(12.25f), "12.25");
    EXPECT_EQ(TableElements::CountdownText(100.5f), "100.50");
}

TEST_F(TableElementsTest, SwitchButtonBecomesUsableAfterItsDelay) {
    EXPECT_FALSE(Usable(table->switchButton));
    // Nothing in the test switches the button on: opening the table has already started a delay,
    // which must be over after two seconds.
    RunFor(2.0);
    EXPECT_TRUE(Usable(table->switchButton));
    table->OnSwitchButton(4.0f);
    // Switching off does not cancel the switch-on already under way. The button is off at 3.9
    // seconds and usable again at 4.1, after the 4 asked for.
    table->OffSwitchButton();
    RunFor(3.9);
    EXPECT_FALSE(Usable(table->switchButton));
    RunFor(0.2);
    EXPECT_TRUE(Usable(table->switchButton));
}

// --- covers, popups, pages, sharing

TEST_F(TableElementsTest, BusyCoversWithTheEffectOfThePressedButton) {
    // The covers go over all four buttons together, whichever was pressed; only the effect is
    // chosen, here the one for pack.
    table->EnableLoadingButtons(true, false, false, true, false);
    for (const NodeHandle* cover :
         {&table->loadingBlindButton, &table->loadingShowButton, &table->loadingPackButton, &table->loadingForceButton})
        EXPECT_TRUE(Shown(*cover));
    EXPECT_TRUE(Shown(table->loadingPackParticle));
    EXPECT_FALSE(Shown(table->loadingBlindParticle));
    table->DisableLoadingButtons();
    EXPECT_FALSE(Shown(table->loadingPackButton));
    EXPECT_FALSE(Shown(table->loadingPackParticle));
}

TEST_F(TableElementsTest, EmoticonsInFlightGoWhenTheTableChanges) {
    Node* root = engine.Find("TableScene");
    std::vector<NodeHandle> items;
    // One item is active and one is not, and both must go. This differs from ResetTableElements,
    // which leaves inactive side show effects alone.
    for (bool active : {true, false}) {
        Node* item = root->AddChild("Emoticon");
        item->SetTag("items_emojis");
        item->SetActive(active);
        items.push_back(item->Handle());
    }
    NodeHandle other = Object(root, "Other");
    table->DisableEmojis();
    Frames(1);
    EXPECT_FALSE(items[0].IsAlive());
    EXPECT_FALSE(items[1].IsAlive());
    EXPECT_TRUE(other.IsAlive());
}

TEST_F(TableElementsTest, PopupsOpenWithAClickAndCloseWithTheirSound) {
    // Sounds are counted from the opening of the table, so these two are part of the 4 expected at
    // the end: closing the chat and closing the emoji popup add one each.
    EXPECT_EQ(Plays("close-popup"), 2);  // leave and chat are closed when the table opens
    table->OpenLeaveCanvas();
    table->OpenChatCanvas();
    EXPECT_TRUE(IsOpen(table->leaveCanvas));
    EXPECT_TRUE(IsOpen(table->chatCanvas));
    EXPECT_EQ(Plays("click"), 2);
    table->CloseChatCanvas();
    table->CloseEmojiPopup();
    EXPECT_FALSE(IsOpen(table->chatCanvas));
    EXPECT_EQ(Plays("close-popup"), 4);
}

struct InfoCase {
    std::string tableType;
    // Index into tableInfoPanels, or -1 for a type without a page of its own. No index in the loop
    // equals -1, so all three pages must then be hidden although the panel itself opens.
    int page;
};

class InfoPageTest : public TableElementsTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(InfoPageTest, TheTableTypePicksThePage) {
    table->tableType = GetParam().tableType;
    table->OpenTableInfoPanelCanvas();
    EXPECT_TRUE(IsOpen(table->mainTableInfoPanel));
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(Shown(table->tableInfoPanels[static_cast<std::size_t>(page)]), page == GetParam().page) << page;
}

INSTANTIATE_TEST_SUITE_P(Types, InfoPageTest,
                         ::testing::Values(InfoCase{"limit", 1}, InfoCase{"nolimit", 1}, InfoCase{"private", 1},
                                           InfoCase{"variation_limit", 0}, InfoCase{"variation_nolimit", 0},
                                           InfoCase{"OLC", 2}, InfoCase{"andar_bahar", -1}),
                         [](const auto& info) { return info.param.tableType; });

TEST_F(TableElementsTest, PrivateCodeIsSharedOnlyOnceReceived) {
    // The code field is still empty here, and the call must end without opening a share. Once
    // privateTableCode is filled, the same call shares exactly once, with the code inside the
    // text.
    table->SharePCode();
    EXPECT_TRUE(share.shared.empty());

    table->privateTableCode = "K7Q2PZ";
    table->SharePCode();
    ASSERT_EQ(share.shared.size(), 1u);
    EXPECT_EQ(share.shared[0].subject, "Teen Patti Marigold Private Table Code");
    EXPECT_EQ(share.shared[0].text,
              "Waiting for you to join my table on Teen Patti Marigold, #1 card game. Use this code : K7Q2PZ to join "
              "me or click here to download the game https://game.test/get");
}

}  // namespace
}  // namespace tp::test
