/*
 * Turns a tap on a boot-amount slot into a table request and carries the answer into the session.
 * Requests go through PlayCO, and OnFound copies the table's address into GameManager before the
 * menu loads the table scene, which needs it. A private slot takes two steps: the tap leaves an
 * amount in the menu, and CreatePrivateTable sends it later.
 */
#include "lobby/GetBootAmount.h"

#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "core/URL.h"
#include "lobby/FillMainMenu.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/storage/SettingsStore.h"
#include "platform/ui/Button.h"

namespace tp {

void GetBootAmount::Awake() {
    if (Node* lock = GetNode().FindChild("LockImage")) lockImageGO = lock->Handle();
    Menu();
}

void GetBootAmount::OnEnable() { ApplyLock(); }

// Looks the menu up on first use and keeps it; a failed search is repeated on the next call. The
// result can still be null, so callers check it.
FillMainMenu* GetBootAmount::Menu() {
    if (fillMenu == nullptr) fillMenu = GetEngine().FindObjectOfType<FillMainMenu>(true);
    return fillMenu;
}

void GetBootAmount::ApplyLock() {
    // The private choice lives in the menu, not in the slot, so enabling any slot resets it to 0,
    // which stands for no choice.
    if (FillMainMenu* menu = Menu()) menu->privateTableBootAmount = 0;
    GameManager* session = GameManager::Instance;
    std::int64_t chips = session != nullptr ? session->localPlayerChips : 0;
    // Equality is enough: with 500 chips a "500" slot is open and a "501" slot is locked. Without
    // a session the chips count as 0.
    bool affordable = chips >= LobbyKit::ToInt64(bootAmount);
    if (auto* button = GetNode().GetComponent<Button>()) button->SetInteractable(affordable);
    if (Node* lock = lockImageGO.Get()) lock->SetActive(!affordable);
}

void GetBootAmount::SelectBootAmount() {
    LobbyKit::Play("click");
    LobbyKit::Loading(true);
    switch (gameType) {
        case GameType::Limit: PlayNowButton(bootAmount); break;
        case GameType::NoLimit: NoLimitButton(bootAmount); break;
        case GameType::Variation_Limit: VariationButton(bootAmount); break;
        case GameType::Variation_NoLimit: VariationNoLimitButton(bootAmount); break;
        case GameType::Tournament: TournamentButton(); break;
        case GameType::Private:
            // The overlay was raised above for all kinds, but a private tap sends nothing, so no
            // answer would come to lower it.
            LobbyKit::Loading(false);
            if (FillMainMenu* menu = Menu()) menu->privateTableBootAmount = LobbyKit::ToInt64(bootAmount);
            break;
    }
}

void GetBootAmount::CreatePrivateTable() {
    FillMainMenu* menu = Menu();
    if (menu == nullptr || menu->privateTableBootAmount == 0) {
        LobbyKit::Toast("Please select any boot amount", false);
        return;
    }
    PrivateButton(std::to_string(menu->privateTableBootAmount));
    LobbyKit::Loading(true);
}

// Asks for a private table with the saved boot amount, not for one particular table. A saved "0"
// means there is none to go back to, and no request is sent.
void GetBootAmount::JoinPreviousTable() {
    GameManager* session = GameManager::Instance;
    SettingsStore* settings = session != nullptr ? session->Services().settings : nullptr;
    std::string previous(SettingsKeys::PREVIOUS_BOOT_AMOUNT_DEFAULT);
    if (settings != nullptr) {
        previous = settings->GetString(SettingsKeys::PREVIOUS_BOOT_AMOUNT, SettingsKeys::PREVIOUS_BOOT_AMOUNT_DEFAULT);
    }
    if (previous == "0") {
        LobbyKit::Toast("Table not found", false);
        return;
    }
    PrivateButton(previous);
    LobbyKit::Loading(true);
}

void GetBootAmount::Find(const std::string& type, const std::string& amount) {
    GameManager* session = GameManager::Instance;
    PlayCO(session != nullptr ? session->localPlayerID : std::string(), type, amount);
}

void GetBootAmount::PlayCO(const std::string& playerId, const std::string& type, const std::string& amount) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    std::string payload = RequestEnvelope::Payload({{"playerId", playerId}, {"type", type}, {"bootAmount", amount}});
    // The answer may arrive after this slot is destroyed; the handle then yields null and the
    // answer is dropped, where a captured this would dangle.
    ComponentHandle<GetBootAmount> self(this);
    session->Api().Call<SocketData>(URL::FIND_TABLE, payload, [self](const SocketData& answer) {
        if (GetBootAmount* slot = self.Get()) slot->OnFound(answer);
    });
}

void GetBootAmount::OnFound(const SocketData& answer) {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    if (!answer.IsSuccess()) {
        LobbyKit::Loading(false);
        session->OnDialogInfo("Oh Snap!", answer.popupMessageBody, "Close");
        return;
    }
    session->host = answer.response.host;
    session->port = answer.response.port;
    session->tbid = answer.response.tbid;
    session->type = answer.response.type;
    session->tblBootedAmount = answer.response.tblBootedAmount;
    if (FillMainMenu* menu = Menu()) menu->LoadTableScene();
}

}  // namespace tp
