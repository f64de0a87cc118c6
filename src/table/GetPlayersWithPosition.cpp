/*
 * Finds a seat by scanning the array in order and comparing the text its view holds at that
 * moment, so the first match wins.
 */
#include "table/GetPlayersWithPosition.h"

#include "platform/engine/Node.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"

namespace tp {

void GetPlayersWithPosition::ResetPlayers() {
    for (Players& seat : _players) {
        if (Node* panel = seat.playerPanelObject.Get()) panel->SetActive(false);
    }
}

PlayerController* GetPlayersWithPosition::SeatOfPosition(std::string_view position) const {
    for (const Players& seat : _players) {
        PlayerController* c = seat.pController;
        // An empty stored position never matches, so an empty query finds no vacant seat;
        // SeatOfPlayer treats the player id the same way.
        if (c != nullptr && c->pElements != nullptr && !c->pElements->position.empty() &&
            c->pElements->position == position)
            return c;
    }
    return nullptr;
}

PlayerController* GetPlayersWithPosition::SeatOfPlayer(std::string_view playerId) const {
    for (const Players& seat : _players) {
        PlayerController* c = seat.pController;
        if (c != nullptr && c->pElements != nullptr && !c->pElements->playerID.empty() &&
            c->pElements->playerID == playerId)
            return c;
    }
    return nullptr;
}

}  // namespace tp
