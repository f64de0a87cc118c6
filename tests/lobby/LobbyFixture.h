/*
 * Runs the lobby scene without a display and gives tests short ways to drive it and read it back.
 * The constructor sets up config, context and session, Open loads the lobby and finds its menu,
 * and a test then clicks nodes or calls the menu. Requests collect in the scripted transport;
 * PayloadOf, Answer and Fail work on the newest one to an endpoint. Session values that should
 * shape the scene's start must be set before Open.
 */
#pragma once

#include "core/CoreTestSupport.h"

#include "core/AppConfig.h"
#include "core/SettingsKeys.h"
#include "lobby/FillMainMenu.h"
#include "lobby/OpenClosePopup.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedShareService.h"
#include "platform/services/ScriptedUrlOpenerService.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestDriver.h"
#include "scenes/ClientContext.h"
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tp::test {

// The real lobby scene on a headless engine with a signed-in session, scripted services and a scripted server.
class LobbyFixture : public ::testing::Test, public SessionFixture {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    LobbyFixture() : driver(engine) {
        auto loaded = AppConfig::Parse("base_url = \"https://game.test\"\naes_key = \"" + TEST_KEY + "\"\naes_iv = \"" +
                                       TEST_IV + "\"\nstore_page_url = \"https://store.test/details?id=\"\n"
                                       "support_mail = \"help@game.test\"\ndownload_url = \"https://game.test/get\"\n");
        config = *loaded.config;
        // The context holds addresses, not copies, so config, opener and share must stay alive
        // while the scenes use them.
        context.config = &config;
        context.core = services;
        context.urlOpener = &opener;
        context.share = &share;
        context.quitApp = [this] { ++quits; };
        RegisterGameScenes(engine, context);
        // A load of TableScene just adds to a counter, so tests can see that the lobby moved on
        // without building a table.
        engine.Scenes().RegisterScene("TableScene", [this](Engine&) { ++tableScenes; });
        engine.System<EventSystem>().SetScreenSize({1280, 720});
        GameManager& s = Create();
        s.localPlayerID = "P1";
        s.id = "12 3";
        s.localPlayerName = "device-guest-name";
        s.tempName = "-1";
        s.tempImage = "-1";
        s.localPlayerChips = 5000;
        // Starting at the full cooldown makes the bonus claimable at once; a value such as 14399
        // starts a countdown instead.
        s.lastbonusTime = FillMainMenu::BONUS_COOLDOWN;
        s.promotionalImageDisplay = 2;  // no promotion unless a test asks for it
        engine.Step(FRAME);
    }

    // A test may call this repeatedly: it reloads the scene and points menu at the new object, so
    // pointers into the earlier scene must be fetched again.
    void Open() {
        engine.Scenes().LoadScene("MainMenuScene");
        engine.Step(FRAME);
        engine.Step(FRAME);
        menu = engine.FindObjectOfType<FillMainMenu>(true);
        ASSERT_NE(menu, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(FRAME);
    }

    static std::string Encrypt(const nlohmann::json& answer) { return *EncDec(TEST_KEY, TEST_IV).Encrypt(answer.dump()); }
    std::vector<std::size_t> RequestsTo(const std::string& api) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < transport.sent.size(); ++i) {
            const std::string& url = transport.sent[i].url;
            // The name must be followed by the end of the url or a '?', so "tableList" matches
            // "/tableList?id=" but not "/tableListing". Results are indices into transport.sent in
            // send order, which makes back() the newest.
            auto at = url.find("/" + api);
            if (at != std::string::npos && (at + api.size() + 1 == url.size() || url[at + api.size() + 1] == '?')) out.push_back(i);
        }
        return out;
    }
    // The decrypted payload text of the last request to an endpoint (keys in the order sent).
    std::string RawPayloadOf(const std::string& api) const {
        auto all = RequestsTo(api);
        if (all.empty()) return {};
        const std::string& url = transport.sent[all.back()].url;
        auto q = url.find("?id=");
        // The payload starts four characters after the match, the length of "?id="; a url without
        // it gives an empty string.
        return q == std::string::npos ? std::string() : *EncDec(TEST_KEY, TEST_IV).Decrypt(url.substr(q + 4));
    }
    // The decrypted payload of the last request to an endpoint.
    nlohmann::json PayloadOf(const std::string& api) const {
        auto all = RequestsTo(api);
        if (all.empty()) {
            ADD_FAILURE() << "no request to " << api;
            return {};
        }
        const std::string& url = transport.sent[all.back()].url;
        auto q = url.find("?id=");
        if (q == std::string::npos) return {};
        return nlohmann::json::parse(*EncDec(TEST_KEY, TEST_IV).Decrypt(url.substr(q + 4)));
    }
    void Answer(const std::string& api, const nlohmann::json& answer) {
        auto all = RequestsTo(api);
        ASSERT_FALSE(all.empty()) << "no request to " << api;
        transport.Answer(all.back(), Encrypt(answer));
        // The frame runs after the answer is delivered, so a timer started by the answer has
        // already lost one FRAME when this returns.
        engine.Step(FRAME);
    }
    void Fail(const std::string& api) {
        auto all = RequestsTo(api);
        ASSERT_FALSE(all.empty()) << "no request to " << api;
        // Status 0 with an error text plays a request that got no HTTP response.
        transport.Answer(all.back(), "", 0, "could not connect");
        engine.Step(FRAME);
    }
    std::string TextOf(const std::string& node) const {
        Node* n = engine.Find(node);
        Text* t = n != nullptr ? n->GetComponent<Text>() : nullptr;
        // A missing node or Text yields a marker with the node's name, so a failed comparison
        // shows what was absent.
        return t != nullptr ? t->GetText() : "<no " + node + ">";
    }
    bool Usable(const std::string& node) const {
        Node* n = engine.Find(node);
        Button* b = n != nullptr ? n->GetComponent<Button>() : nullptr;
        return b != nullptr && b->IsInteractable();
    }
    bool Shown(const std::string& node) const {
        Node* n = engine.Find(node);
        return n != nullptr && n->ActiveInHierarchy();
    }
    bool PopupOpen(const std::string& node) const {
        Node* n = engine.Find(node);
        auto* p = n != nullptr ? n->GetComponent<OpenClosePopup>() : nullptr;
        return p != nullptr && p->IsOpen();
    }
    std::string LastToast() const { return toasts.ShownToasts().empty() ? std::string() : toasts.ShownToasts().back().text; }
    // Waits out the toast guard so the next toast is shown.
    void PassToastGuard() { engine.RunFor(3.1, 60); }

    AppConfig config;
    ClientContext context;
    ScriptedUrlOpenerService opener;
    ScriptedShareService share;
    UiTestDriver driver;
    FillMainMenu* menu = nullptr;
    int quits = 0;
    int tableScenes = 0;
};

}  // namespace tp::test
