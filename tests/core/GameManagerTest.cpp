/*
 * Drives GameManager through SessionFixture and checks what reaches the scripted services, the
 * settings, the scenes and the labels. Time moves when a test steps the engine, and a server
 * answer arrives when the test calls Answer with the index of the request, counted in sending
 * order. Many checks therefore follow the same path: set state, run the engine, answer, step one
 * more frame, then look. CountUpTest and AvatarTest build on the same fixture, adding frame rates
 * and a temporary image folder.
 */
#include "CoreTestSupport.h"

#include "core/LoadingOverlay.h"
#include "core/PlayerData.h"
#include "core/SettingsKeys.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace tp {
namespace {

using test::TEST_IV;
using test::TEST_KEY;

constexpr double FRAME = 1.0 / 60.0;

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A counter takes the place of the login scene, so tests can tell one load from two and
        // need no real scene content.
        fixture.engine.Scenes().RegisterScene("LoginScene", [this](Engine&) { ++loginScenesBuilt; });
    }

    GameManager& Session(bool debug = false) { return fixture.Create(debug); }

    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : fixture.toasts.ShownToasts())
            out.push_back(t.text);
        return out;
    }

    // The decrypted payload of request i.
    std::string SentPayload(std::size_t i) const {
        // The encrypted payload follows "?id=", and the 4 skips those characters. The result is
        // dereferenced directly, so the request must decrypt with the test key.
        const std::string& url = fixture.transport.sent.at(i).url;
        return *EncDec(TEST_KEY, TEST_IV).Decrypt(url.substr(url.find("?id=") + 4));
    }
    // The whole answer is encrypted, as the session expects from its server. The session has
    // handled it when this returns, though a scene change may need another frame.
    void AnswerDevice(std::size_t i, const std::string& deviceId, const std::string& status = "success") {
        nlohmann::json answer = {{"status", status}, {"response", {{"deviceId", deviceId}}}};
        fixture.transport.Answer(i, *EncDec(TEST_KEY, TEST_IV).Encrypt(answer.dump()));
    }

    test::SessionFixture fixture;
    int loginScenesBuilt = 0;
};

TEST_F(GameManagerTest, CreationSetsTheSessionUp) {
    std::pair<int, bool> display{0, false};
    // The hook has to be in place before the session is created, because the display settings are
    // applied without any engine step.
    fixture.services.applyDisplaySettings = [&](int fps, bool neverSleeps) { display = {fps, neverSleeps}; };
    GameManager& session = Session();
    EXPECT_EQ(GameManager::Instance, &session);
    EXPECT_EQ(session.pushSubscriptionID, "0");
    EXPECT_TRUE(session.isConnectedToInternet);
    EXPECT_EQ(session.chipCountDuration, 1.0f);
    EXPECT_NE(session.format, nullptr);
    EXPECT_NE(session.security, nullptr);
    EXPECT_EQ(display, std::make_pair(60, true));
    // It survives scene changes.
    fixture.engine.Scenes().LoadScene("LoginScene");
    // One frame lets the requested scene load finish before the count is read.
    fixture.engine.Step(FRAME);
    EXPECT_EQ(loginScenesBuilt, 1);
    EXPECT_EQ(GameManager::Instance, &session);
}

// A toast blocks others for as long as it is shown: 2 seconds for a short one, 3 for a long one.
// Here toasts are requested at 0, 1, 2.5, 5 and 5.6 seconds. Those at 1 and 5 are dropped, not
// queued, and don't restart the wait, or the one at 5.6 would be lost too.
TEST_F(GameManagerTest, ToastGuard) {
    GameManager& session = Session();
    session.ShowToast("first", false);
    fixture.engine.RunFor(1.0);
    session.ShowToast("dropped after 1 s", false);
    fixture.engine.RunFor(1.5);
    session.ShowToast("shown after 2.5 s", true);
    fixture.engine.RunFor(2.5);
    session.ShowToast("dropped 2.5 s after a long one", false);
    fixture.engine.RunFor(0.6);
    session.ShowToast("shown 3.1 s after a long one", false);
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{"first", "shown after 2.5 s", "shown 3.1 s after a long one"}));
    const auto& shown = fixture.toasts.ShownToasts();
    EXPECT_EQ(shown[0].durationSeconds, 2.0);
    EXPECT_EQ(shown[1].durationSeconds, 3.0);
}

