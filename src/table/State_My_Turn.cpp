/*
 * Starts a seat's turn in two separate steps: StartTimer rewinds the slider to zero and raises the
 * timer flags for whichever seat plays, while MyTurn opens the action bar and acts only on the
 * local player's seat.
 */
#include "table/State_My_Turn.h"

#include "platform/ui/Slider.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_My_Turn::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_My_Turn::StartTimer() {
    if (playerElements == nullptr) return;
    playerElements->firstTimer = true;
    playerElements->secondTimer = true;
    if (playerElements->timerSlider != nullptr) playerElements->timerSlider->SetValue(0.0f);
    playerElements->ResetColor();
    playerElements->isTimerRunning = true;
}

void State_My_Turn::MyTurn() {
    if (playerElements == nullptr || !playerElements->isLocalPlayer) return;
    if (TableElements* table = playerElements->Table()) table->MyTurn();
}

}  // namespace tp
