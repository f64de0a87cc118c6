/*
 * Sets up an engine, a scripted set of services and the real login scene for sign-in tests. The
 * constructor fills one ClientContext with pointers to the fixture's members and registers the
 * scenes; CreateSession then builds the session node, and OpenLogin loads the login scene,
 * creating the session first if needed. From there a test starts a login, and the helpers find its
 * request in the transport, decrypt its payload or send back an encrypted answer. Sounds, log
 * lines and scene names are collected in vectors, so a test can look at the latest entry or at the
 * whole run.
 */
#pragma once

#include "core/CoreTestSupport.h"

#include "core/AppConfig.h"
#include "core/LoadingOverlay.h"
#include "core/SettingsKeys.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedAnalyticsService.h"
#include "platform/services/ScriptedSignInService.h"
#include "platform/services/ScriptedUrlOpenerService.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/LoginScene.h"
#include "signin/AnalyticsManager.h"
#include "signin/GoogleLoginManager.h"
#include "signin/LoginManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tp::test {

constexpr double FRAME = 1.0 / 60.0;

// The loading overlay as the session sees it.
class RecordingOverlay : public Component, public LoadingOverlay {
public:
    // A call with tip set counts as not shown and also clears an earlier true; LoadingState(true,
    // false) is the one combination that sets it.
    void LoadingState(bool isActive, bool tip) override { shown = isActive && !tip; }
    bool shown = false;
};

// The session made the way the first scene makes it, with the sign-in installed, the real login scene, and
// recording stand-ins for the lobby and the table.
class SignInFixture : public ::testing::Test {
protected:
    SignInFixture() : driver(engine) {
        settings = SettingsStore::Open(":memory:");
        auto loaded = AppConfig::Parse("base_url = \"https://game.test\"\naes_key = \"" + TEST_KEY + "\"\naes_iv = \"" +
                                       TEST_IV + "\"\nsupport_mail = \"support@game.test\"\nweb_client_id = \"client-1\"\n"
                                       "privacy_url = \"https://game.test/privacy\"\n");
        // GoogleTest's ASSERT macros cannot be used in a constructor because they return. The
        // failure is therefore only recorded, and the if below keeps an empty config from being
        // dereferenced.
        EXPECT_TRUE(loaded) << loaded.error;
        if (loaded) config = *loaded.config;
        // The context holds addresses of this object's members, so it must not be used after the
        // fixture is gone.
        context.config = &config;
        context.core.toast = &toasts;
        context.core.dialogs = &dialogs;
        context.core.deviceId = &deviceId;
        context.core.settings = settings.get();
        context.core.transport = &transport;
        context.core.log = [this](std::string_view line) { log.emplace_back(line); };
        context.core.playSound = [this](const std::string& sound) { sounds.push_back(sound); };
        context.analytics = &analytics;
        context.urlOpener = &urlOpener;
        context.signIn = &signIn;
        LoginScene::Install(context);
        // The builder reads the context member when the scene is loaded, so a test can still
        // change a field such as autoplayGames before calling OpenLogin.
        engine.Scenes().RegisterScene(LoginScene::NAME, [this](Engine& e) { LoginScene::Build(e, context); });
        // The stubs build nothing, so a test sees which scene was chosen and the overlay stays as
        // the login left it.
        for (const char* stub : {"MainMenuScene", "TableScene"}) engine.Scenes().RegisterScene(stub, [](Engine&) {});
        engine.Scenes().AddObserver([this](const std::string& name) { scenes.push_back(name); });
        engine.System<EventSystem>().SetScreenSize({1280, 720});
    }

    // Each call adds another GameManager node and points session and overlay at it, so call it
    // once per test. OpenLogin does so itself when session is still null.
    GameManager& CreateSession() {
        {
            // The inner block closes this scope before the step below, so the session already has
            // its loadingCanvas when the first frame runs, although it is assigned after
            // AddComponent.
            Engine::BuildScope scope(engine);
            Node* node = engine.CreateNode("GameManager");
            node->AddComponent<NumberFormat>();
            node->AddComponent<EncDec>(TEST_KEY, TEST_IV);
            node->AddComponent<URL>("https://game.test", "8443");
            overlay = node->AddComponent<RecordingOverlay>();
            session = node->AddComponent<GameManager>(context.core);
            session->loadingCanvas = overlay;
        }
        engine.Step(FRAME);
        return *session;
    }
    // The session, then the login scene, built and started.
    void OpenLogin() {
        // The session is reused on later calls, so a test can reopen the scene and keep the data
        // it has set.
        if (session == nullptr) CreateSession();
        engine.Scenes().LoadScene(LoginScene::NAME);
        engine.Step(FRAME);
        engine.Step(FRAME);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(FRAME);
    }
    // Needs a session, so call it after OpenLogin or CreateSession.
    LoginManager& Login() { return *session->loginManager; }

