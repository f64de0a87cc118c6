#include "table/State_Pot_Limit_Over.h"

#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_Pot_Limit_Over::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Pot_Limit_Over::PotLimitOver() {
    if (playerElements == nullptr || !playerElements->isActive) return;
    playerElements->StopTimerFlags();
    TableElements* table = playerElements->Table();
    // A spectator gets no pre-selection bar: it could arm actions it cannot take.
    if (table != nullptr && playerElements->LocalPlayerDealtIn()) table->NotMyTurn();
    playerElements->ResetPlayerTimer();
    playerElements->ResetColor();
}

}  // namespace tp
