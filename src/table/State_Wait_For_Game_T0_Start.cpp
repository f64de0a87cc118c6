/*
 * Applies the seat's pack tint when its wait begins, and does nothing without a seat view.
 */
#include "table/State_Wait_For_Game_T0_Start.h"

#include "table/PlayerElements.h"

namespace tp {

void State_Wait_For_Game_T0_Start::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Wait_For_Game_T0_Start::WaitForGameToStart() {
    if (playerElements != nullptr) playerElements->PackColor();
}

}  // namespace tp
