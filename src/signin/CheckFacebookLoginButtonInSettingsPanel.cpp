/*
 * Runs the settings panel's account button, which serves as sign-in or sign-out depending on the
 * session's isFacebookLogin flag. RefreshText picks the caption from that flag and SettingsLogin
 * picks the action from it, so the two agree as long as the caption is refreshed after a change.
 */
#include "signin/CheckFacebookLoginButtonInSettingsPanel.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Text.h"
#include "signin/GoogleLoginManager.h"
#include "signin/LoginManager.h"

namespace tp {

void CheckFacebookLoginButtonInSettingsPanel::RefreshText() {
    GameManager* session = GameManager::Instance;
    Node* node = fbLoginText.Get();
    Text* label = node ? node->GetComponent<Text>() : nullptr;
    if (session == nullptr || label == nullptr) return;
    if (session->isFacebookLogin) {
        session->LanguageConverter(label, std::string(SIGN_OUT_HINDI), std::string(SIGN_OUT_ENGLISH));
    } else {
        session->LanguageConverter(label, std::string(SIGN_IN_HINDI), std::string(SIGN_IN_ENGLISH));
    }
}

void CheckFacebookLoginButtonInSettingsPanel::SettingsLogin() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    if (session->loadingCanvas != nullptr) session->loadingCanvas->LoadingState(true, false);
    session->CloseSettingCanvas();
    // Clearing the stored choice keeps the login scene from signing in by itself after a sign-out.
    // A successful Google login sets it to 1 again.
    if (SettingsStore* settings = session->Services().settings) settings->SetFloat(SettingsKeys::FACEBOOK, 0.0f);
    if (!session->isFacebookLogin) {
        if (session->loginManager != nullptr) {
            session->loginManager->LoginWithFacebook();
        } else {
            URL::LogError("Settings sign-in: no login controller");
            // No login will follow, so the overlay raised above has to be taken down here.
            if (session->loadingCanvas != nullptr) session->loadingCanvas->LoadingState(false, false);
        }
        return;
    }
    session->EndSession();
    GetSceneManager().LoadScene(std::string(URL::LOGIN_SCENE));
    // The Google account is released after the game session has ended; OnSignOut does nothing if
    // this wrapper has recorded no sign-in.
    if (GoogleLoginManager* google = GoogleLoginManager::Inst) google->OnSignOut();
}

}  // namespace tp