// localPlayerID is left at its initial value, which counts as logged out. Thirty seconds would
// otherwise hold several checks.
TEST_F(GameManagerTest, NoMultiLoginRequestWhileNobodyIsLoggedIn) {
    Session();
    fixture.engine.RunFor(30.0);
    EXPECT_TRUE(fixture.transport.sent.empty());
}

TEST_F(GameManagerTest, MultiLoginCheckEveryFiveSeconds) {
    GameManager& session = Session();
    session.localPlayerID = "p1";
    // Running to 4.9 and then 5.1 seconds brackets the first check without depending on the exact
    // frame. Ten more seconds add the checks at 10 and 15, which makes three.
    fixture.engine.RunFor(4.9);
    EXPECT_TRUE(fixture.transport.sent.empty());
    fixture.engine.RunFor(0.2);
    ASSERT_EQ(fixture.transport.sent.size(), 1u);
    // rfind with position 0 tests the start of the text only; a result of 0 means the URL begins
    // with this prefix.
    EXPECT_EQ(fixture.transport.sent[0].url.rfind("https://game.test:8443/checkUserMultiLogin?id=", 0), 0u);
    EXPECT_EQ(SentPayload(0), R"({"playerId":"p1","deviceId":"device-A"})");
    fixture.engine.RunFor(10.0);
    EXPECT_EQ(fixture.transport.sent.size(), 3u);
}

// canDeviceCheck arms the kick-out. It becomes true once the server has named this device, and
// only then does a different device ID end the session. Without that step, an old ID still held by
// the server could throw a player out right after login.
TEST_F(GameManagerTest, KickOutNeedsAnEarlierMatchInThisRun) {
    GameManager& session = Session();
    session.localPlayerID = "p1";
    // A non-zero value is stored first so that the reset to 0 at the kick-out can be seen.
    fixture.settings->SetFloat(SettingsKeys::FACEBOOK, 1.0f);
    fixture.engine.RunFor(5.1);
    AnswerDevice(0, "device-B");  // a mismatch before any match is ignored
    fixture.engine.Step(FRAME);
    EXPECT_FALSE(session.canDeviceCheck);
    EXPECT_EQ(loginScenesBuilt, 0);

    // Each further run of 5 seconds sends one more check, so the answers below use indexes 1, 2, 3
    // and so on.
    fixture.engine.RunFor(5.0);
    AnswerDevice(1, "device-A");
    EXPECT_TRUE(session.canDeviceCheck);

    fixture.engine.RunFor(5.0);
    // The answer names another device, but its status is not "success", so the device ID must not
    // be looked at.
    AnswerDevice(2, "device-B", "error");  // a refusal changes nothing
    EXPECT_TRUE(session.canDeviceCheck);

    fixture.engine.RunFor(5.0);
    AnswerDevice(3, "device-B");
    fixture.engine.Step(FRAME);
    EXPECT_FALSE(session.canDeviceCheck);
    EXPECT_EQ(loginScenesBuilt, 1);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(fixture.settings->GetFloat(SettingsKeys::FACEBOOK, -1.0f), 0.0f);
    EXPECT_EQ(ToastTexts(),
              (std::vector<std::string>{"Sorry! You've been kicked out.As you've logged in from another device"}));

    fixture.engine.RunFor(5.0);
    // Checks go on after the kick-out, so further mismatches arrive. The flag was cleared by the
    // first one, which keeps the login scene from being loaded again and again.
    AnswerDevice(4, "device-B");  // disarmed: no second kick-out
    fixture.engine.Step(FRAME);
    EXPECT_EQ(loginScenesBuilt, 1);

    fixture.engine.RunFor(5.0);
    fixture.transport.Answer(5, "", 0, "timed out");  // transport failures are ignored: no toast
    EXPECT_EQ(fixture.toasts.ShownToasts().size(), 1u);
}

