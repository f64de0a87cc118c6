/*
 * Gives the game one entry point for adverts and forwards requests to the VideoAdManager on a
 * remembered node. The wrapper is looked up anew on each request, so calls made without one do
 * nothing or return false.
 */
#include "ads/AdsManager.h"

#include "ads/VideoAdManager.h"
#include "platform/engine/Node.h"
#include "platform/services/ReachabilityService.h"

namespace tp {

void AdsManager::Awake() { Inst = this; }

AdsManager::~AdsManager() {
    // Clears the pointer only if it still refers to this object, so destroying an older manager
    // leaves a newer one registered.
    if (Inst == this) Inst = nullptr;
}

VideoAdManager* AdsManager::_video_ad_manager() const {
    Node* node = videoAdNode_.Get();
    return node != nullptr ? node->GetComponent<VideoAdManager>() : nullptr;
}

void AdsManager::SetVideoAdManager(VideoAdManager* manager) {
    videoAdNode_ = manager != nullptr ? manager->GetNode().Handle() : NodeHandle{};
}

bool AdsManager::internetAvail() const {
    return services_.reachability != nullptr && services_.reachability->IsReachable();
}

bool AdsManager::showInterstitialAd() {
    VideoAdManager* wrapper = _video_ad_manager();
    if (!internetAvail() || wrapper == nullptr) return false;
    return wrapper->ShowInterstial();
}

bool AdsManager::isRewardAdAvailable() const {
    VideoAdManager* wrapper = _video_ad_manager();
    return wrapper != nullptr && wrapper->is_reward_ready;
}

void AdsManager::showRewardAd() {
    VideoAdManager* wrapper = _video_ad_manager();
    if (wrapper == nullptr) return;
    // The wrapper may hold the callback longer than this manager lives. The weak token expires
    // with alive_, and the lambda checks it before using this.
    std::weak_ptr<int> alive = alive_;
    wrapper->ShowRewardBasedVideo([this, alive](bool completed) {
        if (!alive.expired()) OnReward_CompleteCallback(completed);
    });
}

void AdsManager::OnReward_CompleteCallback(bool completed) {
    if (onRewardCompletCallback) onRewardCompletCallback(completed);
}

}  // namespace tp
