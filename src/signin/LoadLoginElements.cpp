/*
 * Prepares the login scene and starts logins from it. Start fills in the offered chips, lowers the
 * loading overlay and, if the stored choice says so, begins a Google login through the same
 * FacebookLogin method that the button uses. Both login methods need a session with a registered
 * login controller and otherwise just write an error.
 */
#include "signin/LoadLoginElements.h"

#include "core/GameManager.h"
#include "core/LoadingOverlay.h"
#include "core/NumberFormat.h"
#include "core/RecordMapper.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "platform/engine/Node.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/RichText.h"
#include "signin/LoginManager.h"

namespace tp {

namespace {

void SetLoading(GameManager& session, bool shown) {
    if (session.loadingCanvas != nullptr) session.loadingCanvas->LoadingState(shown, false);
}

}  // namespace

void LoadLoginElements::Start() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) {
        GameManager::WriteToStandardError("Login scene: no session");
        return;
    }
    if (!session->fbChips.empty()) {
        Node* node = fbChipsTextOnly.Get();
        RichText* label = node ? node->GetComponent<RichText>() : nullptr;
        // Parsed before the label is tested, so a malformed amount is logged even in a scene
        // without the label. The label then keeps its text.
        auto chips = RecordMapper::ParseInt64(session->fbChips);
        if (!chips) {
            URL::LogError("Login scene: the offered chips are not a number: " + session->fbChips);
        } else if (label != nullptr) {
            // Used when the session has no number format of its own.
            NumberFormat fallback;
            label->SetText((session->format ? *session->format : fallback).FormatNumberOnTable(*chips));
        }
    }
    // Must come before the automatic login, which raises the overlay again; in the other order the
    // overlay would be hidden while the sign-in runs.
    SetLoading(*session, false);
    SettingsStore* settings = session->Services().settings;
    if (settings != nullptr && settings->GetFloat(SettingsKeys::FACEBOOK, SettingsKeys::FACEBOOK_DEFAULT) == 1.0f) {
        FacebookLogin();
    }
}

void LoadLoginElements::GuestLogin() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr || session->loginManager == nullptr) {
        GameManager::WriteToStandardError("Guest login: no login controller");
        return;
    }
    session->loginManager->GuestLoginCO();
}

void LoadLoginElements::FacebookLogin() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr || session->loginManager == nullptr) {
        GameManager::WriteToStandardError("Google login: no login controller");
        return;
    }
    // LoginWithFacebook does not raise the overlay itself, whereas GuestLoginCO does, so only this
    // path raises it here.
    SetLoading(*session, true);
    session->loginManager->LoginWithFacebook();
}

}  // namespace tp