// A "Session Expired" refusal clears the token in memory and in the settings, resets the FACEBOOK
// setting, shows the server's message and loads the login scene. All of it may happen once only,
// however many requests were out at the time.
TEST_F(GameManagerTest, ARefusedSessionTokenEndsTheSessionOnceAtTheLoginScene) {
    GameManager& session = Session();
    session.localPlayerID = "p1";
    session.StartSession("tok");
    EXPECT_EQ(fixture.settings->GetString(SettingsKeys::SESSION_TOKEN), "tok");
    fixture.settings->SetFloat(SettingsKeys::FACEBOOK, 1.0f);
    const std::string refusal = R"({"status":"error","popupMessageTitle":"Session Expired",)"
                                R"("popupMessageBody":"Your session has ended. Please log in again.","response":{}})";
    // Both requests leave before either is answered. The callback fails the test if it runs, since
    // a refusal must not be delivered as player data.
    for (int i = 0; i < 2; ++i)  // two requests refused at once
        session.Api().Call<PlayerData>(URL::DAILY_REWARD_API, R"({"playerId":"p1"})",
                                       [](const PlayerData&) { FAIL(); });
    for (std::size_t i = 0; i < 2; ++i)
        fixture.transport.Answer(i, *EncDec(TEST_KEY, TEST_IV).Encrypt(refusal));
    fixture.engine.Step(FRAME);
    EXPECT_EQ(loginScenesBuilt, 1);
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{"Your session has ended. Please log in again."}));
    EXPECT_TRUE(session.sessionToken.empty());
    // The key has to be gone, not just blank, so that the next start finds no token to resume
    // with.
    EXPECT_FALSE(fixture.settings->HasKey(SettingsKeys::SESSION_TOKEN));
    EXPECT_EQ(fixture.settings->GetFloat(SettingsKeys::FACEBOOK, -1.0f), 0.0f);
}

// A refusal counts against the token that was in use when its request was sent. If it were applied
// to the current one, a late answer for "old" would log out a player who has just signed in with
// "new".
TEST_F(GameManagerTest, TheRefusalOfARequestFromBeforeTheLatestLoginEndsNothing) {
    GameManager& session = Session();
    session.localPlayerID = "p1";
    session.StartSession("old");
    session.Api().Call<PlayerData>(URL::DAILY_REWARD_API, R"({"playerId":"p1"})", [](const PlayerData&) {});
    session.StartSession("new");  // signed in again while the request was out
    fixture.transport.Answer(0, *EncDec(TEST_KEY, TEST_IV).Encrypt(
                                    R"({"status":"error","popupMessageTitle":"Session Expired","response":{}})"));
    fixture.engine.Step(FRAME);
    EXPECT_EQ(loginScenesBuilt, 0);
    EXPECT_EQ(session.sessionToken, "new");
    EXPECT_TRUE(fixture.toasts.ShownToasts().empty());
}

// The parameter is the frame rate in frames per second, passed on to RunFor.
class CountUpTest : public GameManagerTest, public ::testing::WithParamInterface<double> {};

