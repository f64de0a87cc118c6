/*
 * Puts a waiting seat back to its normal tint and shows the pre-selection bar. The side-show
 * variant goes through NotMyTurnSS, which leaves the side-show panel as it is. StopTimer is a step
 * of its own that lowers the timer flags and then resets the timer.
 */
#include "table/State_Wait_For_My_Turn.h"

#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_Wait_For_My_Turn::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Wait_For_My_Turn::WaitForMyTurn() {
    if (playerElements == nullptr) return;
    // A spectator gets no pre-selection bar: it could arm actions it cannot take.
    TableElements* table = playerElements->Table();
    if (table != nullptr && playerElements->LocalPlayerDealtIn()) table->NotMyTurn();
    playerElements->ResetColor();
}

void State_Wait_For_My_Turn::WaitForMyTurnForSS() {
    if (playerElements == nullptr) return;
    if (TableElements* table = playerElements->Table()) table->NotMyTurnSS();
    playerElements->ResetColor();
}

void State_Wait_For_My_Turn::StopTimer() {
    if (playerElements == nullptr) return;
    playerElements->StopTimerFlags();
    playerElements->ResetPlayerTimer();
}

}  // namespace tp
