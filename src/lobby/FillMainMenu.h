#pragma once

#include "core/PlayerData.h"
#include "core/TableData.h"
#include "lobby/LobbyServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tp {

class BootAmountList;
class Button;
class Image;
class InputField;
class OpenClosePopup;
class TapToOpenBonus;
class Text;
class UpdateProfileData;

// The lobby's controller: profile and balances, the table listing into the six boot-amount lists, the promotion,
// the VIP or deals offer and the booted-out notice after the listing, the daily bonus with its countdown and
// reminder, the rewarded video and its reward, and the lobby's buttons.
class FillMainMenu : public Component {
public:
    static constexpr float BONUS_COOLDOWN = 14400.0f;
    static constexpr float BONUS_CLAIMED = 14399.0f;
    static constexpr std::int64_t REMINDER_DELAY = 14400;
    static constexpr std::int64_t LOW_CHIPS = 500;
    static constexpr double SHINE_GAP = 0.75;
    // Seconds after which a table that was not given is asked for again (autoplay).
    static constexpr double AUTOPLAY_RETRY = 8.0;
    static constexpr const char* REMINDER_TEXT = "Your bonus is ready. Click here to claim it.";
    static constexpr const char* PROMOTION_PICTURE = "lobby_promotion";
    static constexpr const char* PROFILE_PICTURE = "lobby_profile_photo";

    explicit FillMainMenu(LobbyServices services = {}) : services_(std::move(services)) {}

    // --- scene references, in declaration order
    Text* profileNameText = nullptr;
    Text* profileChipsText = nullptr;
    Text* profileForceSideshowText = nullptr;
    Image* profileImage = nullptr;
    Text* bonusTimerText = nullptr;
    Button* bonusTimerButton = nullptr;
    UpdateProfileData* profileData = nullptr;
    Image* initialProfileImage = nullptr;
    NodeHandle nameChangeButton;
    NodeHandle vipGO;
    std::string profileSprite = "avatar";
    Text* rewardText = nullptr;
    Text* forceSideShowText = nullptr;
    BootAmountList* playNowBootAmount = nullptr;
    BootAmountList* noLimitBootAmountList = nullptr;
    BootAmountList* privateBootAmountList = nullptr;
    BootAmountList* tournamentBootAmountList = nullptr;
    BootAmountList* variationLimitBootAmountList = nullptr;
    BootAmountList* variationNoLimitBootAmountList = nullptr;
    OpenClosePopup* exitPopup = nullptr;
    OpenClosePopup* watchAdsPopup = nullptr;
    OpenClosePopup* promotionalPopup = nullptr;
    Image* promotionalImage = nullptr;
    std::string promotionalURLString;
    std::vector<NodeHandle> _dashboardShines;
    InputField* privateTableIF = nullptr;
    std::int64_t privateTableBootAmount = 0;
    Text* playNowBetTxt = nullptr;
    Text* noLimitBetTxt = nullptr;
    Text* variationBetTxt = nullptr;
    float bonusTimer = 0.0f;
    bool startBonusTimer = false;
    OpenClosePopup* videoSeenGO = nullptr;
    Text* videoChipsReward = nullptr;
    Text* videoForceReward = nullptr;
    TapToOpenBonus* tapToOpenBonus = nullptr;
    OpenClosePopup* bootedOutPopup = nullptr;
    Text* bootedOutTitle = nullptr;
    Text* bootedOutBody = nullptr;
    OpenClosePopup* vipDetailsGO = nullptr;
    OpenClosePopup* bonusOpenGO = nullptr;

    // --- lobby buttons
    void ClickPromotionalImage();
    void PackageListing();
    void OpenDealsMenu();
    void OpenSettingsPanel();
    void OpenSlotsScene();
    void OpenAndarBaharScene();
    void OpenExitPopup();
    void ExitGame();
    void OpenWatchAdsPopup();
    void CloseWatchAdsPopup();
    void JoinPrivateTableButton();

    // --- table listing
    void TableListing();
    void AfterListing();
    // Loads the table scene once a table was found (without one, the app stops here when it was to find a table).
    void LoadTableScene();

    // --- daily bonus and video reward
    void DailyBonus();
    void ShowRewardedVideo();
    void RewardedAdCompletedHandler(bool completed);
    void VideoReward();
    void UpdateProfileSection(const std::string& reward, const std::string& forceSideShow);
    void UpdateProfileSectionWithAdBonus(const std::string& reward, const std::string& forceSideShow);
    void SetLocalNotification();
    // The reminder's options for the push service, due `REMINDER_DELAY` after nowUnixSeconds.
    static std::string ReminderOptions(const std::string& subscriptionId, std::int64_t nowUnixSeconds);

    const LobbyServices& Services() const { return services_; }
    std::string_view TypeName() const override { return "FillMainMenu"; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OpenGameScene(std::string_view scene);
    void ShowBalances();
    void PromotionalImage();
    void OnPromotion(const PlayerData& answer);
    void ProfilePhoto();
    Routine DashboardShinesCO();
    void OnListing(const TableData& answer);
    void OnDailyBonus(const PlayerData& answer);
    void OnDailyBonusError(const std::string& error);
    void OnVideoReward(const PlayerData& answer);
    void AddReward(const std::string& reward, const std::string& forceSideShow);
    // Writes downloaded picture bytes to the picture cache under the key; true when they are a picture.
    bool StorePicture(const std::string& key, const std::string& bytes) const;
    void Autoplay();

    LobbyServices services_;
    bool autoplayDone_ = false;
    double autoplayChosenAt_ = 0.0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