TEST_P(CountUpTest, EndsOnTheExactTargetAtAnyFrameRate) {
    GameManager& session = Session();
    Node* label = fixture.engine.CreateNode("pot");
    auto* text = label->AddComponent<RichText>();
    Node* seat = fixture.engine.CreateNode("seat");
    auto* seatText = seat->AddComponent<Text>();
    // Two counts run side by side with different formats: CountChips writes the table form and
    // CountChipsSinglePlayer the short form, as "150Cr" and "1.23L" show. Only the first one's
    // target ends up in tempTotalAmountOnTable.
    session.CountChips(0, 1'500'000'000, text, 0);
    session.CountChipsSinglePlayer(1'000, 123'456, seatText);
    EXPECT_EQ(text->GetText(), "0");  // the first frame shows the start
    EXPECT_EQ(seatText->GetText(), "1.0K");
    // Half of the default one-second count has passed, so the target must not show yet. The next
    // 0.6 seconds go beyond the end, where the last frame has to stop on the target exactly and
    // not overshoot.
    fixture.engine.RunFor(0.5, GetParam());
    EXPECT_NE(text->GetText(), "150Cr");
    fixture.engine.RunFor(0.6, GetParam());
    EXPECT_EQ(text->GetText(), "150Cr");
    EXPECT_EQ(session.tempTotalAmountOnTable, 1'500'000'000);
    EXPECT_EQ(seatText->GetText(), "1.23L");
    session.ResetGameManagerAfterEveryGame();
    EXPECT_EQ(session.tempTotalAmountOnTable, 0);
}

// At 7 frames per second a step is about 0.14 seconds, at 144 about 0.007, so both coarse and fine
// steps are covered.
INSTANTIATE_TEST_SUITE_P(FrameRates, CountUpTest, ::testing::Values(7.0, 30.0, 60.0, 144.0));

TEST_F(GameManagerTest, CountUpWithoutDurationWritesTheTargetAtOnce) {
    GameManager& session = Session();
    Node* label = fixture.engine.CreateNode("pot");
    auto* text = label->AddComponent<RichText>();
    // With a duration of zero there is no progress to divide by it. Text and total are checked
    // without an engine step, so both must be set inside the call.
    session.chipCountDuration = 0.0f;
    session.CountChips(10, 123'456'789, text, 0);
    EXPECT_EQ(text->GetText(), "12,34,56,789");
    EXPECT_EQ(session.tempTotalAmountOnTable, 123'456'789);
}

TEST_F(GameManagerTest, CountUpValuesRiseAndSurviveALostLabel) {
    GameManager& session = Session();
    Node* label = fixture.engine.CreateNode("pot");
    auto* text = label->AddComponent<Text>();
    // All values stay below 1'000, so the label holds plain digits that stoi can read without
    // meeting a comma.
    session.CountChips(100, 900, text, 0);
    std::vector<int> seen;
    // Thirty frames are half of the one-second count; that is why the last value seen must still
    // be under 900.
    for (int i = 0; i < 30; ++i) {
        fixture.engine.Step(FRAME);
        seen.push_back(std::stoi(text->GetText()));
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 100);
    EXPECT_LT(seen.back(), 900);
    // The label goes away in the middle of the count. The count must stop writing to it and still
    // record the final total.
    fixture.engine.Destroy(label);
    fixture.engine.RunFor(1.0);
    EXPECT_EQ(session.tempTotalAmountOnTable, 900);
}

TEST_F(GameManagerTest, LanguageConverter) {
    GameManager& session = Session();
    Node* node = fixture.engine.CreateNode("labels");
    auto* plain = node->AddComponent<Text>();
    Node* richNode = fixture.engine.CreateNode("rich");
    auto* rich = richNode->AddComponent<RichText>();
    plain->font = "start";
    // No language is stored yet, so the English text is used and the font is left alone.
    session.LanguageConverter(plain, "hindi text", "english text");
    EXPECT_EQ(plain->GetText(), "english text");
    EXPECT_EQ(plain->font, "start");
    // The cast states the label type, which a bare nullptr would leave open.
    session.LanguageConverter(static_cast<RichText*>(nullptr), "h", "e");  // missing label: nothing

    // Plain and rich labels take their Hindi font from different fields; two names show that
    // neither gets the other's.
    session.defaulthindiFont = "plain-hindi";
    session.hindiFont = "rich-hindi";
    // The value 1 selects Hindi. Text and font have to change together, because this encoding is
    // readable only in its matching font.
    fixture.settings->SetInt(SettingsKeys::LANGUAGE, 1);
    const std::string legacy = "Hkkjr ds fy, [ksy";  // 8-bit font encoding: passed on byte for byte
    session.LanguageConverter(plain, legacy, "english text");
    session.LanguageConverter(rich, legacy, "english text");
    EXPECT_EQ(plain->GetText(), legacy);
    EXPECT_EQ(plain->font, "plain-hindi");
    EXPECT_EQ(rich->GetText(), legacy);
    EXPECT_EQ(rich->font, "rich-hindi");
}

TEST_F(GameManagerTest, DialogsRunTheirCallbacks) {
    GameManager& session = Session();
    int ok = 0, yes = 0, no = 0;
    session.OnDialogInfo("Title", "Message", "OK", [&] { ++ok; });
    ASSERT_NE(fixture.dialogs.Current(), nullptr);
    EXPECT_EQ(fixture.dialogs.Current()->title, "Title");
    EXPECT_TRUE(fixture.dialogs.Press(0));
    // The dialog service works with the engine's queue, so the callback is checked after a step
    // and not straight after the press.
    fixture.engine.Step(FRAME);
    EXPECT_EQ(ok, 1);

    session.OnDialogConfirm(
        "Quit?", "Sure", "Yes", "No", [&] { ++yes; }, [&] { ++no; });
    // Buttons are pressed by their place in this list: 0 is the confirming one, 1 the refusing
    // one.
    EXPECT_EQ(fixture.dialogs.Current()->buttons, (std::vector<std::string>{"Yes", "No"}));
    fixture.dialogs.Press(1);
    fixture.engine.Step(FRAME);
    // Callbacks are optional. Confirming here must work without them and leave both counts as they
    // were.
    session.OnDialogConfirm("Quit?", "Sure", "Yes", "No");  // no callbacks given
    fixture.dialogs.Press(0);
    fixture.engine.Step(FRAME);
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(no, 1);
}

TEST_F(GameManagerTest, SettingsPanelOpensAndClosesWithSounds) {
    std::vector<std::string> sounds;
    fixture.services.playSound = [&](const std::string& s) { sounds.push_back(s); };
    GameManager& session = Session();
    Node* panel = fixture.engine.CreateNode("SettingCanvas");
    auto* animator = panel->AddComponent<Animator>();
    // The session keeps a handle to the panel's node, not a pointer to the node or its animator.
    session.settingCanvas = panel->Handle();
    session.OpenSettingCanvas();
    EXPECT_TRUE(animator->GetBool("isopen"));
    session.CloseSettingCanvas();
    EXPECT_FALSE(animator->GetBool("isopen"));
    EXPECT_EQ(sounds, (std::vector<std::string>{"click", "close-popup"}));
}

TEST_F(GameManagerTest, LogMessageGoesToAnalyticsWhenItExists) {
    GameManager& session = Session();
    session.LogMessage("nobody listens");  // no analytics wrapper: nothing happens
    std::vector<std::string> events;
    fixture.services.analyticsEvent = [&](const std::string& e) { events.push_back(e); };
    // The first session was built before the hook existed. Removing it and stepping a frame clears
    // the way for a second one, built with the hook. The earlier message is not kept for later, so
    // one event is expected.
    fixture.engine.Destroy(&session.GetNode());
    fixture.engine.Step(FRAME);
    GameManager& again = Session();
    again.LogMessage("Guest Login");
    EXPECT_EQ(events, (std::vector<std::string>{"Guest Login"}));
}

TEST_F(GameManagerTest, PushStartUp) {
    GameManager& session = Session();
    // The ID is set before the first step because push start-up runs in that step and reads it
    // there.
    session.pushAppID = "push-app";
    fixture.push.subscriptionId = "sub-1";
    fixture.engine.Step(FRAME);
    EXPECT_EQ(fixture.push.initializedWith, (std::vector<std::string>{"push-app"}));
    // Handlers wait for the answer to the prompt. Registering them sooner would let permission
    // changes be reported while the prompt is still open.
    EXPECT_FALSE(fixture.push.HasPermissionHandler());
    EXPECT_EQ(session.promotionalImageDisplay, 0);

    ASSERT_TRUE(fixture.push.AnswerPrompt(true));
    EXPECT_EQ(session.pushSubscriptionID, "sub-1");
    EXPECT_EQ(session.promotionalImageDisplay, 1);
    EXPECT_EQ(fixture.permissions.Requested(), (std::vector<std::string>{"android.permission.READ_PHONE_STATE"}));

    // A toast is shown for the change from undecided to denied, but not for the later change from
    // denied to authorized.
    fixture.push.ChangePermission(PushPermission::Denied);  // from not determined: told
    fixture.engine.RunFor(2.1);
    fixture.push.ChangePermission(PushPermission::Authorized);  // from denied: silent
    // The two waits add up to 4.2 seconds, longer than the guard of a short or a long toast, so
    // the notification's text is not dropped.
    fixture.engine.RunFor(2.1);
    // The stored ID follows later changes too, not just the value read after the prompt.
    fixture.push.ChangeSubscription("sub-2");
    EXPECT_EQ(session.pushSubscriptionID, "sub-2");
    fixture.push.OpenNotification({"n1", "Your bonus is ready"});
    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{
                                "Notifications not accepted. You can turn them on later under your device settings.",
                                "Your bonus is ready"}));
}

