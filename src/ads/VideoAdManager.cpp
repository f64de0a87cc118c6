/*
 * Runs the cycle of loading, showing and reloading adverts against the ad service. Start picks the
 * platform's ids and initialises the service, whose completion notification triggers the first
 * loads. The service's notifications come back through Relay, which forwards them to the manager,
 * where they update the ready flags. A closed rewarded video is only recorded in two flags, which
 * LateUpdate turns into the completion call.
 */
#include "ads/VideoAdManager.h"

#include "platform/services/AdService.h"

namespace tp {

// The service holds listeners weakly; this one lives exactly as long as its manager.
class VideoAdManager::Relay : public AdListener {
public:
    explicit Relay(VideoAdManager& manager) : manager_(manager) {}
    void OnInitializationComplete() override { manager_.OnInitializationComplete(); }
    void OnInitializationFailed(const std::string& errorKind, const std::string& message) override {
        manager_.OnInitializationFailed(errorKind, message);
    }
    void OnAdLoaded(const std::string& adUnitId) override { manager_.OnAdLoaded(adUnitId); }
    void OnAdFailedToLoad(const std::string& adUnitId, const std::string& errorKind,
                          const std::string& message) override {
        manager_.OnAdFailedToLoad(adUnitId, errorKind, message);
    }
    void OnShowFailure(const std::string& adUnitId, const std::string& errorKind, const std::string& message) override {
        manager_.OnShowFailure(adUnitId, errorKind, message);
    }
    void OnShowStart(const std::string& adUnitId) override { manager_.OnShowStart(adUnitId); }
    void OnShowClick(const std::string& adUnitId) override { manager_.OnShowClick(adUnitId); }
    void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) override {
        manager_.OnShowComplete(adUnitId, state);
    }

private:
    // A plain reference, valid because the manager holds the only lasting strong pointer to its
    // relay, provided the service keeps listeners weakly.
    VideoAdManager& manager_;
};

VideoAdManager::VideoAdManager(AdsServices services)
    : services_(std::move(services)), relay_(std::make_shared<Relay>(*this)) {}

VideoAdManager::~VideoAdManager() = default;

void VideoAdManager::Start() {
    // The ids must be chosen before initialising: the game id is passed along there, and later
    // notifications are matched against the chosen unit ids.
    if (services_.isIOS) {
        _gameId = _iOSGameId;
        _interstialAdUnitId = _iOSInterstialAdUnitId;
        _rewardAdUnitId = _iOSRewardAdUnitId;
    } else {
        _gameId = _androidGameId;
        _interstialAdUnitId = _androidInterstialAdUnitId;
        _rewardAdUnitId = _androidRewardAdUnitId;
    }
    InitializeAds();
}

void VideoAdManager::InitializeAds() {
    if (services_.ads == nullptr) return;
    // Both consent values are set before Initialize, so they are already in place when the service
    // starts up.
    services_.ads->SetConsent("gdpr", "consent", "true");
    services_.ads->SetConsent("privacy", "consent", "true");
    services_.ads->Initialize(_gameId, _testMode, relay_);
}

void VideoAdManager::OnInitializationComplete() {
    services_.Log("Ads initialization complete.");
    LoadRewardAd();
    LoadInterstitialAd();
}

void VideoAdManager::OnInitializationFailed(const std::string& errorKind, const std::string& message) {
    services_.Log("Ads initialization failed: " + errorKind + " - " + message);
}

void VideoAdManager::Load(const std::string& adUnitId) {
    services_.Log("Loading Ad: " + adUnitId);
    if (services_.ads != nullptr) services_.ads->Load(adUnitId, relay_);
}

void VideoAdManager::LoadRewardAd() {
    // The flag drops before the request goes out, so the unit counts as not ready until OnAdLoaded
    // reports it. Clearing it afterwards could erase a load reported from within the call.
    is_reward_ready = false;
    Load(_rewardAdUnitId);
}

