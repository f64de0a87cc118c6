/*
 * Gives a seat its view and its phase components when it wakes, by searching the node and its
 * children for whatever the scene left unset. The code that drives the seat can then use these
 * pointers directly.
 */
#include "table/PlayerController.h"

#include "platform/engine/Node.h"
#include "table/PlayerElements.h"
#include "table/State_Force_Side_Show.h"
#include "table/State_Game_Finished.h"
#include "table/State_Game_Starts.h"
#include "table/State_Game_Win.h"
#include "table/State_My_Turn.h"
#include "table/State_Not_Sitting.h"
#include "table/State_Pack.h"
#include "table/State_Pot_Limit_Over.h"
#include "table/State_Side_Show.h"
#include "table/State_User_Show.h"
#include "table/State_Wait_For_Game_T0_Start.h"
#include "table/State_Wait_For_My_Turn.h"

namespace tp {

namespace {

// A reference that is already set wins, so wiring in the scene overrides the search. If the search
// finds nothing the field stays null, and users of that field must allow for it.
template <class T>
void FillFromSeat(const Node& node, T*& field) {
    if (field == nullptr) field = node.GetComponentInChildren<T>(true);
}

}  // namespace

void PlayerController::Awake() {
    // A scene that put the seat's components under this node need not wire each one.
    const Node& node = GetNode();
    FillFromSeat(node, pElements);
    FillFromSeat(node, notSittingState);
    FillFromSeat(node, waitForGameToStartState);
    FillFromSeat(node, gameStartsState);
    FillFromSeat(node, waitForMyTurnState);
    FillFromSeat(node, myTurnState);
    FillFromSeat(node, sideShowState);
    FillFromSeat(node, forceSideShowState);
    FillFromSeat(node, packState);
    FillFromSeat(node, potLimitOverState);
    FillFromSeat(node, gameWinState);
    FillFromSeat(node, gameFinishedState);
    FillFromSeat(node, userShowState);
}

}  // namespace tp