TEST_F(GameManagerTest, PushStartUpStopsWhenTheServiceFails) {
    fixture.push.initializeError = "no service";
    GameManager& session = Session();
    fixture.engine.Step(FRAME);
    // AnswerPrompt returns false when no prompt is waiting, which shows that start-up ended at the
    // failed initialisation.
    EXPECT_FALSE(fixture.push.AnswerPrompt(true));  // never prompted
    EXPECT_EQ(session.promotionalImageDisplay, 0);
    EXPECT_TRUE(fixture.permissions.Requested().empty());
    EXPECT_TRUE(fixture.Logged("no service"));
    // The multi-login check still runs.
    session.localPlayerID = "p1";
    fixture.engine.RunFor(5.1);
    EXPECT_EQ(fixture.transport.sent.size(), 1u);
}

TEST_F(GameManagerTest, PromptFailureSkipsTheRest) {
    GameManager& session = Session();
    fixture.push.subscriptionId = "sub-1";
    fixture.permissions.Grant("android.permission.READ_PHONE_STATE");
    fixture.engine.Step(FRAME);
    // An error text marks a failed prompt, which is not the same as a refusal. It ends start-up:
    // no handlers, no ID and promotionalImageDisplay still 0.
    fixture.push.AnswerPrompt(false, "prompt crashed");
    EXPECT_FALSE(fixture.push.HasPermissionHandler());
    EXPECT_EQ(session.pushSubscriptionID, "0");
    EXPECT_EQ(session.promotionalImageDisplay, 0);
}

