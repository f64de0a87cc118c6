#pragma once

#include "platform/engine/Component.h"
#include "platform/services/SignInService.h"

#include <deque>
#include <string>
#include <string_view>

namespace tp {

// Wraps the platform's Google account sign-in: signs the player in, keeps the account's id, name, e-mail and
// picture address in the settings store ("gid", "gun", "gemail", "gpp") and reports to the login controller,
// which then logs in at the game server. Inst is the instance created last.
class GoogleLoginManager : public Component {
public:
    static inline GoogleLoginManager* Inst = nullptr;
    static constexpr std::string_view PLACEHOLDER_WEB_CLIENT_ID = "YOUR_WEB_CLIENT_ID.apps.googleusercontent.com";
    static constexpr std::size_t MAX_MESSAGES = 5;

    // --- fields, in declaration order
    std::string webClientId{PLACEHOLDER_WEB_CLIENT_ID};  // scene data
    SignInConfiguration configuration;                    // built when the object is created
    bool signInGoogle = false;
    std::deque<std::string> messages;  // the last five status lines, oldest first

    // An empty client id keeps the placeholder.
    explicit GoogleLoginManager(SignInService* service = nullptr, const std::string& clientId = {})
        : service_(service) {
        if (!clientId.empty()) webClientId = clientId;
    }
    ~GoogleLoginManager() override;

    std::string_view TypeName() const override { return "GoogleLoginManager"; }

    void OnGoogleSignIn();
    void OnSignOut();
    void OnDisconnect();
    void AddStatusText(const std::string& text);
    void OnAuthenticationFinished(const SignInResult& result);

protected:
    void Awake() override;

private:
    void Report(bool isSuccess);
    SignInService* service_;
};

}  // namespace tp
