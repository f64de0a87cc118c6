/*
 * Loads asset bundles from a cache folder on disk, or over HTTP when no usable copy is there. The
 * address and version together name the cache file, so a new version is downloaded instead of read
 * from the old copy. A cache hit completes the request before it is returned, while a download
 * completes it later from the HTTP callback. Callers must therefore handle a request that is
 * already done.
 */
#include "media/DesktopAssetBundleService.h"

#include <cstdio>

#include "media/AssetBundleFile.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/DataFolder.h"

namespace tp {

namespace {
// FNV-1a: a stable file name for any address (addresses hold characters no file name may).
std::uint64_t Fnv1a(const std::string& text) {
    // The byte is mixed in before the multiplication, and the product wraps at 64 bits. Changing
    // either step or a constant would rename every cache file, and bundles already stored would no
    // longer be found.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

std::string DesktopAssetBundleService::CacheName(const std::string& address, std::uint32_t version) {
    // The longest name fits: 16 hex digits, "-v", up to 10 digits of version and ".tpbundle" make
    // 37 characters, plus the closing zero.
    char name[48];
    std::snprintf(name, sizeof name, "%016llx-v%u.tpbundle", static_cast<unsigned long long>(Fnv1a(address)),
                  static_cast<unsigned>(version));
    return std::string(CACHE_FOLDER) + name;
}

bool DesktopAssetBundleService::IsCached(const std::string& address, std::uint32_t version) const {
    // Tests only that the file exists; a copy that does not parse still counts as cached until a
    // load removes it.
    return folder_.Exists(CacheName(address, version));
}

std::shared_ptr<AssetBundleRequest> DesktopAssetBundleService::LoadFromCacheOrDownload(const std::string& address,
                                                                                       std::uint32_t version) {
    auto request = std::make_shared<AssetBundleRequest>(address, version);
    const std::string cacheName = CacheName(address, version);
    if (auto cached = folder_.ReadAll(cacheName)) {
        std::string error;
        if (auto bundle = AssetBundleFile::Parse(address, *cached, &error)) {
            request->Succeed(std::move(bundle));
            return request;
        }
        // A copy that no longer parses is removed, and the load goes on as if it had never been
        // cached.
        folder_.Remove(cacheName);
    }
    // The callback holds the request weakly, so a download does not keep a request alive that its
    // caller has dropped.
    std::weak_ptr<AssetBundleRequest> weakRequest = request;
    std::weak_ptr<int> alive = alive_;
    auto download = http_.Get(address, [this, alive, weakRequest, address, cacheName](const HttpResponse& response) {
        // Must come before any use of folder_, since the service may be gone when the response
        // arrives.
        if (alive.expired()) return;
        auto pending = weakRequest.lock();
        if (!response.Succeeded()) {
            if (pending) pending->Fail(response.error);
            return;
        }
        std::string error;
        // Parsed before it is stored, so a body that is not a valid bundle fails the request and
        // never reaches the cache.
        auto bundle = AssetBundleFile::Parse(address, response.body, &error);
        if (bundle == nullptr) {
            if (pending) pending->Fail(error);
            return;
        }
        // Cached even when the caller stopped waiting: the next load reads it.
        folder_.WriteAll(cacheName, response.body);
        if (pending) pending->Succeed(std::move(bundle));
    });
    std::weak_ptr<HttpRequest> weakDownload = download;
    // The progress source holds the download weakly too, and reports 0 once it is gone.
    request->SetProgressSource([weakDownload] {
        auto d = weakDownload.lock();
        return d ? d->Progress() : 0.0f;
    });
    // A failure to start completes at once.
    if (download->IsDone() && !request->IsDone()) request->Fail(download->Error());
    return request;
}

}  // namespace tp
