/*
 * Checks the lobby from the outside: what it sends, what it shows and what it writes to the
 * session. A typical test sets session values, opens the scene, triggers an action, answers the
 * resulting request and then reads texts, buttons, popups or toasts. Time moves only when the
 * engine is stepped, so frame counts are part of the expected numbers. Toasts shown close together
 * are held back by a guard, which is why several tests wait it out before they expect a new one.
 */
#include "lobby/LobbyFixture.h"

#include "core/NumberFormat.h"
#include "lobby/BootAmountList.h"
#include "lobby/GetBootAmount.h"
#include "lobby/SendEmailToSupport.h"
#include "lobby/Sharing.h"
#include "lobby/TapToOpenBonus.h"
#include "lobby/UpdateProfileData.h"
#include "platform/services/PushService.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Toggle.h"

namespace tp::test {
namespace {

using json = nlohmann::json;

// Builds a successful listing with a single table type. Amounts are strings, as the lobby expects
// them from the server.
json Listing(const std::string& type, std::vector<std::string> amounts) {
    return {{"status", "success"}, {"response", json::array({{{"type", type}, {"bootAmount", amounts}}})}};
}

// --- table listing and slot locks

TEST_F(LobbyFixture, ListingFillsSlotsLocksThemByChipsAndWritesTheCaption) {
    // 500 chips against amounts of 100, 500 and 1000 gives one slot below the balance, one equal
    // to it and one above it.
    session->localPlayerChips = 500;
    Open();
    ASSERT_EQ(RequestsTo("tableList").size(), 1u);
    EXPECT_EQ(PayloadOf("tableList"), json({{"playerId", "P1"}}));
    // Before the listing no slot shows, so none can offer an amount the server did not give.
    for (const char* slot : {"LimitListSlot0", "LimitListSlot4"}) {
        EXPECT_FALSE(engine.Find(slot)->ActiveSelf()) << slot;
    }
    Answer("tableList", Listing("limit", {"100", "500", "1000"}));
    EXPECT_TRUE(engine.Find("LimitListSlot2")->ActiveSelf());
    EXPECT_FALSE(engine.Find("LimitListSlot3")->ActiveSelf()) << "a slot without an amount stays hidden";
    NumberFormat format;
    EXPECT_EQ(TextOf("LimitListSlot2Amount"), format.FormatNumber(1000));
    // The caption names 1000 although that slot is locked, so it follows the listing and not the
    // player's balance.
    EXPECT_EQ(TextOf("LimitListBetText"), "Bet " + format.FormatNumber(1000) + " Only");
    // Exactly the amount in chips is enough; one chip short locks the slot.
    EXPECT_TRUE(Usable("LimitListSlot1"));
    EXPECT_FALSE(engine.Find("LimitListSlot1")->FindChild("LockImage")->ActiveSelf());
    EXPECT_FALSE(Usable("LimitListSlot2"));
    EXPECT_TRUE(engine.Find("LimitListSlot2")->FindChild("LockImage")->ActiveSelf());
}

// Fewer amounts than slots: the shown tiles sit centred in their row, one tile spacing apart.
TEST_F(LobbyFixture, ShownTilesAreCentredInTheirRow) {
    struct Case {
        std::vector<std::string> amounts;
    };
    // The scene is reopened for each case, so positions left by the previous listing cannot make
    // the next one pass.
    for (const Case& c : {Case{{"100"}}, Case{{"100", "500"}}, Case{{"100", "500", "1000"}}}) {
        Open();
        Answer("tableList", Listing("limit", c.amounts));
        const auto& slots = menu->playNowBootAmount->slots;
        const float spacing = menu->playNowBootAmount->slotSpacing;
        // Tiles keep apart: the spacing is at least a tile's width.
        ASSERT_GE(spacing, slots[0].Get()->GetComponent<RectTransform>()->SizeDelta().x);
        // At least one slot must be left over, or the check on the first unused slot below would
        // read past the end of the vector.
        ASSERT_GT(slots.size(), c.amounts.size());
        float sum = 0;
        float previous = 0;
        for (std::size_t j = 0; j < c.amounts.size(); ++j) {
            Node* slot = slots[j].Get();
            ASSERT_TRUE(slot->ActiveSelf());
            const float x = slot->GetComponent<RectTransform>()->AnchoredPosition().x;
            if (j > 0) EXPECT_FLOAT_EQ(x - previous, spacing);
            previous = x;
            sum += x;
        }
        // Evenly spaced tiles are centred exactly when their positions add up to zero: two sit at
        // -spacing/2 and +spacing/2, three at -spacing, 0 and +spacing.
        EXPECT_NEAR(sum, 0.0f, 0.01f) << c.amounts.size() << " tiles are not centred";
        EXPECT_FALSE(slots[c.amounts.size()].Get()->ActiveSelf());
    }
}

// The tournament row has three slots, so of five amounts the third slot gets "3", and "4" and "5"
// have no place to go. The unknown type comes after the valid one and must not disturb it.
TEST_F(LobbyFixture, ListingWithMoreAmountsThanSlotsDropsTheRestAndUnknownTypesAreSkipped) {
    Open();
    json answer = Listing("OLC", {"1", "2", "3", "4", "5"});
    answer["response"].push_back({{"type", "mystery"}, {"bootAmount", {"7"}}});
    Answer("tableList", answer);
    auto* third = engine.Find("TournamentListSlot2")->GetComponent<GetBootAmount>();
    EXPECT_EQ(third->bootAmount, "3");
    EXPECT_EQ(engine.Find("TournamentListSlot3"), nullptr);
}

// The slot is filled with 5000 but the request still carries 1000: for this type the listed amount
// is not what gets sent.
TEST_F(LobbyFixture, TournamentSlotAlwaysAsksForBootAmount1000) {
    Open();
    Answer("tableList", Listing("OLC", {"5000"}));
    engine.Find("TournamentListSlot0")->GetComponent<GetBootAmount>()->SelectBootAmount();
    EXPECT_EQ(PayloadOf("findTable"), json({{"playerId", "P1"}, {"type", "OLC"}, {"bootAmount", "1000"}}));
    // The json comparison above ignores key order, so the raw text is compared too, to pin the
    // order in which the keys are sent.
    EXPECT_EQ(RawPayloadOf("findTable"), R"({"playerId":"P1","type":"OLC","bootAmount":"1000"})");
}

TEST_F(LobbyFixture, FoundTableFillsTheAddressAndLoadsTheTable) {
    Open();
    engine.Find("LimitListSlot0")->GetComponent<GetBootAmount>()->SelectBootAmount();
    Answer("findTable", {{"status", "success"},
                         {"response", {{"host", "t.test"}, {"port", "3001"}, {"tbid", "T9"}, {"type", "limit"},
                                       {"tblBootedAmount", "100"}}}});
    // Answer already ran one frame; this further frame gives the scene change time to reach the
    // table's builder before it is counted.
    Frames(1);
    EXPECT_EQ(session->host, "t.test");
    EXPECT_EQ(session->port, "3001");
    EXPECT_EQ(session->tbid, "T9");
    EXPECT_EQ(session->tblBootedAmount, "100");
    EXPECT_EQ(tableScenes, 1);
}

// A refusal from findTable opens a dialog, while a refused private code shows a toast. The scene
// count of 0 proves the player stays in the lobby.
TEST_F(LobbyFixture, RefusedTableShowsTheServersTextInADialog) {
    Open();
    engine.Find("LimitListSlot0")->GetComponent<GetBootAmount>()->SelectBootAmount();
    Answer("findTable", {{"status", "error"}, {"popupMessageBody", "No seats"}});
    Frames(1);
    ASSERT_FALSE(dialogs.History().empty());
    EXPECT_EQ(dialogs.History().back().title, "Oh Snap!");
    EXPECT_EQ(dialogs.History().back().message, "No seats");
    EXPECT_EQ(tableScenes, 0);
}

// --- private tables

TEST_F(LobbyFixture, PrivateSlotOnlySelectsAndAVisibleSlotClearsTheChoice) {
    Open();
    Answer("tableList", Listing("private", {"100", "500", "1000"}));
    // The private slots are clicked through the UI driver, so their tab has to be opened first and
    // given a frame.
    ASSERT_TRUE(driver.Click("TabPrivateList"));
    Frames(1);
    auto* slot = engine.Find("PrivateListSlot1")->GetComponent<GetBootAmount>();
    ASSERT_TRUE(driver.Click("PrivateListSlot1"));
    EXPECT_TRUE(RequestsTo("findTable").empty());
    EXPECT_EQ(menu->privateTableBootAmount, 500);
    ASSERT_TRUE(driver.Click("CreatePrivateButton"));
    EXPECT_EQ(PayloadOf("findTable"), json({{"playerId", "P1"}, {"type", "private"}, {"bootAmount", "500"}}));

    // Selects again so that there is certainly a choice for the next step to clear.
    slot->SelectBootAmount();
    Node* other = engine.Find("PrivateListSlot0");
    other->SetActive(false);
    other->SetActive(true);  // a slot becoming visible clears the pending choice
    Frames(1);
    EXPECT_EQ(menu->privateTableBootAmount, 0);
    PassToastGuard();
    slot->CreatePrivateTable();
    EXPECT_EQ(LastToast(), "Please select any boot amount");
    // The single request is the one from the create button earlier; the refused attempt added
    // none.
    EXPECT_EQ(RequestsTo("findTable").size(), 1u);
}

TEST_F(LobbyFixture, PreviousPrivateTableNeedsARememberedAmount) {
    Open();
    auto* slot = engine.Find("PrivateListSlot0")->GetComponent<GetBootAmount>();
    slot->JoinPreviousTable();
    EXPECT_EQ(LastToast(), "Table not found");
    EXPECT_TRUE(RequestsTo("findTable").empty());
    // The amount is written after the lobby has opened and is still found, so it is read from the
    // settings when the button is used. It is stored and sent as a string.
    settings->SetString(SettingsKeys::PREVIOUS_BOOT_AMOUNT, "2500");
    slot->JoinPreviousTable();
    EXPECT_EQ(PayloadOf("findTable"), json({{"playerId", "P1"}, {"type", "private"}, {"bootAmount", "2500"}}));
}

// Covers three outcomes in one scene: no code typed, a code the server refuses and a code it
// accepts. The same text "X1" stays in the field for the second attempt.
TEST_F(LobbyFixture, JoinByCodeChecksTheCodeShowsARefusalAndKeepsTheTableType) {
    Open();
    menu->JoinPrivateTableButton();
    EXPECT_EQ(LastToast(), "Please enter code...");
    EXPECT_TRUE(RequestsTo("private_table_code").empty());

    menu->privateTableIF->SetText("X1");
    menu->JoinPrivateTableButton();
    EXPECT_EQ(PayloadOf("private_table_code"), json({{"playerId", "P1"}, {"code", "X1"}}));
    // The "Please enter code..." toast was just shown, so the refusal's toast would be held back
    // without this wait.
    PassToastGuard();
    Answer("private_table_code", {{"status", "error"}, {"popupMessageBody", "Invalid code"}});
    EXPECT_EQ(LastToast(), "Invalid code");
    EXPECT_EQ(tableScenes, 0);

    // The answer below says "private", but the session must keep the type it had before joining,
    // here "nolimit". Host, port and table id do come from the answer.
    session->type = "nolimit";
    menu->JoinPrivateTableButton();
    Answer("private_table_code", {{"status", "success"}, {"response", {{"host", "h"}, {"port", "1"}, {"tbid", "T2"}, {"type", "private"}}}});
    Frames(1);
    EXPECT_EQ(session->tbid, "T2");
    EXPECT_EQ(session->type, "nolimit");
    EXPECT_EQ(tableScenes, 1);
}

// --- lobby creation

TEST_F(LobbyFixture, StoreOpensAtFiveHundredChipsOrLess) {
    // Tests both sides of the limit: 500 chips request the packages when the lobby opens, 501 do
    // not.
    for (std::int64_t chips : {500, 501}) {
        // Sent requests outlive a scene reload, so without clearing them the 501 case would still
        // count the request of the 500 case.
        transport.sent.clear();
        session->localPlayerChips = chips;
        Open();
        EXPECT_EQ(RequestsTo("packageListing").size(), chips <= 500 ? 1u : 0u) << chips;
    }
}

// The listing is answered with an error on purpose: the VIP popup has to follow the answer whether
// or not tables were listed.
TEST_F(LobbyFixture, VipFormOrDealsAfterTheListing) {
    session->isVIP = true;
    Open();
    Answer("tableList", {{"status", "error"}});
    // Half a second of frames leaves time for the popup to appear after the answer.
    Frames(30);
    EXPECT_TRUE(PopupOpen("VipDetailsPopup"));
    EXPECT_TRUE(Shown("VipBadge"));
}

// The notice also waits for the listing's answer, here an empty list. Showing it does not reset
// isBootedOut, so whatever relies on the flag afterwards still finds it set.
TEST_F(LobbyFixture, BootedOutNoticeShowsTheSessionsTexts) {
    session->isBootedOut = true;
    session->bootedOutTitle = "Booted Out!";
    session->bootedOutBody = "You missed your turns";
    Open();
    Answer("tableList", {{"status", "success"}, {"response", json::array()}});
    EXPECT_EQ(TextOf("BootedOutTitle"), "Booted Out!");
    EXPECT_EQ(TextOf("BootedOutBody"), "You missed your turns");
    EXPECT_TRUE(PopupOpen("BootedOutPopup"));
    EXPECT_TRUE(session->isBootedOut);
}

// --- daily bonus

TEST_F(LobbyFixture, FullCooldownOffersTheBonusAtOnce) {
    Open();
    Frames(2);
    EXPECT_EQ(TextOf("BonusButtonText"), "Bonus");
    EXPECT_TRUE(Usable("BonusButton"));
}

// The countdown lives in the menu but starts from the session and is copied back to it, so leaving
// and reopening the lobby does not restart the wait.
TEST_F(LobbyFixture, CountdownRunsFromTheCarriedValueAndWritesItBack) {
    session->lastbonusTime = 14399.0f;
    Open();
    engine.RunFor(1.0, 60);
    // Open runs two frames and RunFor one second, so about 14397.97 seconds remain. The text drops
    // the fraction: 3 * 3600 + 59 * 60 + 57 = 14397.
    EXPECT_EQ(TextOf("BonusButtonText"), "03h:59m:57s");
    EXPECT_FALSE(Usable("BonusButton"));
    EXPECT_NEAR(session->lastbonusTime, 14399.0f - 1.0f - 2 * FRAME, 0.05f);
}

// 3725 seconds split into 3600 + 2 * 60 + 5, hence 01h:02m:05s. With "0" there is nothing to wait
// for: the timer does not start and the button becomes usable on the next frame.
TEST_F(LobbyFixture, ClaimRefusedWithTimediffShowsTheWait) {
    struct Case {
        const char* timediff;
        const char* shown;
        bool usableAfter;
    };
    for (const Case& c : {Case{"3725", "01h:02m:05s", false}, Case{"0", "00h:00m:00s", true}}) {
        toasts.Clear();
        Open();
        PassToastGuard();
        menu->DailyBonus();
        EXPECT_EQ(PayloadOf("dailyReward"), json({{"playerId", "P1"}}));
        // Answers through the transport and not through Answer, because the frame that Answer adds
        // would already take the text from 05s down to 04s.
        transport.Answer(RequestsTo("dailyReward").back(),
                         Encrypt({{"status", "error"}, {"response", {{"timediff", c.timediff}}}}));
        EXPECT_EQ(TextOf("BonusButtonText"), c.shown);
        EXPECT_EQ(LastToast(), std::string("Wait for ") + c.shown);
        EXPECT_EQ(menu->startBonusTimer, !c.usableAfter);
        engine.Step(FRAME);
        EXPECT_EQ(Usable("BonusButton"), c.usableAfter) << c.timediff;
    }
}

// Follows a claim through its effects: 1000 + 2500 chips, 2 + 3 sideshows, the popup, the new
// cooldown and the push reminder. Both rewards arrive as strings and must be added as numbers.
TEST_F(LobbyFixture, ClaimAddsTheRewardStartsTheCooldownAndBooksTheReminder) {
    session->localPlayerChips = 1000;
    session->localPlayerForceSideshow = 2;
    session->pushSubscriptionID = "sub-7";
    Open();
    menu->DailyBonus();
    Answer("dailyReward", {{"status", "success"}, {"response", {{"reward", "2500"}, {"forcesideshow", "3"}}}});
    EXPECT_EQ(session->localPlayerChips, 3500);
    EXPECT_EQ(session->localPlayerForceSideshow, 5);
    EXPECT_TRUE(PopupOpen("BonusPopup"));
    NumberFormat format;
    EXPECT_EQ(TextOf("ProfileChipsText"), format.FormatNumberOnTable(3500));
    EXPECT_EQ(TextOf("RewardText"), format.FormatNumberOnTable(2500));
    EXPECT_FALSE(Usable("BonusButton"));
    // The cooldown starts at 14400 when the answer arrives and loses one frame inside Answer, so
    // the text already reads 59 seconds.
    EXPECT_NEAR(menu->bonusTimer, 14400.0f - FRAME, 0.01f);
    EXPECT_EQ(TextOf("BonusButtonText"), "03h:59m:59s");

    ASSERT_EQ(push.posted.size(), 1u);
    json options = json::parse(push.posted.front());
    EXPECT_EQ(options["contents"], json({{"en", "Your bonus is ready. Click here to claim it."}}));
    EXPECT_EQ(options["include_player_ids"], json::array({"sub-7"}));
    auto due = PushService::ParseUniversalTime(options["send_after"]);
    ASSERT_TRUE(due.has_value());
    // The due time is compared with the current clock, so five seconds are allowed for the time
    // the test itself takes.
    EXPECT_NEAR(static_cast<double>(*due - menu->Services().NowUnixSeconds()), 14400.0, 5.0);
    PassToastGuard();
    push.AnswerPost("");
    EXPECT_EQ(LastToast(), "Error");
}

// ReminderOptions takes the current time, not the due time, and adds the 14400 seconds itself. It
// is static and needs no open lobby.
TEST_F(LobbyFixture, ReminderOptionsUseTheUniversalFullDateForm) {
    // 2009-06-15 20:45:30 UTC minus the four hours of the reminder.
    json options = json::parse(FillMainMenu::ReminderOptions("s", 1245098730 - 14400));
    EXPECT_EQ(options["send_after"], "Monday, 15 June 2009 20:45:30");
}

// A failed claim must neither stop nor restart the wait. Starting from 100 seconds, the timer is
// still running and has only gone down.
TEST_F(LobbyFixture, ClaimTransportFailureLeavesTheCountdownAlone) {
    session->lastbonusTime = 100.0f;
    Open();
    menu->DailyBonus();
    Fail("dailyReward");
    EXPECT_EQ(LastToast(), "Oh Snap! Something went wrong :(");
    EXPECT_TRUE(menu->startBonusTimer);
    EXPECT_LT(menu->bonusTimer, 100.0f);
}

// --- rewarded video

TEST_F(LobbyFixture, NoVideoReadyShowsTheNotice) {
    Open();
    menu->ShowRewardedVideo();
    EXPECT_EQ(LastToast(), "Reward video not Available! Please try again later!");
}

// The handler's argument tells whether the video was watched to the end. It is called directly, so
// no video has to play, and false must stop before the server is asked.
TEST_F(LobbyFixture, VideoClosedEarlyIsRefusedWithoutARequest) {
    Open();
    menu->RewardedAdCompletedHandler(false);
    EXPECT_EQ(LastToast(), "You did not watch the entire video and should not be given a reward.");
    EXPECT_TRUE(RequestsTo("videoSeenReward").empty());
}

// The first answer adds 300 to 1000 chips and opens the popup. The second answer, an error, finds
// that popup still open, closes it and leaves the balance at 1300.
TEST_F(LobbyFixture, VideoRewardAddsTheAmountsOrClosesThePopupOnError) {
    session->localPlayerChips = 1000;
    Open();
    menu->RewardedAdCompletedHandler(true);
    EXPECT_EQ(PayloadOf("videoSeenReward"), json({{"playerId", "P1"}}));
    Answer("videoSeenReward", {{"status", "success"}, {"response", {{"reward", "300"}, {"forcesideshow", "1"}}}});
    EXPECT_EQ(session->localPlayerChips, 1300);
    EXPECT_EQ(session->localPlayerForceSideshow, 1);
    EXPECT_TRUE(PopupOpen("VideoSeenPopup"));
    NumberFormat format;
    EXPECT_EQ(TextOf("VideoChipsReward"), format.FormatNumberOnTable(300));

    menu->VideoReward();
    Answer("videoSeenReward", {{"status", "error"}});
    EXPECT_FALSE(PopupOpen("VideoSeenPopup"));
    EXPECT_EQ(session->localPlayerChips, 1300);
}

// --- bonus chest

TEST_F(LobbyFixture, ChestLaunchesTenChipsAndTheEleventhTickHidesTheContent) {
    Open();
    auto* chest = engine.FindObjectOfType<TapToOpenBonus>(true);
    ASSERT_NE(chest, nullptr);
    chest->CollectButtonOnCLick();
    int most = 0;
    for (int i = 0; i < 150; ++i) {
        engine.Step(FRAME);
        int flying = 0;
        for (std::size_t k = 0; k < engine.Find("MainMenuCanvas")->ChildCount(); ++k) {
            Node* child = engine.Find("MainMenuCanvas")->Child(k);
            // Flying chips are recognised by a name that starts with the template's name; inactive
            // nodes are left out, so hidden ones do not count.
            flying += child->Name().rfind("BonusChipTemplate", 0) == 0 && child->ActiveSelf() ? 1 : 0;
        }
        most = std::max(most, flying);
    }
    // Ten ticks launch a chip each and the eleventh ends the run, so the counter stops at 11 while
    // no more than ten chips can be in the air.
    EXPECT_EQ(chest->chipCounter, 11);
    EXPECT_FALSE(Shown("BonusContent"));
    // Seeing at least five together shows that the launches overlap instead of each chip waiting
    // for the one before.
    EXPECT_GE(most, 5);
    EXPECT_LE(most, 10);
    EXPECT_EQ(engine.Find("ChipsIcon")->LocalScale().x, 1.0f);
}

// --- sharing and support

TEST_F(LobbyFixture, WhatsappGoesToWhatsappThenBusinessThenTheStorePage) {
    Open();
    ASSERT_NE(Sharing::Inst, nullptr);
    struct Case {
        std::vector<std::string> installed;
        std::string target;
    };
    for (const Case& c : {Case{{"com.whatsapp", "com.whatsapp.w4b"}, "com.whatsapp"},
                          Case{{"com.whatsapp.w4b"}, "com.whatsapp.w4b"}, Case{{}, ""}}) {
        share.installed = {c.installed.begin(), c.installed.end()};
        share.shared.clear();
        Sharing::Inst->WhatsappSharing();
        if (c.target.empty()) {
            EXPECT_TRUE(share.shared.empty());
            ASSERT_FALSE(opener.Opened().empty());
            // The link is the configured store_page_url with the app's package name added at the
            // end.
            EXPECT_EQ(opener.Opened().back(), "https://store.test/details?id=com.whatsapp");
        } else {
            ASSERT_EQ(share.shared.size(), 1u);
            EXPECT_EQ(share.shared[0].targets, std::vector<std::string>{c.target});
            EXPECT_EQ(share.shared[0].text.rfind("Hey! Install Teen Patti Marigold", 0), 0u);
        }
    }
}

// These are static functions without a scene, so a plain TEST is enough. In the link only the
// subject is escaped; the '@' of the address stays as it is.
TEST(SupportMail, SpacesBecomePercentTwentyAndTheColonIsEncoded) {
    EXPECT_EQ(SendEmailToSupport::MyEscapeURL("Game ID : 12 3"), "Game%20ID%20%3A%2012%203");
    EXPECT_EQ(SendEmailToSupport::MailLink("help@x.test", "7"), "mailto:help@x.test?subject=Game%20ID%20%3A%207&body=");
}

// --- popups and autoplay

TEST_F(LobbyFixture, PopupAdvertOnlyOnHighDrawsWhenAsked) {
    Open();
    auto* popup = engine.Find("ExitPopup")->GetComponent<OpenClosePopup>();
    int draws = 0;
    // Replacing the random source makes the draw predictable and counts how often it is used, so
    // the test can tell a close that never drew from one that drew a low number.
    popup->random = [&draws](int, int) { ++draws; return 9; };
    popup->ClosePopup();
    EXPECT_EQ(draws, 0);
    popup->isAdOnClose = true;
    popup->ClosePopup();
    EXPECT_EQ(draws, 1);
    popup->OpenPopup();
    EXPECT_TRUE(popup->IsOpen());
}

// Scale carries the open state on screen: 0 when closed, 1 when open. Forty frames, two thirds of
// a second, are enough for either animation to finish.
TEST_F(LobbyFixture, PopupsGrowInWhenOpenedAndShrinkAwayWhenClosed) {
    Open();
    Node* root = engine.Find("BonusPopup");
    auto* popup = root->GetComponent<OpenClosePopup>();
    EXPECT_EQ(root->LocalScale().x, 0.0f);
    popup->OpenPopup();
    Frames(40);
    EXPECT_NEAR(root->LocalScale().x, 1.0f, 1e-3);
    popup->ClosePopup();
    Frames(40);
    EXPECT_NEAR(root->LocalScale().x, 0.0f, 1e-3);
}

// The chooser offers each name variant once: a stored choice must match a single toggle.
TEST_F(LobbyFixture, ProfileChooserOffersEachNameOnce) {
    struct Case {
        std::string name;
        std::vector<std::string> offered;
    };
    for (const Case& c : {Case{"Asha", {"Asha", "Asha TP", "Lucky Asha"}},
                          Case{"Asha Rao", {"Asha Rao", "Asha", "Asha TP", "Lucky Asha"}}}) {
        // Both values are set before Open because the choices are read as soon as the scene has
        // opened.
        session->isFacebookLogin = true;
        session->localPlayerName = c.name;
        Open();
        std::vector<std::string> offered;
        // Each label node is named after its toggle with "Label" added, and the order of the
        // toggles is part of the check.
        for (Toggle* toggle : menu->profileData->nameToggles) offered.push_back(TextOf(toggle->GetNode().Name() + "Label"));
        EXPECT_EQ(offered, c.offered) << c.name;
    }
}

TEST_F(LobbyFixture, BackKeyOpensTheExitPopupAndConfirmQuits) {
    Open();
    driver.Key(Key::Escape);
    // The popup gets half a second to open before its confirm button is clicked.
    Frames(30);
    EXPECT_TRUE(PopupOpen("ExitPopup"));
    ASSERT_TRUE(driver.Click("ExitConfirmButton"));
    EXPECT_EQ(quits, 1);
}

TEST_F(LobbyFixture, AutoplayZeroQuitsOnceTheBalanceShows) {
    // The context is changed after the scenes were registered, which works as long as it is read
    // when the lobby opens. The extra frame below checks that quitting is asked for once, not on
    // every frame.
    context.autoplayGames = 0;
    Open();
    Frames(1);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(TextOf("ProfileChipsText").empty());
}

}  // namespace
}  // namespace tp::test