void VideoAdManager::LoadInterstitialAd() {
    is_interstitial_ready = false;
    Load(_interstialAdUnitId);
}

void VideoAdManager::OnAdLoaded(const std::string& adUnitId) {
    // Units are told apart by id alone; a notification for an id that matches neither changes
    // nothing.
    if (adUnitId == _interstialAdUnitId) is_interstitial_ready = true;
    if (adUnitId == _rewardAdUnitId) is_reward_ready = true;
}

void VideoAdManager::OnAdFailedToLoad(const std::string& adUnitId, const std::string& errorKind,
                                      const std::string& message) {
    // Only logs, so the flag stays false; the next attempt to show this unit requests another
    // load.
    services_.Log("Error loading Ad Unit: " + adUnitId + " - " + errorKind + " - " + message);
}

bool VideoAdManager::ShowInterstial() {
    if (is_interstitial_ready) {
        services_.Log("Showing Ad: " + _interstialAdUnitId);
        if (services_.ads != nullptr) services_.ads->Show(_interstialAdUnitId, relay_);
    } else {
        LoadInterstitialAd();
    }
    // After the loading branch this is false unless the load was reported during the call, so the
    // caller normally has to ask again later.
    return is_interstitial_ready;
}

bool VideoAdManager::ShowRewardBasedVideo(OnRewardedVideoCOMPLETE callback) {
    if (is_reward_ready) {
        // Stored before Show so that it is in place for whatever the service reports. When no
        // video is ready the callback is not kept and the call only starts a load.
        onRewardCompletCallback = std::move(callback);
        services_.Log("Showing Ad: " + _rewardAdUnitId);
        if (services_.ads != nullptr) services_.ads->Show(_rewardAdUnitId, relay_);
    } else {
        LoadRewardAd();
    }
    return is_reward_ready;
}

void VideoAdManager::OnShowFailure(const std::string& adUnitId, const std::string& errorKind,
                                   const std::string& message) {
    services_.Log("Error showing Ad Unit " + adUnitId + ": " + errorKind + " - " + message);
    // A unit that cannot be shown (a skipped video keeps its ready flag although the service used it up) would
    // otherwise stay "ready" for good and every later show would fail; load a fresh one instead.
    if (adUnitId == _rewardAdUnitId) {
        LoadRewardAd();
    } else if (adUnitId == _interstialAdUnitId) {
        LoadInterstitialAd();
    }
}

void VideoAdManager::OnShowStart(const std::string& adUnitId) { services_.Log("Ad show started: " + adUnitId); }

void VideoAdManager::OnShowClick(const std::string& adUnitId) { services_.Log("Ad clicked: " + adUnitId); }

void VideoAdManager::OnShowComplete(const std::string& adUnitId, AdShowCompletionState state) {
    // Only the flags here: the callback runs on the next frame, never inside the notification.
    const bool isReward = adUnitId == _rewardAdUnitId;
    const bool completed = state == AdShowCompletionState::Completed;
    // A rewarded video watched to the end sets both flags, and LateUpdate then passes true. One
    // closed early sets only rewardClose, so LateUpdate passes false. An interstitial sets
    // neither.
    is_rewarded = isReward && completed;
    rewardClose = isReward;
    if (is_rewarded) {
        // The replacement is requested at once, which also clears is_reward_ready before the
        // completion callback runs.
        LoadRewardAd();
    } else if (adUnitId == _interstialAdUnitId && completed) {
        LoadInterstitialAd();
    }
}

void VideoAdManager::LateUpdate() {
    if (!rewardClose) return;
    // The outcome is copied and both flags cleared before the call, so one closing is reported
    // once and flags set during the callback survive for a later pass. The callback itself stays
    // stored until the next rewarded show replaces it.
    const bool rewarded = is_rewarded;
    is_rewarded = false;
    rewardClose = false;
    if (onRewardCompletCallback) onRewardCompletCallback(rewarded);
}

}  // namespace tp
