/*
 * Drives Google sign-in through the login scene and the settings button, with a fake sign-in
 * service that holds each request until the test answers it. A successful answer is stored in the
 * settings, copied to the session and sent to the game server as a login request; the server's
 * answer then leads to the main menu. Cancelled and failed sign-ins must stop before that request.
 * The stored "Facebook" number links the tests: at 1 the login scene starts a Google sign-in by
 * itself, at 0 it waits for a button. The analytics tests at the end cover which events reach the
 * service before and after it reports itself available.
 */
#include "SignInFixture.h"

#include "signin/CheckFacebookLoginButtonInSettingsPanel.h"

namespace tp::test {
namespace {

using nlohmann::json;

class GoogleSignInTest : public SignInFixture {
protected:
    static SignInUser User() { return {"1098", "Asha Rao", "asha@example.com", "https://pics.test/asha.png", ""}; }
    // Dereferences the singleton, so a test has to call OpenLogin or CreateSession before using
    // it.
    GoogleLoginManager& Google() { return *GoogleLoginManager::Inst; }
};

TEST_F(GoogleSignInTest, GoogleButtonSignsInStoresTheAccountAndLogsInWithIt) {
    OpenLogin();
    ASSERT_TRUE(driver.Click("GoogleButton"));
    EXPECT_TRUE(overlay->shown);
    // Asserted rather than expected, because Succeed below needs a waiting request to answer.
    ASSERT_EQ(signIn.Waiting(), 1u);
    const SignInConfiguration& active = signIn.Configuration();
    EXPECT_EQ(active.webClientId, "client-1");
    EXPECT_TRUE(active.requestEmail && active.requestIdToken);
    EXPECT_FALSE(active.useGameSignIn);

    ASSERT_TRUE(signIn.Succeed(User()));
    EXPECT_EQ(settings->GetString(SettingsKeys::GID), "1098");
    EXPECT_EQ(settings->GetString(SettingsKeys::GUN), "Asha Rao");
    EXPECT_EQ(settings->GetString(SettingsKeys::GEMAIL), "asha@example.com");
    EXPECT_EQ(settings->GetString(SettingsKeys::GPP), "https://pics.test/asha.png");
    EXPECT_TRUE(Google().signInGoogle);
    EXPECT_EQ(Google().messages.back(), "Welcome: Asha Rao!");
    EXPECT_EQ(session->localPlayerID, "1098");
    EXPECT_EQ(session->localPlayerName, "Asha Rao");
    // The payload is compared as text, so the order of the fields counts as well as their values.
    // A Google login also sends "type_facebook" as "true".
    EXPECT_EQ(LastLoginPayload(),
              R"({"playerId":"1098","type":"device-A","type_facebook":"true","deviceType":"Android",)"
              R"("notificationID":"123","name":"Asha Rao","deviceId":"device-A"})");

    AnswerLogin(Success({{"facebook", "true"}, {"name", "Asha Rao"}}));
    EXPECT_EQ(scenes.back(), "MainMenuScene");
    // With this value stored, the next visit to the login scene signs in without a click.
    EXPECT_FLOAT_EQ(settings->GetFloat(SettingsKeys::FACEBOOK), 1.0f);
}

TEST_F(GoogleSignInTest, CancelAndFailuresEndWithTheCancelToastAndNoServerCall) {
    struct Case {
        const char* name;
        SignInResult result;
        const char* status;
    };
    SignInResult canceled;
    canceled.outcome = SignInResult::Outcome::Canceled;
    SignInResult withError;
    withError.outcome = SignInResult::Outcome::Failed;
    // Two errors are given to show that only the first reaches the status line.
    withError.errors = {{"NETWORK_ERROR", "offline"}, {"ERROR", "second"}};
    SignInResult bare;
    bare.outcome = SignInResult::Outcome::Failed;
    // Without an error list the status line falls back to this text.
    bare.failure = "boom";
    Case cases[] = {{"cancelled", canceled, "Canceled"},
                    {"inner error", withError, "Got Error: NETWORK_ERROR offline"},
                    {"no inner error", bare, "Got Unexpected Exception?!?boom"}};
    OpenLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(200);
        // Forgets the toast of the case before, since each case expects exactly one. Failures show
        // the same toast as a cancel; only the status line tells them apart.
        toasts.Clear();
        ASSERT_TRUE(driver.Click("GoogleButton"));
        ASSERT_TRUE(signIn.Answer(c.result));
        EXPECT_EQ(Google().messages.back(), c.status);
        EXPECT_EQ(ToastTexts(), std::vector<std::string>{"User cancelled login"});
        EXPECT_DOUBLE_EQ(toasts.ShownToasts()[0].durationSeconds, GameManager::SHORT_TOAST);
        EXPECT_FALSE(overlay->shown);
        EXPECT_TRUE(LoginRequests().empty());
        EXPECT_FALSE(Google().signInGoogle);
        // No account id may be left behind by an attempt that did not succeed.
        EXPECT_FALSE(settings->HasKey(SettingsKeys::GID));
    }
}

TEST_F(GoogleSignInTest, MissingStoredAccountFallsBackToDeviceIdAndARandomName) {
    int asked = 0;
    context.core.attachCompanions = nullptr;
    LoginScene::Install(context);
    CreateSession();
    // The random source of the fallback name: [1111, 9999).
    SignInServices services = LoginScene::SignInServicesOf(context);
    // Returns a fixed number so that the fallback name can be predicted, and counts its calls to
    // show that one login draws only one number.
    services.random = [&](int lo, int hi) {
        ++asked;
        EXPECT_EQ(lo, 1111);
        EXPECT_EQ(hi, 9999);
        return 4321;
    };
    // The manager receives its services when it is added, so the session's own one is removed and
    // replaced by one that holds the changed random source.
    session->GetNode().GetComponent<LoginManager>()->Destroy();
    Frames(1);
    auto* login = session->GetNode().AddComponent<LoginManager>(services);
    // Reports success although no account was stored. The id then becomes "GP_" plus the device
    // id, and the name "UEG" plus the drawn number, 4321.
    login->GoogleLoginCallBack(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session->localPlayerID, "GP_device-A");
    EXPECT_EQ(session->localPlayerName, "UEG4321");
    EXPECT_NE(LastLoginPayload().find(R"("playerId":"GP_device-A")"), std::string::npos);
}

TEST_F(GoogleSignInTest, ReturningGooglePlayerIsSignedInByTheScene) {
    CreateSession();
    settings->SetFloat(SettingsKeys::FACEBOOK, 1.0f);
    OpenLogin();
    EXPECT_TRUE(overlay->shown);
    EXPECT_EQ(signIn.Waiting(), 1u);

    settings->SetFloat(SettingsKeys::FACEBOOK, 0.0f);
    // Ends the sign-in started above, so that a count of 0 after the second OpenLogin can only
    // mean that the scene started none.
    signIn.Cancel();
    OpenLogin();
    EXPECT_EQ(signIn.Waiting(), 0u) << "with \"Facebook\" 0 the scene waits for a button";
}

TEST_F(GoogleSignInTest, StatusLinesKeepTheLastFive) {
    CreateSession();
    session->isDebuging = true;
    for (int i = 1; i <= 6; ++i) Google().AddStatusText("line " + std::to_string(i));
    EXPECT_EQ(Google().messages, (std::deque<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
}

TEST_F(GoogleSignInTest, SignOutActsOnlyAfterASignInOfThisRun) {
    OpenLogin();
    // Nobody has signed in yet, so the call must not reach the service. The same call after a
    // sign-in does.
    Google().OnSignOut();
    EXPECT_EQ(signIn.signOuts, 0);
    Google().OnGoogleSignIn();
    signIn.Succeed(User());
    Google().OnSignOut();
    EXPECT_EQ(signIn.signOuts, 1);
    Google().OnDisconnect();
    EXPECT_EQ(signIn.disconnects, 1);
    EXPECT_EQ(Google().messages.back(), "Calling Disconnect");
}

class SettingsButtonTest : public GoogleSignInTest {
protected:
    CheckFacebookLoginButtonInSettingsPanel& MakeButton() {
        // The label handle is assigned after AddComponent, yet the tests read the caption as soon
        // as this returns, without running a frame. Keep the assignment inside this scope.
        Engine::BuildScope scope(engine);
        Node* node = engine.CreateNode("SettingsPanelButton");
        auto* label = engine.CreateNode("SettingsPanelButtonText", node)->AddComponent<Text>();
        auto* button = node->AddComponent<CheckFacebookLoginButtonInSettingsPanel>();
        button->fbLoginText = label->GetNode().Handle();
        return *button;
    }
};

TEST_F(SettingsButtonTest, GuestSignsInWithGoogleFromTheSettings) {
    OpenLogin();
    // Set by hand without a sign-in in this run. The caption still offers Google sign-in, so the
    // stored number alone does not make the player a Google player, and SettingsLogin puts it back
    // to 0 before the new sign-in is answered.
    settings->SetFloat(SettingsKeys::FACEBOOK, 1.0f);
    auto& button = MakeButton();
    EXPECT_EQ(TextOf("SettingsPanelButtonText"), "Sign in with Google");
    button.SettingsLogin();
    EXPECT_TRUE(overlay->shown);
    EXPECT_FLOAT_EQ(settings->GetFloat(SettingsKeys::FACEBOOK), 0.0f);
    EXPECT_EQ(signIn.Waiting(), 1u);
    EXPECT_EQ(sounds.back(), "close-popup");
}

TEST_F(SettingsButtonTest, GooglePlayerSignsOutAndTheLoginSceneWaits) {
    OpenLogin();
    Google().OnGoogleSignIn();
    signIn.Succeed(User());
    AnswerLogin(Success({{"facebook", "true"}}));
    ASSERT_EQ(scenes.back(), "MainMenuScene");
    ASSERT_FLOAT_EQ(settings->GetFloat(SettingsKeys::FACEBOOK), 1.0f);
    settings->SetInt(SettingsKeys::LANGUAGE, 1);
    auto& button = MakeButton();
    EXPECT_EQ(TextOf("SettingsPanelButtonText"), "lagAa\xC2\xA3$");
    button.SettingsLogin();
    // Gives the change to the login scene a few frames to take place. The number was reset to 0 on
    // sign-out; had it stayed 1, the scene would sign the player straight in again.
    Frames(3);
    EXPECT_EQ(scenes.back(), "LoginScene");
    EXPECT_EQ(signIn.signOuts, 1);
    EXPECT_FLOAT_EQ(settings->GetFloat(SettingsKeys::FACEBOOK), 0.0f);
    EXPECT_EQ(signIn.Waiting(), 0u) << "no automatic sign-in";
    EXPECT_FALSE(overlay->shown) << "the login scene hides the overlay";
}

class AnalyticsTest : public SignInFixture {};

TEST_F(AnalyticsTest, StartsOnceAvailableAndDropsEarlierEvents) {
    OpenLogin();
    ASSERT_NE(AnalyticsManager::Instance, nullptr);
    // Logged before the service has answered, so this event must be missing from the list even
    // after start-up.
    session->LogMessage("Loading Complete");
    analytics.AnswerDependencies(true);
    EXPECT_TRUE(AnalyticsManager::Instance->analyticsInitialized);
    EXPECT_TRUE(analytics.collectionEnabled);
    EXPECT_EQ(analytics.userProperties["sign_up_method"], "Google");
    EXPECT_EQ(analytics.userId, "device-A");
    EXPECT_DOUBLE_EQ(analytics.sessionTimeout, 1800.0);
    EXPECT_TRUE(analytics.events.empty()) << "events before start-up are dropped, not queued";

    Login().GuestLoginCO();
    json empty = json::object();
    json data = {{"table", "limit"}, {"boot", 100}};
    AnalyticsManager::Instance->CustomeEvents("Empty", &empty);
    AnalyticsManager::Instance->CustomeEvents("With data", &data);
    // The first of the three comes from the guest login itself, the other two from the calls
    // above.
    ASSERT_EQ(analytics.events.size(), 3u);
    EXPECT_EQ(analytics.events[0].name, "Login Type : Guest");
    EXPECT_TRUE(analytics.events[0].params.empty());
    EXPECT_TRUE(analytics.events[1].params.empty());
    // The whole object travels as one parameter holding its JSON text. nlohmann::json sorts keys,
    // so "boot" comes before "table" although it was added second.
    EXPECT_EQ(analytics.events[2].params.at("data"), R"({"boot":100,"table":"limit"})");
}

TEST_F(AnalyticsTest, UnavailableServiceDropsEveryEvent) {
    OpenLogin();
    analytics.AnswerDependencies(false);
    session->LogMessage("Main Menu");
    EXPECT_FALSE(AnalyticsManager::Instance->analyticsInitialized);
    EXPECT_FALSE(analytics.collectionEnabled);
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(AnalyticsTest, OneWrapperForTheWholeRun) {
    OpenLogin();
    AnalyticsManager* first = AnalyticsManager::Instance;
    // Opening the scene a second time must neither replace the wrapper nor add another beside it.
    OpenLogin();
    Frames(2);
    EXPECT_EQ(AnalyticsManager::Instance, first);
    EXPECT_EQ(engine.FindObjectsOfType<AnalyticsManager>(true).size(), 1u);
}

}  // namespace
}  // namespace tp::test
