/*
 * Drives the login scene through scripted services and compares what reaches the session, overlay,
 * toasts, dialogs and scene list. A typical test calls OpenLogin, starts a login by a click or
 * through GuestLoginCO, and answers the newest login request with encrypted JSON from Success or
 * Refusal. The request has to be sent before AnswerLogin, which then steps two frames so that the
 * outcome can be checked. Tables of cases share one session within a test, so values left by one
 * pass are still there in the next unless the loop resets them.
 */
#include "SignInFixture.h"

#include "platform/ui/Animator.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Toggle.h"

namespace tp::test {
namespace {

using nlohmann::json;

class LoginFlowTest : public SignInFixture {};

TEST_F(LoginFlowTest, GuestLoginSendsTheDeviceIdentifierForEveryIdAndFillsTheSession) {
    OpenLogin();
    EXPECT_FALSE(overlay->shown) << "the login scene hides the overlay";
    ASSERT_TRUE(driver.Click("GuestButton"));
    Frames(1);
    EXPECT_TRUE(overlay->shown);
    EXPECT_EQ(sounds.back(), "click");
    // The whole decrypted text is compared, so key order and the quoting of "false" count as well
    // as the values. With no push subscription in the session, notificationID is expected to be
    // "123".
    EXPECT_EQ(LastLoginPayload(),
              R"({"playerId":"device-A","type":"device-A","type_facebook":"false","deviceType":"Android",)"
              R"("notificationID":"123","name":"device-A","deviceId":"device-A"})");

    // Three fields differ from the defaults in Success. The numbers arrive as text, so the checks
    // below also cover conversion: "125000" becomes 125000 and vip "1" becomes true.
    AnswerLogin(Success({{"vip", "1"}, {"vipDetail", "2"}, {"fbMultiMsg", "Also signed in on a tablet"}}));
    EXPECT_EQ(session->localPlayerID, "P-7");
    EXPECT_EQ(session->localPlayerName, "device-A");
    EXPECT_EQ(session->id, "U77");
    EXPECT_EQ(session->localPlayerChips, 125000);
    EXPECT_EQ(session->localPlayerForceSideshow, 3);
    EXPECT_FLOAT_EQ(session->lastbonusTime, 1200.5f);
    EXPECT_FALSE(session->isFacebookLogin);
    EXPECT_EQ(session->tempName, "-1");
    EXPECT_EQ(session->tempImage, "4");
    EXPECT_EQ(session->VipDetails, 2);
    EXPECT_TRUE(session->isVIP);
    EXPECT_EQ(session->maxSlotsChaalAmount, 5000);
    // Joining the five strings checks them in one go: if two were swapped, the result would no
    // longer read x50, x20, x10, x5, x2 in that order.
    EXPECT_EQ(session->slotTrail + session->slotPureSeq + session->slotSeq + session->slotColor + session->slotPair,
              "x50x20x10x5x2");
    // The non-empty fbMultiMsg is what raises this dialog. The size is asserted first because the
    // next lines index element 0.
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].title, "Login Warning!");
    EXPECT_EQ(dialogs.History()[0].message, "Also signed in on a tablet");
    EXPECT_EQ(scenes.back(), "MainMenuScene");
    EXPECT_TRUE(overlay->shown) << "the next scene hides the overlay";
    EXPECT_FALSE(settings->HasKey(SettingsKeys::FACEBOOK)) << "a guest login never arms the automatic sign-in";
}

TEST_F(LoginFlowTest, PushSubscriptionIsSentOnceKnown) {
    OpenLogin();
    // The session exists only once OpenLogin has run, so the id is set after it. It is set with
    // the scene already open, which means the payload has to pick it up when the login starts.
    session->pushSubscriptionID = "sub-42";
    Login().GuestLoginCO();
    EXPECT_NE(LastLoginPayload().find(R"("notificationID":"sub-42")"), std::string::npos) << LastLoginPayload();
}

