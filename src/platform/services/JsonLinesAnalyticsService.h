#pragma once

#include "platform/services/AnalyticsService.h"

#include <map>

namespace tp {

class DataFolder;
class MainThreadQueue;

// The desktop's analytics: each event is one JSON line appended to a file of the data folder, carrying the
// event name, its parameters, the user id, the user properties and the session time-out in force. Nothing is
// written while collection is off (the start state, as on the phone until the app enables it).
class JsonLinesAnalyticsService : public AnalyticsService {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";

    JsonLinesAnalyticsService(DataFolder& folder, MainThreadQueue& queue) : folder_(folder), queue_(queue) {}

    void CheckDependencies(std::function<void(bool available)> done) override;
    void SetCollectionEnabled(bool enabled) override { enabled_ = enabled; }
    void SetUserProperty(const std::string& name, const std::string& value) override { properties_[name] = value; }
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void SetSessionTimeout(double seconds) override { sessionTimeout_ = seconds; }
    void LogEvent(const std::string& name) override { Write(name, {}); }
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
        Write(name, {{parameter, value}});
    }

private:
    void Write(const std::string& name, const std::map<std::string, std::string>& params);
    DataFolder& folder_;
    MainThreadQueue& queue_;
    bool enabled_ = false;
    std::string userId_;
    std::map<std::string, std::string> properties_;
    double sessionTimeout_ = 1800.0;
};

}  // namespace tp
