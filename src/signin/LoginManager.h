#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"
#include "signin/SignInServices.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace tp {

class GameManager;
struct PlayerData;

// The login controller, a companion on the session object (so it lives in every scene): guest and Google logins
// against the server's "onUserLogin", the session fields of the answer, and the next scene (the table that still
// holds the player's seat, else the lobby). Reached as GameManager.loginManager.
class LoginManager : public Component {
public:
    static constexpr std::string_view USER_CANCELLED = "User cancelled login";
    static constexpr std::string_view DEVICE_LIMIT_TITLE = "Device Limit!";
    static constexpr std::string_view LOGIN_WARNING_TITLE = "Login Warning!";
    static constexpr std::string_view CLOSE_BUTTON = "Close";
    static constexpr std::string_view DEVICE_TYPE = "Android";
    static constexpr std::string_view NO_NOTIFICATION_ID = "123";
    static constexpr std::string_view UNBLOCK_SUBJECT = "Account Unblock Request - Device ID : ";
    static constexpr std::string_view FALLBACK_NAME_PREFIX = "UEG";
    static constexpr int FALLBACK_NAME_MIN = 1111;  // up to, not including, FALLBACK_NAME_END
    static constexpr int FALLBACK_NAME_END = 9999;

    // --- field, scene data of the login scene: the blocked-account notice
    NodeHandle openBlockIDGO;

    explicit LoginManager(SignInServices services = {});

    std::string_view TypeName() const override { return "LoginManager"; }

    // A guest login: "click", the loading overlay, then LoginCO with the device identifier for every id.
    void GuestLoginCO();
    // A Google login: the sign-in of GoogleLoginManager, which answers with GoogleLoginCallBack.
    void LoginWithFacebook();
    void GoogleLoginCallBack(bool isSuccess);
    void FBCheck(const std::string& fbUserID, const std::string& fbName);
    // The "onUserLogin" call; its answer goes to AssignValuesAfterLogin.
    void LoginCO(const std::string& playerID, const std::string& type, const std::string& facebookType,
                 const std::string& name, const std::string& deviceID);
    // Reads the decrypted answer: a refusal shows its notice; a success fills the session and opens the next scene.
    void AssignValuesAfterLogin(const std::string& response);

    // The unblock mail to the support mailbox, naming this device.
    void SendEmail();
    // Percent-encoded for an address (UTF-8), spaces as "%20".
    static std::string MyEscapeURL(const std::string& url);

    // The payload of "onUserLogin", keys in the server's order.
    static std::string LoginPayload(const std::string& playerID, const std::string& type,
                                    const std::string& facebookType, const std::string& notificationID,
                                    const std::string& name, const std::string& deviceID);

    const SignInServices& Services() const { return services_; }

protected:
    void Awake() override;

private:
    struct LoginValues;
    static std::optional<LoginValues> ReadLoginValues(const PlayerData& data, std::string* badField);
    void AssignValues(const PlayerData& data);
    void ShowRefusal(const PlayerData& data);
    void OpenBlockNotice();
    void OnLoginFailed(const std::string& error);
    std::string DeviceId() const;
    int Random(int lo, int hi);
    void HideLoading() const;
    static GameManager* Session();

    SignInServices services_;
    std::mt19937 engine_;
};

}  // namespace tp
