#pragma once

#include <memory>
#include <string>

#include "platform/services/AssetBundleService.h"

namespace tp {

class DataFolder;
class HttpClient;

// The desktop bundle loader: bundles (see AssetBundleFile) download over the HTTPS client and are kept in the
// data folder under "bundles/", one file per address and version, so a later load reads the file instead. A
// cached file that no longer reads as a bundle is fetched again. Downloads that complete after the service is
// gone are dropped.
class DesktopAssetBundleService : public AssetBundleService {
public:
    static constexpr std::string_view CACHE_FOLDER = "bundles/";

    DesktopAssetBundleService(HttpClient& http, DataFolder& folder) : http_(http), folder_(folder) {}

    std::shared_ptr<AssetBundleRequest> LoadFromCacheOrDownload(const std::string& address,
                                                                std::uint32_t version) override;
    bool IsCached(const std::string& address, std::uint32_t version) const override;

    // The cache file name of an address and version.
    static std::string CacheName(const std::string& address, std::uint32_t version);

private:
    HttpClient& http_;
    DataFolder& folder_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
