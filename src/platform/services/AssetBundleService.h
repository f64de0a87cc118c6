#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/services/AssetBundle.h"

namespace tp {

// The asset-bundle loader: a bundle is addressed by its download address and a version. A bundle in the
// device's bundle cache under that address and version loads from there, else it is downloaded and kept in the
// cache. The request completes on the main thread.
class AssetBundleService {
public:
    virtual ~AssetBundleService() = default;
    virtual std::shared_ptr<AssetBundleRequest> LoadFromCacheOrDownload(const std::string& address,
                                                                        std::uint32_t version) = 0;
    // The cache holds that address and version.
    virtual bool IsCached(const std::string& address, std::uint32_t version) const = 0;
};

}  // namespace tp
