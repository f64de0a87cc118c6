/*
 * Stores what the app reports to analytics in public fields that a test reads directly. Settings
 * and user properties keep just their latest value, while events are appended in order, repeats
 * included. Dependency checks are held back until AnswerDependencies releases them together.
 */
#pragma once

#include "platform/services/AnalyticsService.h"

#include <map>
#include <vector>

namespace tp {

// Test twin: records configuration and events; the dependency check waits until the test answers it.
class ScriptedAnalyticsService : public AnalyticsService {
public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> params;
    };

    void CheckDependencies(std::function<void(bool available)> done) override { pendingChecks_.push_back(std::move(done)); }
    void SetCollectionEnabled(bool enabled) override { collectionEnabled = enabled; }
    void SetUserProperty(const std::string& name, const std::string& value) override { userProperties[name] = value; }
    void SetUserId(const std::string& id) override { userId = id; }
    void SetSessionTimeout(double seconds) override { sessionTimeout = seconds; }
    void LogEvent(const std::string& name) override { events.push_back({name, {}}); }
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
        events.push_back({name, {{parameter, value}}});
    }

    // Answers every waiting dependency check.
    void AnswerDependencies(bool available) {
        // The list is moved out before the callbacks run, so a callback may call CheckDependencies
        // again: the new check joins the emptied list and waits for the next answer, and the
        // loop's own vector does not change under it.
        auto checks = std::move(pendingChecks_);
        pendingChecks_.clear();
        for (auto& done : checks) {
            if (done) done(available);
        }
    }

    bool collectionEnabled = false;
    std::string userId;
    std::map<std::string, std::string> userProperties;
    double sessionTimeout = 0.0;
    std::vector<Event> events;

private:
    std::vector<std::function<void(bool)>> pendingChecks_;
};

}  // namespace tp
