#pragma once

#include "platform/services/ShareService.h"

#include <set>
#include <string>
#include <vector>

namespace tp {

// Test twin: records every share and answers it at once with `result` and the first target (if any).
class ScriptedShareService : public ShareService {
public:
    void Share(const ShareRequest& request, Result onResult) override {
        shared.push_back(request);
        if (onResult) onResult(result, request.targets.empty() ? std::string() : request.targets.front());
    }
    bool IsAppInstalled(const std::string& packageId) const override { return installed.count(packageId) > 0; }

    std::set<std::string> installed;
    std::string result = "Shared";
    std::vector<ShareRequest> shared;
};

}  // namespace tp
