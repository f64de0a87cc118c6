#pragma once

#include "core/CoreTestSupport.h"

#include "core/AppConfig.h"
#include "core/LoadingOverlay.h"
#include "platform/engine/Engine.h"
#include "platform/services/ScriptedAssetBundleService.h"
#include "platform/services/ScriptedAudioService.h"
#include "platform/services/ScriptedUrlOpenerService.h"
#include "platform/services/ScriptedWebViewService.h"
#include "platform/ui/EventSystem.h"
#include "scenes/ClientContext.h"
#include "scenes/GameScenes.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/ScriptedTableSocket.h"
#include "table/TableElements.h"
#include "table/TableEnvelope.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tp::test {

// Records what the table asks of the loading overlay.
class TableOverlayRecorder : public LoadingOverlay {
public:
    void LoadingState(bool isActive, bool tip) override { shown = isActive && !tip; }
    bool shown = false;
};

// The services the scene's objects use until the engine is gone: a base constructed before the engine and destroyed
// after it.
struct TableTestServices {
    ScriptedAudioService audio;
    ScriptedUrlOpenerService opener;
    ScriptedWebViewService webView;
    ScriptedAssetBundleService bundles;
    TableOverlayRecorder overlay;
};

// The shipped table scene on a headless engine with a signed-in session, scripted services and a scripted table
// peer in place of the Socket.IO link: the test opens and drops the link, sends server messages and reads emits.
class TableFixture : public ::testing::Test, protected TableTestServices, public SessionFixture {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    TableFixture() {
        auto loaded = AppConfig::Parse("base_url = \"https://game.test\"\naes_key = \"" + TEST_KEY + "\"\naes_iv = \"" +
                                       TEST_IV + "\"\n");
        config = *loaded.config;
        context.config = &config;
        context.core = services;
        context.audio = &audio;
        context.urlOpener = &opener;
        context.webView = &webView;
        context.bundles = &bundles;
        RegisterGameScenes(engine, context);
        engine.System<EventSystem>().SetScreenSize({1280, 720});
        GameManager& s = Create();
        s.localPlayerID = "P1";
        s.host = "127.0.0.1";
        s.port = "3000";
        s.tbid = "T9";
        s.sessionToken = "tok-1";
        s.type = "limit";
        s.tblBootedAmount = "100";
        s.localPlayerChips = 5000;
        s.loadingCanvas = &overlay;
        engine.Step(FRAME);
    }

    // Builds "TableScene" and puts the scripted peer in the place of the link before the controller starts.
    void Open(bool connect = true) {
        engine.Scenes().LoadScene("TableScene");
        engine.Step(FRAME);
        net = engine.FindObjectOfType<NetworkManager>(true);
        ASSERT_NE(net, nullptr);
        auto scripted = std::make_unique<ScriptedTableSocket>();
        peer = scripted.get();
        net->socket = std::move(scripted);
        table = net->tableElements;
        engine.Step(FRAME);
        if (connect) {
            peer->Open();
            engine.Step(FRAME);
        }
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(FRAME);
    }
    void Seconds(double s) { engine.RunFor(s, 60); }

    static std::string Encrypt(const std::string& plain) { return *EncDec(TEST_KEY, TEST_IV).Encrypt(plain); }
    static std::string Decrypt(const std::string& payload) {
        auto data = nlohmann::json::parse(payload).at("data").get<std::string>();
        return *EncDec(TEST_KEY, TEST_IV).Decrypt(data);
    }

    static nlohmann::json Message(const std::string& kind, nlohmann::json entries = nlohmann::json::array(),
                                  const std::string& status = "success") {
        return {{"status", status},
                {"responseMessage", kind},
                {"popupMessageTitle", ""},
                {"popupMessageBody", ""},
                {"response", std::move(entries)}};
    }
    // A seated player in the running game.
    static nlohmann::json Player(const std::string& id, const std::string& position, nlohmann::json extra = {}) {
        nlohmann::json e = {{"playerId", id},       {"position", position}, {"sittingTable", "true"},
                            {"isActive", "true"},   {"isBlind", "true"},    {"chips", "5000"},
                            {"name", "name-" + id}, {"facebook", "0"},      {"tempname", "-1"}};
        if (extra.is_object()) e.update(extra);
        return e;
    }
    void Send(const nlohmann::json& message) { peer->Send(Encrypt(message.dump())); }
    // Sends and hands out at once (one frame), for handler tests.
    void Deliver(const nlohmann::json& message) {
        Send(message);
        engine.Step(FRAME);
    }
    // Seats the local player (server position `local`) with the others, and lets the zero holds pass.
    void Seat(const std::string& local, const std::vector<std::pair<std::string, std::string>>& others,
              nlohmann::json extra = {}) {
        nlohmann::json entries = nlohmann::json::array();
        entries.push_back(Player("P1", local, extra));
        for (const auto& [id, pos] : others)
            entries.push_back(Player(id, pos, extra));
        Deliver(Message("new_players_connected", entries));
        Frames(1);
    }

    PlayerElements* SeatView(std::size_t screenSeat) const {
        return net->players->_players.at(screenSeat).pController->pElements;
    }
    bool PanelShown(std::size_t screenSeat) const {
        const Node* panel = net->players->_players.at(screenSeat).playerPanelObject.Get();
        return panel != nullptr && panel->ActiveSelf();
    }
    static bool Shown(const NodeHandle& handle) {
        const Node* n = handle.Get();
        return n != nullptr && n->ActiveInHierarchy();
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& c : audio.Calls()) {
            if (c.kind == ScriptedAudioService::Call::Kind::Play) out.push_back(c.clip);
        }
        return out;
    }
    bool PlayedSound(const std::string& name) const {
        for (const auto& s : Played()) {
            if (s == name) return true;
        }
        return false;
    }
    std::string LastToast() const {
        return toasts.ShownToasts().empty() ? std::string() : toasts.ShownToasts().back().text;
    }

    AppConfig config;
    ClientContext context;
    NetworkManager* net = nullptr;
    ScriptedTableSocket* peer = nullptr;
    TableElements* table = nullptr;
};

}  // namespace tp::test
