/*
 * Resets the seat's timer in a show and, for the local player's active seat, replaces the action
 * bar with the pre-selection bar.
 */
#include "table/State_User_Show.h"

#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_User_Show::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_User_Show::UserShow() {
    if (playerElements == nullptr) return;
    playerElements->ResetPlayerTimer();
    TableElements* table = playerElements->Table();
    if (playerElements->isLocalPlayer && playerElements->isActive && table != nullptr) table->NotMyTurn();
}

}  // namespace tp
