/*
 * Runs the Google account sign-in through the platform service and passes the outcome to the login
 * controller. OnGoogleSignIn sets the configuration and starts the request; its callback reaches
 * OnAuthenticationFinished, which stores the account in the settings and calls Report. Report
 * finds the login controller through the session at that moment, so no pointer to it is kept here.
 */
#include "signin/GoogleLoginManager.h"

#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/storage/SettingsStore.h"
#include "signin/LoginManager.h"

namespace tp {

GoogleLoginManager::~GoogleLoginManager() {
    // Only the current holder clears the pointer, so destroying an older instance does not
    // disconnect a newer one that has taken over Inst.
    if (Inst == this) Inst = nullptr;
}

void GoogleLoginManager::Awake() {
    Inst = this;
    configuration = SignInConfiguration{};
    configuration.webClientId = webClientId;
    configuration.requestEmail = true;
    configuration.requestIdToken = true;
}

void GoogleLoginManager::AddStatusText(const std::string& text) {
    // Makes room before adding: with five lines held, the sixth pushes out the oldest, and five
    // remain. The whole list is printed on each call.
    if (messages.size() >= MAX_MESSAGES) messages.pop_front();
    messages.push_back(text);
    std::string all;
    for (const auto& line : messages) all += "\n" + line;
    URL::DebugPrint(all);
}

void GoogleLoginManager::Report(bool isSuccess) {
    GameManager* session = GameManager::Instance;
    LoginManager* login = session ? session->loginManager : nullptr;
    if (login == nullptr) {
        URL::LogError("Google sign-in: no login controller");
        return;
    }
    login->GoogleLoginCallBack(isSuccess);
}

void GoogleLoginManager::OnGoogleSignIn() {
    if (service_ == nullptr) {
        AddStatusText("Got Unexpected Exception?!?no sign-in service");
        Report(false);
        return;
    }
    service_->SetConfiguration(configuration);
    // Starts from the configuration the service now holds and changes just these three options, so
    // the client id set above is not rebuilt here.
    SignInConfiguration active = service_->Configuration();
    active.useGameSignIn = false;
    active.requestEmail = true;
    active.requestIdToken = true;
    service_->SetConfiguration(active);
    AddStatusText("Calling SignIn");
    // The handle lets a late answer find out that this component has been destroyed.
    auto self = ComponentHandle<GoogleLoginManager>(this);
    service_->SignIn([self](const SignInResult& result) {
        if (GoogleLoginManager* google = self.Get()) google->OnAuthenticationFinished(result);
    });
}

void GoogleLoginManager::OnAuthenticationFinished(const SignInResult& result) {
    switch (result.outcome) {
        case SignInResult::Outcome::Failed:
            // The first listed error is shown when there is one; front() on an empty list would be
            // undefined, so the general failure text covers that case.
            if (!result.errors.empty()) {
                AddStatusText("Got Error: " + result.errors.front().statusCode + " " + result.errors.front().message);
            } else {
                AddStatusText("Got Unexpected Exception?!?" + result.failure);
            }
            Report(false);
            return;
        case SignInResult::Outcome::Canceled:
            AddStatusText("Canceled");
            Report(false);
            return;
        case SignInResult::Outcome::Succeeded:
            break;
    }
    const SignInUser& user = result.user;
    AddStatusText("Welcome: " + user.displayName + "!");
    GameManager* session = GameManager::Instance;
    SettingsStore* settings = session ? session->Services().settings : nullptr;
    // The account must be stored before Report(true), because GoogleLoginCallBack reads the id and
    // name back from these settings and uses fallback values when the keys are absent.
    if (settings != nullptr) {
        settings->SetString(SettingsKeys::GID, user.userId);
        settings->SetString(SettingsKeys::GUN, user.displayName);
        settings->SetString(SettingsKeys::GEMAIL, user.email);
        // An account without a picture has no address; it is stored empty.
        settings->SetString(SettingsKeys::GPP, user.imageUrl);
    }
    signInGoogle = true;
    Report(true);
}

void GoogleLoginManager::OnSignOut() {
    // The flag is raised only by a successful sign-in on this instance, so a guest never reaches
    // the service's sign-out.
    if (!signInGoogle) return;
    AddStatusText("Calling SignOut");
    if (service_ != nullptr) service_->SignOut();
}

void GoogleLoginManager::OnDisconnect() {
    AddStatusText("Calling Disconnect");
    if (service_ != nullptr) service_->Disconnect();
}

}  // namespace tp
