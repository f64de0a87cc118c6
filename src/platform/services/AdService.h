#pragma once

#include <memory>
#include <string>

namespace tp {

// How a shown advert ended.
enum class AdShowCompletionState { Completed, Skipped, Unknown };

// Notifications of the ad service, delivered on the main thread. A listener is held weakly: once its owner has
// dropped it, nothing more reaches it. Error kinds are the service's short codes ("NO_FILL", "NOT_READY", …).
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(const std::string& errorKind, const std::string& message) = 0;
    virtual void OnAdLoaded(const std::string& adUnitId) = 0;
    virtual void OnAdFailedToLoad(const std::string& adUnitId, const std::string& errorKind,
                                  const std::string& message) = 0;
    virtual void OnShowFailure(const std::string& adUnitId, const std::string& errorKind,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& adUnitId) = 0;
    virtual void OnShowClick(const std::string& adUnitId) = 0;
    virtual void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) = 0;
};

// A rewarded-video and interstitial ad service: consent values, one initialisation, then load and show by ad
// unit id. A loaded unit is used up by showing it; it must be loaded again before the next show.
class AdService {
public:
    virtual ~AdService() = default;
    virtual void SetConsent(const std::string& category, const std::string& key, const std::string& value) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<AdListener> listener) = 0;
    virtual void Load(const std::string& adUnitId, std::weak_ptr<AdListener> listener) = 0;
    virtual void Show(const std::string& adUnitId, std::weak_ptr<AdListener> listener) = 0;
};

}  // namespace tp
