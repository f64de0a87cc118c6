#pragma once

#include <memory>

#include "ads/AdsServices.h"
#include "ads/OnRewardedVideoCOMPLETE.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class VideoAdManager;

// The one coordinator of adverts that the rest of the game calls: interstitials when the device has a network,
// rewarded videos whose outcome goes to the registered onRewardCompletCallback.
class AdsManager : public Component {
public:
    explicit AdsManager(AdsServices services = {}) : services_(std::move(services)) {}
    ~AdsManager() override;

    // The coordinator, set when it is created.
    static inline AdsManager* Inst = nullptr;

    OnRewardedVideoCOMPLETE onRewardCompletCallback;

    // The service wrapper of the scene; may be absent (or gone).
    VideoAdManager* _video_ad_manager() const;
    void SetVideoAdManager(VideoAdManager* manager);

    bool internetAvail() const;
    bool showInterstitialAd();
    bool isRewardAdAvailable() const;
    void showRewardAd();
    void OnReward_CompleteCallback(bool completed);

    std::string_view TypeName() const override { return "AdsManager"; }

protected:
    void Awake() override;

private:
    AdsServices services_;
    NodeHandle videoAdNode_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
