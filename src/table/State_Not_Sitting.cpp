#include "table/State_Not_Sitting.h"

#include "table/PlayerElements.h"

namespace tp {

void State_Not_Sitting::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
    // Every seat starts empty, with the table's default picture.
    if (playerElements != nullptr) playerElements->RemovePlayer(true);
}

void State_Not_Sitting::NotSitting(bool _isFirstTime) {
    if (playerElements != nullptr) playerElements->RemovePlayer(_isFirstTime);
}

}  // namespace tp
