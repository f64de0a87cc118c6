/*
 * Ends the turn of an active seat in a forced side show, the receiver by the same path as the
 * sender; the winner phase only writes a debug line.
 */
#include "table/State_Force_Side_Show.h"

#include "core/URL.h"
#include "table/PlayerElements.h"

namespace tp {

void State_Force_Side_Show::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Force_Side_Show::ForceSideShowSender() {
    if (playerElements != nullptr && playerElements->isActive) playerElements->StopTurn();
}

void State_Force_Side_Show::ForceSideShowReceiver() {
    ForceSideShowSender();
}

void State_Force_Side_Show::ForceSideShowWinner() {
    URL::DebugPrint("Force Winner");
}

}  // namespace tp
