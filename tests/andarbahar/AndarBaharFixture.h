#pragma once

#include "lobby/LobbyFixture.h"

#include "andarbahar/ABOptions.h"
#include "andarbahar/ABPlayUI.h"
#include "andarbahar/ABPlayerCell.h"
#include "andarbahar/AndarBaharManager.h"
#include "platform/services/ScriptedAudioService.h"

#include <string>
#include <vector>

namespace tp::test {

// Outlives the engine, whose nodes stop their voices as they go.
struct RecordingAudio {
    ScriptedAudioService audio;
};

// The shipped Andar Bahar scene on a headless engine with a signed-in session, a scripted server and a recording
// audio service.
class AndarBaharFixture : protected RecordingAudio, public LobbyFixture {
protected:
    static constexpr const char* TICK = "timer-tick-tok.wav";

    AndarBaharFixture() {
        context.audio = &audio;
        context.statusLine = [this](std::string_view key, std::string_view value) {
            if (key == "andarBahar") status.emplace_back(value);
        };
    }

    void OpenTable(std::int64_t chips = 5000000) {
        session->localPlayerChips = chips;
        engine.Scenes().LoadScene("AndarBaharScene");
        Frames(2);
        view = ABPlayUI::Inst;
        options = ABOptions::Inst;
        manager = engine.FindObjectOfType<AndarBaharManager>(true);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(options, nullptr);
        ASSERT_NE(manager, nullptr);
        cell = view->_localPlayer;
    }
    void Tap(const std::string& node) { ASSERT_TRUE(driver.Click(node)) << node; }
    void Run(double seconds) { engine.RunFor(seconds, 60); }
    // From the scene's opening to the end of the first betting countdown.
    void RunToBetsClosed() { Run(1.0 + AndarBaharManager::BET_SECONDS + 0.1); }
    static nlohmann::json Card(const std::string& type, const std::string& rank, const std::string& side = "") {
        nlohmann::json card = {{"type", type}, {"rank", rank}};
        if (!side.empty()) card["side"] = side;
        return card;
    }

    std::vector<std::string> status;
    ABPlayUI* view = nullptr;
    ABOptions* options = nullptr;
    ABPlayerCell* cell = nullptr;
    AndarBaharManager* manager = nullptr;
};

}  // namespace tp::test