// An empty proto is enough to refuse the table, even though tbid, host and port are present in the
// answer. In that case the main menu opens and the three old values stay untouched, so no half
// address is stored.
TEST_F(LoginFlowTest, HeldSeatOpensTheTableOnlyWithTheWholeAddress) {
    struct Case {
        const char* proto;
        const char* scene;
    } cases[] = {{"wss", "TableScene"}, {"", "MainMenuScene"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proto);
        OpenLogin();
        // OpenLogin keeps the existing session, so the first pass leaves "T-9" behind. Seeding the
        // old values again lets the second pass tell "not written" from "written earlier".
        session->tbid = "old-table";
        session->host = "old-host";
        session->port = "1";
        Login().GuestLoginCO();
        AnswerLogin(Success({{"tbid", "T-9"}, {"host", "tables.test"}, {"port", "3001"}, {"proto", c.proto}}));
        EXPECT_EQ(scenes.back(), c.scene);
        // Both sides are C strings; building a std::string makes this compare characters, not
        // pointers.
        bool table = std::string(c.scene) == "TableScene";
        EXPECT_EQ(session->tbid, table ? "T-9" : "old-table");
        EXPECT_EQ(session->host, table ? "tables.test" : "old-host");
        EXPECT_EQ(session->port, table ? "3001" : "1");
    }
}

TEST_F(LoginFlowTest, RefusalsShowTheirNoticeAndHideTheOverlay) {
    struct Case {
        const char* name;
        json answer;
        bool blockNotice;
        const char* toast;
        const char* dialog;
    } cases[] = {
        {"blocked", Refusal("block", "Blocked.", ""), true, nullptr, nullptr},
        {"blocked wins over the device limit", Refusal("block", "Blocked.", "deviceLimit"), true, nullptr, nullptr},
        {"signed in elsewhere", Refusal("otherlocation", "You are playing on another phone.", ""), false,
         "You are playing on another phone.", nullptr},
        {"device limit", Refusal("Device Limit!", "Too many accounts.", "deviceLimit"), false, nullptr, "Device Limit!"},
        {"other refusal", Refusal("", "Try later.", "busy"), false, nullptr, nullptr},
    };
    OpenLogin();
    // The scene is opened once for the whole table, so a case must clean up what it shows. Toasts
    // are cleared per pass, while the dialog history keeps growing and is measured against
    // dialogsBefore.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.Clear();
        std::size_t dialogsBefore = dialogs.History().size();
        Frames(200);  // toast guard and any closing popup pass
        Login().GuestLoginCO();
        AnswerLogin(c.answer);
        Frames(30);
        EXPECT_FALSE(overlay->shown);
        EXPECT_EQ(Shown("BlockPopup"), c.blockNotice);
        if (c.blockNotice) {
            EXPECT_TRUE(engine.Find("BlockPopupPanel")->GetComponent<Animator>()->GetBool("isopen"));
        }
        EXPECT_EQ(ToastTexts(), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        if (c.toast) {
            EXPECT_DOUBLE_EQ(toasts.ShownToasts()[0].durationSeconds, GameManager::LONG_TOAST);
        }
        // One more entry is expected for the device limit case and none for the others. This is an
        // assertion because back() below needs a non-empty history.
        ASSERT_EQ(dialogs.History().size(), dialogsBefore + (c.dialog ? 1 : 0));
        if (c.dialog) {
            EXPECT_EQ(dialogs.History().back().title, c.dialog);
            EXPECT_EQ(dialogs.History().back().message, "Too many accounts.");
            EXPECT_EQ(dialogs.History().back().buttons, std::vector<std::string>{"Close"});
            // Index 0 is Close, the sole button of this dialog, so the notice is answered before
            // the next case runs.
            dialogs.Press(0);
        }
        EXPECT_EQ(scenes.back(), "LoginScene");
        // Two cases in a row open this popup and the later ones expect it hidden, so it is closed
        // here. The 30 frames give the closing panel half a second before the popup is checked.
        if (c.blockNotice) {
            ASSERT_TRUE(driver.Click("BlockCloseButton"));
            Frames(30);
            EXPECT_FALSE(Shown("BlockPopup")) << "the notice goes once its panel has closed";
        }
    }
}

