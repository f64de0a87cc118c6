/*
 * Gives a seat its packed look: tint, timer reset and a pack mark that pops in. The local player's
 * seat also returns the bottom area to the table info and loses its view-card button, while
 * another seat loses its seen mark.
 */
#include "table/State_Pack.h"

#include "platform/engine/Node.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Button.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

void State_Pack::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Pack::UserPack() {
    if (playerElements == nullptr) return;
    PlayerElements& seat = *playerElements;
    seat.PackColor();
    seat.ResetPlayerTimer();
    if (seat.isLocalPlayer) {
        if (TableElements* table = seat.Table()) table->UserPackLocally();
        if (seat.viewCardButton != nullptr) seat.viewCardButton->GetNode().SetActive(false);
    } else if (Node* seen = seat.seenGO.Get()) {
        seen->SetActive(false);
    }
    if (Node* pack = seat.packGO.Get()) {
        // A pop still running would fight over scale and rotation, so it is ended before the
        // starting values are set.
        KillTweens(*pack);
        pack->SetLocalScale({0.0f, 0.0f, 0.0f});
        pack->SetLocalRotation({0.0f, 0.0f, 180.0f});
        pack->SetActive(true);
        ScaleTo(*pack, 1.0f, 0.5).SetEase(Ease::OutBack);
        RotateTo(*pack, {0.0f, 0.0f, 0.0f}, 0.5).SetEase(Ease::OutBack);
    }
}

}  // namespace tp
