#pragma once

#include "platform/services/PermissionService.h"

#include <set>
#include <utility>
#include <vector>

namespace tp {

// Test twin: nothing is granted until the test grants it; requests wait until the test answers them.
class ScriptedPermissionService : public PermissionService {
public:
    bool IsGranted(const std::string& permission) const override { return granted_.count(permission) > 0; }
    void Request(const std::string& permission, std::function<void(bool granted)> done) override {
        requested_.push_back(permission);
        pending_.emplace_back(permission, std::move(done));
    }

    void Grant(const std::string& permission) { granted_.insert(permission); }
    const std::vector<std::string>& Requested() const { return requested_; }
    // Answers the oldest waiting request (and grants on yes); false when none waits.
    bool Answer(bool granted) {
        if (pending_.empty()) return false;
        auto [permission, done] = std::move(pending_.front());
        pending_.erase(pending_.begin());
        if (granted) granted_.insert(permission);
        if (done) done(granted);
        return true;
    }

private:
    std::set<std::string> granted_;
    std::vector<std::string> requested_;
    std::vector<std::pair<std::string, std::function<void(bool)>>> pending_;
};

}  // namespace tp
