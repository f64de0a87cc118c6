#pragma once

#include "platform/engine/FirstInstance.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tp {

class AnalyticsService;
class DeviceIdService;

// Starts the analytics service and turns the app's short English phrases into analytics events. One instance for
// the whole run (the first; later copies destroy themselves), kept through scene changes. Events sent before the
// service reported itself available are dropped, not queued.
class AnalyticsManager : public FirstInstance<AnalyticsManager> {
public:
    static constexpr std::string_view SIGN_UP_METHOD_PROPERTY = "sign_up_method";
    static constexpr std::string_view SIGN_UP_METHOD = "Google";
    static constexpr double SESSION_TIMEOUT_SECONDS = 30 * 60;
    static constexpr std::string_view DATA_PARAMETER = "data";

    bool analyticsInitialized = false;

    AnalyticsManager(AnalyticsService* analytics = nullptr, DeviceIdService* deviceId = nullptr)
        : analytics_(analytics), deviceId_(deviceId) {}

    std::string_view TypeName() const override { return "AnalyticsManager"; }

    // One event: without parameters when obj is missing or has no fields, else with "data" = obj as compact JSON.
    void CustomeEvents(const std::string& ename, const nlohmann::json* obj = nullptr);
    void InitializeAnalytics();

protected:
    void Awake() override;
    void Start() override;

private:
    AnalyticsService* analytics_;
    DeviceIdService* deviceId_;
};

}  // namespace tp
