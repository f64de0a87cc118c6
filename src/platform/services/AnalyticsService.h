#pragma once

#include <functional>
#include <string>

namespace tp {

// The analytics service: a dependency check that answers later on the main thread, then configuration and events.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void CheckDependencies(std::function<void(bool available)> done) = 0;
    virtual void SetCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetSessionTimeout(double seconds) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
};

}  // namespace tp
