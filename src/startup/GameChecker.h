#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "startup/StartupServices.h"

#include <string>
#include <string_view>

namespace tp {

// Watches the connection in the lobby, at a table and in the slots game: an internet probe every 5 seconds
// (four speed classes), the device's reachability every frame, and the reconnect notice; at a table it logs in
// again by itself once the device is back online.
class GameChecker : public Component {
public:
    static constexpr double PROBE_PERIOD = 5.0;
    static constexpr double FIRST_PROBE = 1.0;
    static constexpr std::string_view OFFLINE_MESSAGE = "Please connect to Internet!";
    static constexpr std::string_view SERVER_LOST_MESSAGE = "Connection failed from Server!";

    explicit GameChecker(StartupServices services = {}) : services_(std::move(services)) {}

    NodeHandle reconnectPopup;      // scene data: the notice
    NodeHandle messageOnPopup;      // scene data: its plain-text label
    NodeHandle reconnectingButton;  // scene data: its button
    bool canCheckForSocket = false;

    void InternetChecker();
    void ReconnectPopupState(bool state, const std::string& message);
    void ReconnectButtonClicker();
    void SpeedCheck();

    // The speed class of a probe answered after `elapsed` seconds: 10, 30, 60 or 101.
    static double SpeedClass(double elapsed);

    std::string_view TypeName() const override { return "GameChecker"; }

protected:
    void Start() override;
    void Update() override { InternetChecker(); }

private:
    void SetButtonUsable(bool usable);
    void HideLoadingOverlay();
    bool NoticeShows(std::string_view message) const;

    StartupServices services_;
};

}  // namespace tp
