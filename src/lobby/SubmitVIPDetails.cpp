/*
 * Sends the two contact fields with the player's id to the server and reacts to its answer. The
 * form closes only after a successful answer, so a refused entry stays on screen for another try.
 */
#include "lobby/SubmitVIPDetails.h"

#include "core/GameManager.h"
#include "core/URL.h"
#include "lobby/LobbyKit.h"
#include "lobby/OpenClosePopup.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/ui/InputField.h"

namespace tp {

void SubmitVIPDetails::SubmitVIPDetailsButton() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr || email == nullptr || number == nullptr) return;
    if (email->GetText().empty() || number->GetText().empty()) {
        LobbyKit::Toast(EMPTY_TOAST, false);
        return;
    }
    std::string payload = RequestEnvelope::Payload(
        {{"playerId", session->localPlayerID}, {"mobile", number->GetText()}, {"email", email->GetText()}});
    // The answer may arrive after the form is destroyed; the handle then gives null and the answer
    // is dropped.
    ComponentHandle<SubmitVIPDetails> self(this);
    session->Api().Call<TableData>(
        URL::UPDATE_VIP_DETAILS, payload,
        [self](const TableData& answer) {
            if (SubmitVIPDetails* me = self.Get()) me->OnAnswer(answer);
        },
        LobbyKit::TransportFailure("updatevipdetails"));
}

void SubmitVIPDetails::OnAnswer(const TableData& answer) {
    if (!answer.IsSuccess()) {
        LobbyKit::Toast(answer.popupMessageBody, false);
        return;
    }
    LobbyKit::Toast(THANKS_TOAST, false);
    if (vipGO != nullptr) vipGO->ClosePopup();
    // The session is fetched again because it may have changed or gone while the request was under
    // way.
    if (GameManager* session = GameManager::Instance) session->VipDetails = 1;
}

}  // namespace tp
