#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tp {

// One share request for the device's share sheet.
struct ShareRequest {
    std::string subject;
    std::string text;
    // Android package ids of the only apps offered; empty offers every app.
    std::vector<std::string> targets;
};

// The phone's share sheet. The result callback gets the result kind ("Shared", "NotShared", "Unknown") and the
// package id of the chosen app (may be empty).
class ShareService {
public:
    using Result = std::function<void(const std::string& result, const std::string& app)>;

    virtual ~ShareService() = default;
    virtual void Share(const ShareRequest& request, Result onResult) = 0;
    virtual bool IsAppInstalled(const std::string& packageId) const = 0;
};

}  // namespace tp
