/*
 * Runs a seat through a side show: the sender's and receiver's turns are stopped, the local
 * receiver gets the question panel, and the answer pops one mark while hiding the opposite one. An
 * answer closes the panel only from the local player's active seat.
 */
#include "table/State_Side_Show.h"

#include "platform/engine/Node.h"
#include "platform/tween/Tweening.h"
#include "table/PlayerElements.h"
#include "table/TableElements.h"

namespace tp {

namespace {

// The answer mark grows in, stays three seconds and shrinks away.
void PopMark(const NodeHandle& mark) {
    Node* node = mark.Get();
    if (node == nullptr) return;
    // Ends an earlier pop, including its delayed shrink, which could otherwise shrink the new mark
    // too early.
    KillTweens(*node);
    node->SetLocalScale({0.0f, 0.0f, 0.0f});
    node->SetActive(true);
    // The callback runs a second later, when the node may be gone, so it keeps the handle and
    // looks the node up again.
    NodeHandle handle = mark;
    // Growing takes 1 s, the wait 3 s and shrinking 0.5 s, 4.5 s in all; the node then stays
    // active at scale zero.
    ScaleTo(*node, 1.0f, 1.0).SetEase(Ease::OutBack).OnComplete([handle] {
        if (Node* n = handle.Get()) ScaleTo(*n, 0.0f, 0.5).SetDelay(3.0);
    });
}

void Hide(const NodeHandle& handle) {
    if (Node* node = handle.Get()) node->SetActive(false);
}

}  // namespace

void State_Side_Show::Awake() {
    playerElements = PlayerElements::OfSeat(*this);
}

void State_Side_Show::SideShowSender() {
    if (playerElements != nullptr && playerElements->isActive) playerElements->StopTurn();
}

void State_Side_Show::SideShowReceiver() {
    if (playerElements == nullptr) return;
    playerElements->StopTurn();
    TableElements* table = playerElements->Table();
    if (playerElements->isLocalPlayer && table != nullptr) table->OpenSideShowPanel();
}

void State_Side_Show::SideShowAccept() {
    if (playerElements == nullptr) return;
    PopMark(playerElements->acceptSideShowGO);
    Hide(playerElements->declineSideShowGO);
    TableElements* table = playerElements->Table();
    if (playerElements->isLocalPlayer && playerElements->isActive && table != nullptr) table->CloseSideShowPanel();
}

void State_Side_Show::SideShowDecline() {
    if (playerElements == nullptr) return;
    Hide(playerElements->acceptSideShowGO);
    PopMark(playerElements->declineSideShowGO);
    TableElements* table = playerElements->Table();
    if (playerElements->isLocalPlayer && playerElements->isActive && table != nullptr) table->CloseSideShowPanel();
}

}  // namespace tp
