/*
 * Saves the player's chosen name and picture on the server and then shows the result.
 * ChangeNameAndProfile gathers the switched-on toggles into one request, and OnSaved works from
 * the values in the server's answer rather than from the toggles. The menu and the session are
 * changed only after a successful answer, so a failed save leaves both as they were.
 */
#include "lobby/UpdateProfileData.h"

#include "core/GameManager.h"
#include "core/URL.h"
#include "lobby/FillMainMenu.h"
#include "lobby/LobbyKit.h"
#include "lobby/Settings.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <nlohmann/json.hpp>

namespace tp {

std::string UpdateProfileData::LabelOf(const Toggle& toggle) {
    Text* label = toggle.GetNode().GetComponentInChildren<Text>(true);
    return label != nullptr ? label->GetText() : std::string();
}

void UpdateProfileData::ChangeNameAndProfile() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    // Keys in order: playerId, then the switched-on picture, then the switched-on name.
    nlohmann::ordered_json payload;
    payload["playerId"] = session->localPlayerID;
    // Each switched-on toggle overwrites the key, so the last one in the list wins. With none on,
    // the key is missing from the request; the names below work the same way.
    for (Toggle* toggle : profileToggles) {
        if (toggle != nullptr && toggle->IsOn()) payload["profile"] = toggle->GetNode().Name();
    }
    for (Toggle* toggle : nameToggles) {
        if (toggle != nullptr && toggle->IsOn()) payload["tempname"] = LabelOf(*toggle);
    }
    // The chooser may be destroyed before the answer comes; the handle then gives null and nothing
    // is updated.
    ComponentHandle<UpdateProfileData> self(this);
    session->Api().Call<PlayerData>(
        URL::NAME_SELECTOR, payload.dump(),
        [self](const PlayerData& answer) {
            if (UpdateProfileData* me = self.Get()) me->OnSaved(answer);
        },
        LobbyKit::TransportFailure("nameSelector"));
}

void UpdateProfileData::OnSaved(const PlayerData& answer) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr || !answer.IsSuccess()) return;
    LobbyKit::Toast(SAVED_TOAST, false);
    std::string shown =
        URL::TrimNameForOthers(session->localPlayerName, session->isFacebookLogin, answer.response.tempname);
    // The label is optional, but the session below gets the new name even without a menu.
    if (fillMainMenu != nullptr && fillMainMenu->profileNameText != nullptr) {
        fillMainMenu->profileNameText->SetText(shown);
    }
    session->tempName = shown;
    Image* picture = fillMainMenu != nullptr ? fillMainMenu->profileImage : nullptr;
    if (picture != nullptr) {
        // A negative number means the account's own photo: "-1" copies the sprite the settings
        // view already holds. "3" goes to LoadImage, and so does text that is no number, because
        // ToInt64 turns it into 0.
        if (LobbyKit::ToInt64(answer.response.profile) < 0) {
            if (session->sCanvas != nullptr && session->sCanvas->settingsProfileImage != nullptr) {
                picture->sprite = session->sCanvas->settingsProfileImage->sprite;
            }
        } else {
            session->LoadImage(picture, answer.response.profile);
        }
    }
    // The session keeps the server's text as received, "-1" included, whether or not a picture was
    // there to update.
    session->tempImage = answer.response.profile;
}

}  // namespace tp
