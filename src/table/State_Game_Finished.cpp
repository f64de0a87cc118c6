/*
 * Clears a seat after its game: player and tint first, then the table view, the session's per-game
 * state and the cards node. Table, session and cards are checked one by one, so a missing one does
 * not stop the rest.
 */
#include "table/State_Game_Finished.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_Game_Finished::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Game_Finished::GameFinished() {
    if (playerElements == nullptr) return;
    playerElements->ResetPlayer();
    playerElements->ResetColor();
    if (TableElements* table = playerElements->Table()) table->ResetTableElements();
    if (GameManager::Instance != nullptr) GameManager::Instance->ResetGameManagerAfterEveryGame();
    if (Node* cards = playerElements->cardsGO.Get()) cards->SetActive(false);
}

}  // namespace tp