TEST_F(LoginFlowTest, UnblockMailNamesThisDevice) {
    OpenLogin();
    Login().GuestLoginCO();
    AnswerLogin(Refusal("block", "Blocked.", ""));
    Frames(30);
    ASSERT_TRUE(driver.Click("UnblockMailButton"));
    ASSERT_EQ(urlOpener.Opened().size(), 1u);
    // Decoded, the subject reads "Account Unblock Request - Device ID : device-A". Spaces become
    // %20 and the colon %3A, while the hyphens stay as they are. The recipient comes from
    // support_mail in the fixture's config.
    EXPECT_EQ(urlOpener.Opened()[0],
              "mailto:support@game.test?subject=Account%20Unblock%20Request%20-%20Device%20ID%20%3A%20device-A&body=");
}

TEST_F(LoginFlowTest, TransportFailureShowsTheLongToastAndFreesTheButtons) {
    OpenLogin();
    Login().GuestLoginCO();
    // An empty body, status 0 and an error text stand for a request that got no HTTP response.
    // AnswerLogin does not fit here because it sends an encrypted body.
    transport.Answer(LoginRequests().back(), "", 0, "could not connect");
    Frames(1);
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Oh Snap! Something went wrong :("});
    EXPECT_FALSE(overlay->shown);
    EXPECT_EQ(scenes.back(), "LoginScene");
}

TEST_F(LoginFlowTest, MalformedNumbersLeaveTheSessionAsItWas) {
    struct Case {
        const char* field;
        // Each row spoils one field of an otherwise valid answer: empty text, a word for a number,
        // a word for a flag, a fraction for a flag, and 99999999999, which is above the 32-bit
        // limit of 2147483647.
        const char* value;
    } cases[] = {{"chips", ""}, {"lastbonus", "soon"}, {"facebook", "yes"}, {"vip", "1.0"}, {"vipDetail", "99999999999"}};
    OpenLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Frames(200);
        toasts.Clear();
        session->localPlayerID = "earlier";
        session->localPlayerChips = 9;
        std::size_t scenesBefore = scenes.size();
        Login().GuestLoginCO();
        AnswerLogin(Success({{c.field, c.value}}));
        // The answer also holds the well-formed playerId "P-7". Finding "earlier" shows that one
        // bad field keeps the good ones out too, so the answer is applied whole or not at all.
        EXPECT_EQ(session->localPlayerID, "earlier");
        EXPECT_EQ(session->localPlayerChips, 9);
        // Comparing the count, not the last name, would also catch a reload of the login scene.
        EXPECT_EQ(scenes.size(), scenesBefore) << "no scene change";
        EXPECT_FALSE(overlay->shown);
        EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Oh Snap! Something went wrong :("});
    }
}

TEST_F(LoginFlowTest, GoogleFlagIsReadInAnyCaseAndArmsTheAutomaticSignInOnce) {
    struct Case {
        const char* facebook;
        float before;
        bool isFacebook;
        // The columns are the flag in the answer, the setting before, the session flag after and
        // the setting after. In the last row the setting is already 1 and stays 1, so it is not
        // counted up.
        float after;
    } cases[] = {{"TRUE", 0.0f, true, 1.0f}, {"false", 0.0f, false, 0.0f}, {"True", 1.0f, true, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facebook);
        OpenLogin();
        // The setting outlives the pass: the first case leaves 1 and the second needs 0, hence a
        // fresh start value each time.
        settings->SetFloat(SettingsKeys::FACEBOOK, c.before);
        // The login starts as a guest in all three cases, so the session flag can only follow the
        // "facebook" field of the answer.
        Login().GuestLoginCO();
        AnswerLogin(Success({{"facebook", c.facebook}}));
        EXPECT_EQ(session->isFacebookLogin, c.isFacebook);
        EXPECT_FLOAT_EQ(settings->GetFloat(SettingsKeys::FACEBOOK), c.after);
    }
}

TEST_F(LoginFlowTest, OfferedChipsAreShownWhenKnown) {
    CreateSession();
    OpenLogin();
    EXPECT_EQ(TextOf("FBChipsText"), "FREE") << "no offer keeps the designed text";
    session->fbChips = "123456";
    // Reopening the scene gives it the chance to read the new offer. The expected grouping is
    // three digits, then pairs: 123456 becomes 1,23,456.
    OpenLogin();
    EXPECT_EQ(TextOf("FBChipsText"), "1,23,456");
}

TEST_F(LoginFlowTest, TermsToggleGatesBothButtonsAndItsLinkOpensThePrivacyPage) {
    OpenLogin();
    auto* google = engine.Find("GoogleButton")->GetComponent<Button>();
    auto* guest = engine.Find("GuestButton")->GetComponent<Button>();
    EXPECT_TRUE(engine.Find("TermsToggle")->GetComponent<Toggle>()->IsOn());
    EXPECT_TRUE(google->IsInteractable() && guest->IsInteractable());
    ASSERT_TRUE(driver.Click("TermsToggle"));
    Frames(1);
    EXPECT_FALSE(google->IsInteractable() || guest->IsInteractable());
    // The click results are ignored on purpose, since both buttons are disabled. What matters is
    // that no login request goes out and no sign-in is left waiting.
    driver.Click("GuestButton");
    driver.Click("GoogleButton");
    Frames(1);
    EXPECT_TRUE(LoginRequests().empty());
    EXPECT_EQ(signIn.Waiting(), 0u);

    // The dependency answer comes before the click, and exactly one event is expected after it.
    // The toggle is still off here, so the link works without the terms being accepted.
    analytics.AnswerDependencies(true);
    ASSERT_TRUE(driver.Click("TermsLink"));
    EXPECT_EQ(urlOpener.Opened(), std::vector<std::string>{"https://game.test/privacy"});
    EXPECT_EQ(EventNames(), std::vector<std::string>{"Terms Page"});
}

TEST_F(LoginFlowTest, AutoplayTapsTheGuestLogin) {
    context.autoplayGames = 1;
    OpenLogin();
    EXPECT_TRUE(LoginRequests().empty());
    // The login must not happen in the opening frames checked above, only after the delay. The
    // extra 0.1 seconds carries the clock past the deadline, and a count of one rules out repeated
    // taps.
    engine.RunFor(LoginScene::AUTOPLAY_DELAY + 0.1);
    ASSERT_EQ(LoginRequests().size(), 1u);
    EXPECT_NE(LastLoginPayload().find(R"("type_facebook":"false")"), std::string::npos);
}

TEST_F(LoginFlowTest, ReconnectLogsInAgainWithTheSameKindOfAccount) {
    OpenLogin();
    ASSERT_TRUE(context.relogin);
    // False leads straight to a login request, as for a guest. True leaves a sign-in waiting at
    // the service first, so it is counted there and not among the requests.
    context.relogin(false);
    EXPECT_EQ(LoginRequests().size(), 1u);
    context.relogin(true);
    EXPECT_EQ(signIn.Waiting(), 1u);
}

}  // namespace
}  // namespace tp::test

