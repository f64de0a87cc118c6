/*
 * Readies a seat for a new game by resetting its tint before its cards are distributed.
 */
#include "table/State_Game_Starts.h"

#include "table/PlayerElements.h"

namespace tp {

void State_Game_Starts::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Game_Starts::GameStarts() {
    if (playerElements == nullptr) return;
    playerElements->ResetColor();
    playerElements->CardsDistribute();
}

}  // namespace tp
