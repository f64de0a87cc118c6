/*
 * Marks a seat as the winner: the banner if it is still due, the table's bottom area back to the
 * table info, tint and timer reset, and a sound on the local player's seat only. WinnerCard
 * changes nothing.
 */
#include "table/State_Game_Win.h"

#include "presentation/AudioManager.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_Game_Win::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Game_Win::Winner() {
    if (playerElements == nullptr) return;
    PlayerElements& seat = *playerElements;
    // The winning-cards event may already have played the banner of this game.
    if (seat.playWinnerAnimation) seat.PlayWinnerBanner();
    if (TableElements* table = seat.Table()) table->UserPackLocally();
    seat.ResetColor();
    seat.ResetPlayerTimer();
    if (seat.isLocalPlayer && AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound("player-winner");
}

void State_Game_Win::WinnerCard() {}

}  // namespace tp
