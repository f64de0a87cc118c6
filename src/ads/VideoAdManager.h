#pragma once

#include <memory>
#include <string>

#include "ads/AdsServices.h"
#include "ads/OnRewardedVideoCOMPLETE.h"
#include "platform/engine/Component.h"
#include "platform/services/AdService.h"

namespace tp {

// Talks to the ad service: initialises it with consent given, keeps one rewarded video and one interstitial
// loaded, and turns the service's show-complete notification into one completion call on the next frame.
class VideoAdManager : public Component {
public:
    explicit VideoAdManager(AdsServices services = {});
    ~VideoAdManager() override;

    // --- fields, in declaration order (the build's settings replace the ids)
    bool _testMode = true;
    std::string _androidGameId = "---Insert Android App id---";
    std::string _iOSGameId = "---Insert iOS App id---";
    std::string _androidInterstialAdUnitId = "Interstitial_Android";
    std::string _androidRewardAdUnitId = "Rewarded_Android";
    std::string _iOSInterstialAdUnitId = "Interstitial_iOS";
    std::string _iOSRewardAdUnitId = "Rewarded_iOS";
    std::string _gameId;
    std::string _interstialAdUnitId;
    std::string _rewardAdUnitId;
    OnRewardedVideoCOMPLETE onRewardCompletCallback;
    bool is_interstitial_ready = false;
    bool is_reward_ready = false;
    bool is_rewarded = false;
    bool rewardClose = false;

    void InitializeAds();
    void LoadRewardAd();
    void LoadInterstitialAd();
    // Shows the interstitial when one is loaded, else starts loading one; true when a show was asked for.
    bool ShowInterstial();
    // Shows the rewarded video when one is loaded (the callback then hears how it ended), else starts loading.
    bool ShowRewardBasedVideo(OnRewardedVideoCOMPLETE callback);

    // --- the service's notifications
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& errorKind, const std::string& message);
    void OnAdLoaded(const std::string& adUnitId);
    void OnAdFailedToLoad(const std::string& adUnitId, const std::string& errorKind, const std::string& message);
    void OnShowFailure(const std::string& adUnitId, const std::string& errorKind, const std::string& message);
    void OnShowStart(const std::string& adUnitId);
    void OnShowClick(const std::string& adUnitId);
    void OnShowComplete(const std::string& adUnitId, AdShowCompletionState state);

    std::string_view TypeName() const override { return "VideoAdManager"; }

protected:
    void Start() override;
    // After all other per-frame work: the completion call of a closed rewarded video.
    void LateUpdate() override;

private:
    class Relay;
    void Load(const std::string& adUnitId);

    AdsServices services_;
    std::shared_ptr<Relay> relay_;
};

}  // namespace tp