// A plain refusal lets start-up go on. Handlers are registered and promotionalImageDisplay becomes
// 1, but the ID stays "0" although the service already has one.
TEST_F(GameManagerTest, DeniedPromptKeepsTheTokenButRegistersHandlers) {
    GameManager& session = Session();
    fixture.push.subscriptionId = "sub-1";
    fixture.permissions.Grant("android.permission.READ_PHONE_STATE");
    fixture.engine.Step(FRAME);
    fixture.push.AnswerPrompt(false);
    EXPECT_EQ(session.pushSubscriptionID, "0");
    EXPECT_TRUE(fixture.push.HasSubscriptionHandler());
    EXPECT_EQ(session.promotionalImageDisplay, 1);
    EXPECT_TRUE(fixture.permissions.Requested().empty());  // already granted
}

class AvatarTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-avatar-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. Each test
        // gets a folder of its own, removed again in TearDown.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = std::make_unique<DataFolder>(root);
        // The folder is handed over before a test creates its session. The fixture keeps
        // ownership.
        fixture.services.dataFolder = folder.get();
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::unique_ptr<DataFolder> folder;
};

// The file number is 23 minus the avatar number: "1" gives 22, "23" gives 0. Spaces around the
// number are accepted.
TEST_F(AvatarTest, FileMapping) {
    GameManager& session = Session();
    const std::pair<const char*, const char*> cases[] = {{"1", "profile_image_22.png"},
                                                         {"22", "profile_image_1.png"},
                                                         {"23", "profile_image_0.png"},
                                                         {"0", "profile_image_23.png"},
                                                         {" 5 ", "profile_image_18.png"}};
    for (auto [number, file] : cases) {
        EXPECT_EQ(session.ImageName(number), root / file) << number;
    }
    // Text that is no number, empty text and a number beyond 32 bits give no path at all, so no
    // wrong file can be picked.
    EXPECT_FALSE(session.ImageName("abc").has_value());
    EXPECT_FALSE(session.ImageName("").has_value());
    EXPECT_FALSE(session.ImageName("99999999999").has_value());
}

TEST_F(AvatarTest, SignatureTest) {
    GameManager& session = Session(true);
    Node* node = fixture.engine.CreateNode("avatar");
    auto* image = node->AddComponent<Image>();
    image->sprite = "default";

    // By the same mapping these four files belong to avatars 1, 2, 3 and 4. The first one breaks
    // off inside the eight-byte PNG signature.
    ASSERT_TRUE(folder->WriteAll("profile_image_22.png", "\x89PNG"));  // 5 bytes: too short
    ASSERT_TRUE(folder->WriteAll("profile_image_21.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest of file"));
    // The length is given because the data holds zero bytes, at which a plain literal would end.
    // It is a JPEG under a .png name: the content decides, not the extension.
    ASSERT_TRUE(folder->WriteAll("profile_image_20.png", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11)));
    // Long enough, but neither PNG nor JPEG, so it has to be refused.
    ASSERT_TRUE(folder->WriteAll("profile_image_19.png", "GIF89a........"));

    // No step follows, so the coroutine must reach its result within the start call. On failure
    // the sprite keeps its earlier value, which leaves the default picture in place.
    session.StartCoroutine(session.LoadImagesCO(image, "1"));
    EXPECT_EQ(image->sprite, "default");
    EXPECT_TRUE(fixture.Logged("Image error downloaded : 1"));
    EXPECT_FALSE(session.LoadImage(image, "4"));
    EXPECT_EQ(image->sprite, "default");
    // Avatar 7 maps to a file that was not written; the missing file is logged and reported as
    // false.
    EXPECT_FALSE(session.LoadImage(image, "7"));
    EXPECT_TRUE(fixture.Logged("Profile Image not found : 7"));
    EXPECT_FALSE(session.LoadImage(image, "x1"));

    EXPECT_TRUE(session.LoadImage(image, "2"));
    // The sprite name is the file name without its extension.
    EXPECT_EQ(image->sprite, "profile_image_21");
    EXPECT_TRUE(fixture.Logged("Image already downloaded : 2"));
    EXPECT_TRUE(session.LoadImage(image, "3"));
    EXPECT_EQ(image->sprite, "profile_image_20");
}

}  // namespace
}  // namespace tp
