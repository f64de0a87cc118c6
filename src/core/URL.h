#pragma once

#include "platform/engine/FirstInstance.h"

#include <optional>
#include <string>
#include <string_view>

namespace tp {

class AppConfig;
class EncDec;

// The game server's address, the names of its endpoints and of the scenes, request addresses, and the display
// rules for player names. One instance for the whole run (the first one; later copies destroy themselves).
class URL : public FirstInstance<URL> {
public:
    static constexpr std::string_view DEFAULT_PORT = "8443";
    static constexpr std::string_view ASSET_FOLDER = "brisk-images/";
    static constexpr std::string_view DEVICE_TYPE = "Android/";

    static constexpr std::string_view LOADING_SCENE = "LoadingScene";
    static constexpr std::string_view LOGIN_SCENE = "LoginScene";
    static constexpr std::string_view MAIN_MENU_SCENE = "MainMenuScene";
    static constexpr std::string_view TABLE_SCENE = "TableScene";
    static constexpr std::string_view SLOTS_SCENE = "SlotsScene";
    static constexpr std::string_view ANDAR_BAHAR_SCENE = "AndarBaharScene";
    static constexpr std::string_view LANGUAGE_SCENE = "SelectLanguage";

    static constexpr std::string_view VERSION_CHECK = "getVersion";
    static constexpr std::string_view MAINTENANCE_CHECK = "getMmode";
    static constexpr std::string_view USER_LOGIN_API = "onUserLogin";
    static constexpr std::string_view DEALS_LISTING_API = "dealsListing";
    static constexpr std::string_view DAILY_REWARD_API = "dailyReward";
    static constexpr std::string_view TAP_BONUS_API = "tapBonus";
    static constexpr std::string_view FIND_TABLE = "findTable";
    static constexpr std::string_view PRIVATE_TABLE_JOIN = "private_table_code";
    static constexpr std::string_view TABLE_LIST = "tableList";
    static constexpr std::string_view PURCHASE_CHIPS = "purchase_chips";
    static constexpr std::string_view DEAL_CHIPS = "purchase_deal_chips";
    static constexpr std::string_view DOWNLOAD_IMAGES = "getGameImages";
    static constexpr std::string_view PACKAGE_LISTING = "packageListing";
    static constexpr std::string_view VIDEO_REWARD = "videoSeenReward";
    static constexpr std::string_view PROMOTIONAL_IMAGE = "getPromotionalImage";
    static constexpr std::string_view SLOTS = "getSlots";
    static constexpr std::string_view ANDAR_BAHAR = "andarBaharRound";
    static constexpr std::string_view NAME_SELECTOR = "nameSelector";
    static constexpr std::string_view MULTI_LOGIN = "checkUserMultiLogin";
    static constexpr std::string_view UPDATE_VIP_DETAILS = "updatevipdetails";
    static constexpr std::string_view LIVE_VIDEO_URL = "getYoutubeUrl";

    URL() = default;
    // baseUrl: "https://" + host, no port, no trailing "/". An empty assetUrl means baseUrl + "/brisk-images/".
    URL(std::string baseUrl, std::string port, std::string assetUrl = {});
    explicit URL(const AppConfig& config);

    std::string_view TypeName() const override { return "URL"; }

    // BASEURL + ":" + PORT + "/"
    std::string BASE_URL() const;
    // The bare address for an empty payload; else "?id=" and the payload's Base64 ciphertext, not percent-encoded.
    // nullopt when the payload cannot be encrypted (no usable key).
    std::optional<std::string> CALLAPI(std::string_view api, std::string_view response, const EncDec& security) const;
    // The same with the session's cipher (GameManager.security).
    std::optional<std::string> CALLAPI(std::string_view api, std::string_view response) const;
    std::string CALLAPI(std::string_view api) const;
    static std::string_view API(std::string_view api) { return api; }

    const std::string& ASSET_BUNDLE_URL() const { return assetBundleUrl_; }
    // ASSET_BUNDLE_URL + "/" + DEVICE_TYPE (the platform folder is reached through a doubled "/").
    std::string AssetBundleURL() const;

    // To the debug log, only when the session's isDebuging is set.
    static void DebugPrint(std::string_view message);
    // To the log always: request failures.
    static void LogError(std::string_view message);

    // The local player's own name: unchanged after a social sign-in, else the guest form "KRV_" + three
    // characters of the trimmed name.
    static std::string TrimName(std::string_view name);
    // Another player's name: the chosen display name, else the first word of a social name, else the guest form.
    static std::string TrimNameForOthers(std::string_view name, bool isLoginWithFacebook, std::string_view tempname);
    // The same with the social flag as text ("1" = social).
    static std::string TrimNameForSideshow(std::string_view name, std::string_view isLoginWithFacebook,
                                           std::string_view tempname);
    // The guest form alone.
    static std::string GuestName(std::string_view name);

protected:
    void Awake() override;
    void Start() override;

private:
    std::string BASEURL;
    std::string PORT{DEFAULT_PORT};
    std::string assetBundleUrl_;
};

}  // namespace tp
