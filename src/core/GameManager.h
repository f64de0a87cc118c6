#pragma once

#include "core/CoreServices.h"
#include "core/RequestEnvelope.h"
#include "platform/engine/FirstInstance.h"
#include "platform/engine/NodeHandle.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class EncDec;
class Image;
class InAppValues;
class LoadingOverlay;
class LoginManager;
class NumberFormat;
struct PlayerData;
class RichText;
class Settings;
class Text;
struct PushNotification;

// The session object of the whole run: who the player is, where the next table session goes, connectivity flags,
// the fonts of the two languages, the companions on the same object, and the small services every screen uses.
// The first instance is GameManager::Instance and survives every scene change; a later copy destroys itself.
class GameManager : public FirstInstance<GameManager> {
public:
    using Action = std::function<void()>;

    static constexpr double MULTI_LOGIN_PERIOD = 5.0;
    static constexpr int SHORT_TOAST = 2;
    static constexpr int LONG_TOAST = 3;
    static constexpr std::string_view TRANSPORT_FAILURE_TOAST = "Oh Snap! Something went wrong :(";
    static constexpr std::string_view KICKED_OUT_TOAST =
        "Sorry! You've been kicked out.As you've logged in from another device";
    static constexpr std::string_view SESSION_ENDED_TOAST = "Your session has ended. Please log in again.";
    static constexpr std::string_view NOTIFICATIONS_DENIED_TOAST =
        "Notifications not accepted. You can turn them on later under your device settings.";
    static constexpr std::string_view NOTIFICATIONS_ACCEPTED_TOAST = "Thanks for accepting notifications!";
    static constexpr std::string_view PHONE_STATE_PERMISSION = "android.permission.READ_PHONE_STATE";

    GameManager() = default;
    explicit GameManager(CoreServices services) : services_(std::move(services)) {}
    ~GameManager() override;

    std::string_view TypeName() const override { return "GameManager"; }

    // --- fields, in declaration order
    std::string versionNumber;  // scene data
    std::string pushAppID;      // scene data
    bool isDebuging = false;    // scene data
    std::string host;
    std::string port;
    std::string tbid;
    std::string type;
    std::string tblBootedAmount;
    bool isSocketConnectedToServer = false;
    double internetSpeed = 0.0;
    bool isConnectedToInternet = false;
    std::string hindiFont = "hindi";             // rich-text labels
    std::string englishFont = "english";         // rich-text labels
    std::string defaulthindiFont = "hindi";      // plain-text labels
    std::string defaultenglishFont = "english";  // plain-text labels
    std::string localPlayerName;
    std::string id;
    std::string localPlayerID;
    std::string tempImage;
    std::string tempName;
    std::string fbChips;
    bool isBlind = false;
    bool isVIP = false;
    std::int64_t localPlayerChips = 0;
    std::int64_t localPlayerForceSideshow = 0;
    std::int64_t localPlayerPosition = 0;
    std::int64_t tempLocalPlayerPosition = 0;
    std::string pushSubscriptionID;
    float lastbonusTime = 0.0f;
    std::int64_t forceDeduct = 0;
    bool isFacebookLogin = false;
    bool isSwitchingTable = false;
    std::int64_t maxSlotsChaalAmount = 0;
    std::string slotPair;
    std::string slotTrail;
    std::string slotPureSeq;
    std::string slotSeq;
    std::string slotColor;
    bool isBootedOut = false;
    std::string bootedOutTitle;
    std::string bootedOutBody;
    std::int32_t VipDetails = 0;
    std::string pinkyURL;
    std::int32_t promotionalImageDisplay = 0;
    bool canDoAutoLogin = false;
    std::vector<std::string> profileDummyImages;  // scene data; sprite names
    std::string secondPlayerNameForGifts;
    float chipCountDuration = 1.0f;
    std::int64_t tempTotalAmountOnTable = 0;
    NodeHandle settingCanvas;  // scene data: the settings panel with its "isopen" animation flag
    NumberFormat* format = nullptr;
    LoadingOverlay* loadingCanvas = nullptr;
    InAppValues* inAppValuesCanvas = nullptr;
    Settings* sCanvas = nullptr;
    LoginManager* loginManager = nullptr;
    EncDec* security = nullptr;
    bool canDeviceCheck = false;
    std::string sessionToken;  // the last login's proof; never logged or shown