    // Uses the same key and IV as the EncDec on the session node, so the client can read the
    // answer.
    static std::string Encrypt(const nlohmann::json& answer) { return *EncDec(TEST_KEY, TEST_IV).Encrypt(answer.dump()); }
    // Gives positions in transport.sent, oldest first, because Answer takes such a position. If
    // requests 0 and 2 are logins and 1 is something else, the result is {0, 2}.
    std::vector<std::size_t> LoginRequests() const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < transport.sent.size(); ++i)
            if (transport.sent[i].url.find("/onUserLogin") != std::string::npos) out.push_back(i);
        return out;
    }
    // The decrypted payload of the last login request.
    std::string LastLoginPayload() const {
        auto requests = LoginRequests();
        // Failures come back as readable text, so a comparison in a test fails with the reason in
        // its output.
        if (requests.empty()) return "<no login request>";
        const std::string& url = transport.sent[requests.back()].url;
        auto at = url.find("?id=");
        if (at == std::string::npos) return "<no payload>";
        // Skips the four characters of "?id=" and takes the rest of the URL as ciphertext, so id
        // has to be the last parameter.
        auto plain = EncDec(TEST_KEY, TEST_IV).Decrypt(url.substr(at + 4));
        return plain ? *plain : "<undecryptable>";
    }
    void AnswerLogin(const nlohmann::json& answer) {
        auto requests = LoginRequests();
        // This ends the helper, not the calling test; the test goes on but is marked as failed.
        ASSERT_FALSE(requests.empty());
        transport.Answer(requests.back(), Encrypt(answer));
        Frames(2);
    }
    static nlohmann::json Success(nlohmann::json overrides = nlohmann::json::object()) {
        nlohmann::json response = {{"playerId", "P-7"},        {"chips", "125000"},      {"forcesideshow", "3"},
                                   {"facebook", "false"},      {"name", "device-A"},     {"uid", "U77"},
                                   {"tempname", "-1"},         {"lastbonus", "1200.5"},  {"profile", "4"},
                                   {"vip", "0"},               {"maxSlotChaalAmount", "5000"},
                                   {"vipDetail", "0"},         {"fbMultiMsg", ""},
                                   {"slotRewards", {{"slotTrail", "x50"}, {"slotPureSeq", "x20"}, {"slotSeq", "x10"},
                                                    {"slotColor", "x5"}, {"slotPair", "x2"}}},
                                   {"tbid", ""}, {"host", ""}, {"port", ""}, {"proto", ""}};
        // Overrides replace top-level fields whole: Success({{"vip", "1"}}) changes just vip,
        // while passing slotRewards would drop its five defaults. An unknown key is added.
        for (auto& [key, value] : overrides.items()) response[key] = value;
        return {{"status", "success"}, {"response", response}};
    }
    // The third argument ends up in responseMessage, for example "deviceLimit", and not in the
    // popup text.
    static nlohmann::json Refusal(const std::string& title, const std::string& body, const std::string& message) {
        return {{"status", "error"}, {"popupMessageTitle", title}, {"popupMessageBody", body},
                {"responseMessage", message}};
    }
    bool Shown(const std::string& node) const {
        // A missing node counts as not shown, and so does a node under an inactive parent.
        Node* n = engine.Find(node);
        return n != nullptr && n->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& node) const {
        Node* n = engine.Find(node);
        Text* t = n ? n->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<no " + node + ">";
    }
    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : toasts.ShownToasts()) out.push_back(t.text);
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (const auto& e : analytics.events) out.push_back(e.name);
        return out;
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Must stay ahead of driver and dialogs, whose initialisers use it; members are constructed in
    // the order they are declared.
    Engine engine;
    UiTestDriver driver;
    std::unique_ptr<SettingsStore> settings;
    AppConfig config;
    ScriptedToastService toasts;
    ScriptedDialogService dialogs{engine.Queue()};
    ScriptedDeviceIdService deviceId{"device-A"};
    ScriptedTransport transport;
    ScriptedAnalyticsService analytics;
    ScriptedUrlOpenerService urlOpener;
    ScriptedSignInService signIn;
    ClientContext context;
    // Neither pointer owns anything: the components belong to the engine's node, and both stay
    // null until CreateSession runs.
    GameManager* session = nullptr;
    RecordingOverlay* overlay = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> sounds;
    std::vector<std::string> scenes;
};

}  // namespace tp::test