namespace tp::test {
namespace {

TEST_F(LoginFlowTest, KickOutAfterTheSameAccountLogsInOnAnotherDevice) {
    OpenLogin();
    Login().GuestLoginCO();
    AnswerLogin(Success());
    ASSERT_EQ(scenes.back(), "MainMenuScene");
    auto multiLogin = [&] {
        // Searches from the end so that the second call finds the newer check. The test before the
        // decrement keeps the unsigned index in range: with three requests it visits 2, 1, 0. If
        // there is no match the size is returned, which the assertion below treats as not found.
        for (std::size_t i = transport.sent.size(); i-- > 0;)
            if (transport.sent[i].url.find("/checkUserMultiLogin") != std::string::npos) return i;
        return transport.sent.size();
    };
    engine.RunFor(GameManager::MULTI_LOGIN_PERIOD);
    ASSERT_LT(multiLogin(), transport.sent.size()) << "the multi-login check runs";
    // The first check names this device and must leave the login alone. The next one names
    // "device-B", and that difference is what sends the player back to the login scene.
    transport.Answer(multiLogin(), Encrypt({{"status", "success"}, {"response", {{"deviceId", "device-A"}}}}));
    engine.RunFor(GameManager::MULTI_LOGIN_PERIOD);
    transport.Answer(multiLogin(), Encrypt({{"status", "success"}, {"response", {{"deviceId", "device-B"}}}}));
    Frames(2);
    EXPECT_EQ(scenes.back(), "LoginScene");
    EXPECT_EQ(ToastTexts().back(), GameManager::KICKED_OUT_TOAST);
    EXPECT_EQ(signIn.Waiting(), 0u) << "the login scene waits for a button after a kick-out";
}

}  // namespace
}  // namespace tp::test
