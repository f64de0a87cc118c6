#pragma once

#include "platform/services/AssetBundleService.h"

#include <vector>

namespace tp {

// Test twin: every load stays open until the test ends it (Requests().back()->Succeed(...) or ->Fail(...));
// addresses marked cached are reported as such.
class ScriptedAssetBundleService : public AssetBundleService {
public:
    std::shared_ptr<AssetBundleRequest> LoadFromCacheOrDownload(const std::string& address,
                                                                std::uint32_t version) override {
        auto request = std::make_shared<AssetBundleRequest>(address, version);
        requests_.push_back(request);
        return request;
    }
    bool IsCached(const std::string& address, std::uint32_t version) const override {
        for (const auto& [a, v] : cached_)
            if (a == address && v == version) return true;
        return false;
    }

    void MarkCached(const std::string& address, std::uint32_t version) { cached_.emplace_back(address, version); }
    const std::vector<std::shared_ptr<AssetBundleRequest>>& Requests() const { return requests_; }

private:
    std::vector<std::shared_ptr<AssetBundleRequest>> requests_;
    std::vector<std::pair<std::string, std::uint32_t>> cached_;
};

}  // namespace tp