    // --- services
    const CoreServices& Services() const { return services_; }
    // The request envelope bound to this session's transport, URL and cipher; transport failures default to the
    // log, the long toast and hiding the loading overlay.
    RequestEnvelope& Api();
    // The default answer to a transport failure.
    void OnRequestError(const std::string& error);

    // Shows a toast unless the previous one is still within its 2 (short) or 3 (long) seconds; no queue.
    void ShowToast(const std::string& message, bool isLongToast);
    void ToastDisappear() {}
    void OnDialogInfo(const std::string& title, const std::string& msg, const std::string& okBtn,
                      Action okCallback = {});
    void OnDialogConfirm(const std::string& title, const std::string& msg, const std::string& yesBtn,
                         const std::string& noBtn, Action yesCallback = {}, Action noCallback = {});

    // The text of the current language ("Language" 1 = Hindi, with the Hindi font) into a plain-text label.
    void LanguageConverter(Text* text, const std::string& hindi, const std::string& english);
    // The same for a rich-text label; nothing when it is missing.
    void LanguageConverter(RichText* text, const std::string& hindi, const std::string& english);

    // Count-ups frame by frame over chipCountDuration, in 32-bit floats; the last frame shows the exact target.
    // The table form shows FormatNumberOnTable and leaves the target in tempTotalAmountOnTable; the single-player
    // form shows FormatNumber. `amount` is the caller's copy and is not written back.
    void CountChips(std::int64_t prev, std::int64_t target, Text* text, std::int64_t amount);
    Routine CountTo(std::int64_t prev, std::int64_t target, Text* text, std::int64_t amount);
    void CountChipsSinglePlayer(std::int64_t prev, std::int64_t target, Text* text);
    Routine CountToSinglePlayer(std::int64_t prev, std::int64_t target, Text* text);

    void ResetGameManagerAfterEveryGame() { tempTotalAmountOnTable = 0; }
    void OpenSettingCanvas();
    void CloseSettingCanvas();

    // One multi-login check (it repeats every 5 seconds once the session has started).
    void CheckDeviceConnection();
    // Keeps the token of a new login, in memory and in the settings store.
    void StartSession(const std::string& token);
    // Forgets the session's token, in memory and in the settings store.
    void EndSession();
    // The server refused `refusedToken` (replaced by a login elsewhere, ended or expired): when it is this
    // session's, like the kick-out, the toast, no automatic sign-in, and the login scene. Once per session.
    void OnSessionRefused(const std::string& refusedToken);
    // The analytics event of a short phrase; nothing without an analytics wrapper.
    void LogMessage(const std::string& message);

    // The cached avatar picture of an avatar number into the image element; see LoadImage.
    Routine LoadImagesCO(Image* profileImage, std::string name);
    // Shows the cached avatar in the element when the file exists and starts like a PNG or a JPEG; the
    // element is left as it was otherwise. True when the picture was shown.
    bool LoadImage(Image* profileImage, const std::string& name);
    // The cached avatar file of an avatar number: "profile_image_" + (23 - number) + ".png" in the data folder;
    // nullopt for a number that is not a decimal integer.
    std::optional<std::filesystem::path> ImageName(const std::string& name) const;
    // The picture-cache key of that file (its name without ".png"), the sprite name the element shows.
    static std::optional<std::string> AvatarImageKey(const std::string& name);
    // True for bytes that begin with the PNG signature or a JPEG start (JFIF, EXIF or any other header).
    static bool HasPictureSignature(std::string_view bytes);

    void onNotificationOpened(const PushNotification& notification);
    void getNotificationToken();

    // The log of this run (the services' log, else standard error).
    void WriteLog(std::string_view line) const;
    static void WriteToStandardError(std::string_view line);

protected:
    void Awake() override;
    void Start() override;

private:
    void OnMultiLoginAnswer(const PlayerData& data);
    // The end of a session the server no longer accepts: the toast, no automatic sign-in, the login scene.
    void SendToLogin(std::string_view toast);
    void StartPush();
    void AfterPermissionPrompt(bool accepted);
    void SetPanelOpen(bool open, const char* sound);
    void PlaySound(const std::string& name) const;
    Routine CountUp(std::int64_t prev, std::int64_t target, NodeHandle label, bool tableForm);

    CoreServices services_;
    RequestEnvelope api_;
    // Answers of asynchronous services that arrive after the session is gone do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tp
