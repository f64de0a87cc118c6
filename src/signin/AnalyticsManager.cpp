/*
 * Switches analytics on once the service reports its dependencies available, then passes named
 * events to it. Start requests the check, and a positive answer runs InitializeAnalytics, which
 * raises the flag that CustomeEvents tests before it sends.
 */
#include "signin/AnalyticsManager.h"

#include "core/RecordMapper.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/DeviceIdService.h"

namespace tp {

void AnalyticsManager::Awake() {
    GetEngine().DontDestroyOnLoad(&GetNode());
}

void AnalyticsManager::Start() {
    if (analytics_ == nullptr) {
        URL::LogError("Analytics: no analytics service");
        return;
    }
    // The callback holds a handle instead of this, so an answer that comes after the component is
    // destroyed is ignored.
    auto self = ComponentHandle<AnalyticsManager>(this);
    analytics_->CheckDependencies([self](bool available) {
        AnalyticsManager* manager = self.Get();
        if (manager == nullptr) return;
        if (available) {
            URL::DebugPrint("Analytics dependencies are available");
            manager->InitializeAnalytics();
        } else {
            URL::LogError("Could not resolve all analytics dependencies: unavailable");
        }
    });
}

void AnalyticsManager::InitializeAnalytics() {
    if (analytics_ == nullptr) return;
    analyticsInitialized = true;
    URL::DebugPrint("Enabling data collection.");
    analytics_->SetCollectionEnabled(true);
    URL::DebugPrint("Set user properties.");
    analytics_->SetUserProperty(std::string(SIGN_UP_METHOD_PROPERTY), std::string(SIGN_UP_METHOD));
    // With no device id service the user id is set to an empty string.
    analytics_->SetUserId(deviceId_ != nullptr ? deviceId_->DeviceUniqueIdentifier() : std::string());
    analytics_->SetSessionTimeout(SESSION_TIMEOUT_SECONDS);
}

void AnalyticsManager::CustomeEvents(const std::string& ename, const nlohmann::json* obj) {
    if (!analyticsInitialized || analytics_ == nullptr) return;
    // The null test must come first because empty() reads through the pointer. An empty object and
    // a missing one both send the bare event name.
    if (obj == nullptr || obj->empty()) {
        analytics_->LogEvent(ename);
        return;
    }
    analytics_->LogEvent(ename, std::string(DATA_PARAMETER), RecordMapper::Dump(*obj));
}

}  // namespace tp
