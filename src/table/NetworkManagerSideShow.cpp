/*
 * Decides when a side show is on offer and plays side shows and force side shows out on the table.
 * CheckSideButtons rebuilds apID, auID and user from a list of players; the buttons, User_Show and
 * Force_Side_show go by them. In the messages for two parties entry 0 is the asker and entry 1 the
 * asked, and their places go into firstPos and secPos. OnSideShow then starts a repeating
 * SideEffect, which launches one SideShowMove coroutine for each token, until an answer or a new
 * turn stops it. A force side show uses a single spinning effect instead.
 */
#include "core/GameManager.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/engine/RoutineWait.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/State_Force_Side_Show.h"
#include "table/State_Side_Show.h"
#include "table/TableElements.h"

#include <algorithm>

namespace tp {

namespace {

// The name under which the repeat is started, cancelled and looked up; all three must use the same
// one.
constexpr const char* SIDE_EFFECT = "SideEffect";

void ShowControl(const Component* control, bool shown) {
    if (control != nullptr) control->GetNode().SetActive(shown);
}

// Gives null for a missing control. The result goes straight into SetLabel, which therefore has to
// accept null.
Text* LabelOf(const Component* control) {
    return control != nullptr ? control->GetNode().GetComponentInChildren<Text>(true) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- actions

void NetworkManager::Side_Show_Accept() {
    PlaySound("click");
    // Locks no buttons and does not wait, so a failed send has nothing to undo; the table changes
    // when the answer reaches OnSideShowAccept.
    EmitAction("side_show_accept");
}

void NetworkManager::Side_Show_Decline() {
    PlaySound("click");
    EmitAction("side_show_decline");
}

void NetworkManager::Force_Side_show() {
    PlaySound("click");
    // A force side show needs three players still in; without one nothing is sent and nothing waits.
    if (auID.size() <= 2) return;
    // As with the other moves, the loading buttons and the waiting follow only a successful send.
    if (!EmitAction("force_side_show")) return;
    if (tableElements != nullptr) tableElements->EnableLoadingButtons(true, false, false, false, true);
    AwaitAnswer();
}

// ---------------------------------------------------------------------------------------------- the offer rule

void NetworkManager::ResetSideShow() {
    // The three values describe one list of players and are cleared together; otherwise ids would
    // pile up from message to message and the counts would be too high.
    apID.clear();
    auID.clear();
    user = false;
}

// Gathers the ids, then looks for the player the local one would compare with, and finally sets
// the buttons. Without tableElements the lists and user are still brought up to date, since other
// methods read them.
void NetworkManager::CheckSideButtons(const TableResponseData& data) {
    ResetSideShow();
    const TableResponseDataResponse* local = nullptr;
    for (const auto& e : data.response) {
        // Counts each entry that has seen its cards, whether still in the game or not; auID below
        // holds those still in the game.
        if (e.isBlind == "false") apID.push_back(e.playerId);
        if (e.isActive == "true") {
            auID.push_back(e.playerId);
            URL::DebugPrint("AP : " + e.playerId);
        }
        if (IsLocal(e.playerId)) local = &e;
    }
    // The server compares with the previous seat still in the game, counting down from the asker's and wrapping.
    if (local != nullptr && local->isActive == "true" && local->isBlind == "false") {
        // A position that does not parse becomes -1, which keeps the loop from running and leaves
        // user false.
        const std::int64_t L = RecordMapper::ParseInt64(local->position).value_or(-1);
        for (std::int64_t d = 1; d <= 4 && L >= 0 && L <= 4; ++d) {
            // Adding 5 keeps the remainder from going negative: from position 1 the steps give 0,
            // 4, 3 and 2. Four steps reach every other seat and never the asker's own.
            const std::string previous = std::to_string((L - d + 5) % 5);
            auto it = std::find_if(data.response.begin(), data.response.end(), [&](const TableResponseDataResponse& e) {
                return e.position == previous && e.isActive == "true";
            });
            // An empty seat or a player who is out is passed over. If the asker sits at 1 and
            // nobody active is at 0, position 4 is tried next.
            if (it == data.response.end()) continue;
            // The first active neighbour settles it, even when blind: user then stays false, and
            // seats further on are not looked at.
            user = it->isBlind == "false";
            break;
        }
    }
    if (tableElements == nullptr) return;
    // With two players left a plain show is offered whether or not cards were seen, and a force
    // side show makes no sense with no third player.
    if (auID.size() == 2) {
        ShowControl(tableElements->showButton, true);
        ShowControl(tableElements->showButtonToggle, true);
        SetLabel(LabelOf(tableElements->showButton), "xae", "Show");
        SetLabel(LabelOf(tableElements->showButtonToggle), "xae", "Show");
        ShowControl(tableElements->forcesideshowButton, false);
        return;
    }
    URL::DebugPrint("AUID : " + std::to_string(auID.size()));
    URL::DebugPrint("APID : " + std::to_string(apID.size()));
    URL::DebugPrint(std::string("User : ") + (user ? "True" : "False"));
    // A side show needs a third player in the game, at least two players who have seen their
    // cards, and a neighbour who is one of them. If any of these fails, all three controls go.
    if (auID.size() > 2 && apID.size() >= 2 && user) {
        ShowControl(tableElements->showButton, true);
        ShowControl(tableElements->showButtonToggle, true);
        SetLabel(LabelOf(tableElements->showButton), "saš@ xae", "S.Show");
        SetLabel(LabelOf(tableElements->showButtonToggle), "saš@ xae", "S.Show");
        SetLabel(tableElements->chaalButtonText, "cal", "Chaal");
        SetLabel(tableElements->chaalToggleText, "cal", "Chaal");
        ShowControl(tableElements->forcesideshowButton, true);
    } else {
        ShowControl(tableElements->showButton, false);
        ShowControl(tableElements->showButtonToggle, false);
        ShowControl(tableElements->forcesideshowButton, false);
    }
}

void NetworkManager::OnActiveUsersOnTable() {
    if (!message_.IsSuccess()) return;
    // Counts all entries of the message, while auID, filled just below, holds only those still in
    // the game.
    activeUsers = static_cast<std::int32_t>(message_.response.size());
    URL::DebugPrint("Active Users : " + std::to_string(activeUsers));
    CheckSideButtons(message_);
}

// ---------------------------------------------------------------------------------------------- the token stream

void NetworkManager::StartSideEffect() {
    // Stopping first keeps a second call from running two streams at once. The first token goes
    // out directly, and the repeat is registered after it, so a first call that stops itself for
    // want of an end does not cancel the repeat.
    StopSideEffect();
    SideEffect();
    InvokeRepeating(SIDE_EFFECT, SIDE_EFFECT_PERIOD, SIDE_EFFECT_PERIOD, [this] { SideEffect(); });
}

void NetworkManager::StopSideEffect() {
    // Ends the launching of new tokens only. Those in flight go on until they arrive or until
    // firstPos or secPos no longer resolves.
    CancelInvoke(SIDE_EFFECT);
}

bool NetworkManager::IsSideEffectRunning() const {
    return IsInvoking(SIDE_EFFECT);
}

void NetworkManager::SideEffect() {
    Node* from = firstPos.Get();
    const Node* to = secPos.Get();
    const Node* token = sideshowEffect.Get();
    // With no route left the stream ends itself, so it does not depend on a message to stop it.
    if (from == nullptr || to == nullptr) {
        StopSideEffect();
        return;
    }
    // Without a token to copy nothing is launched, but the repeat stays registered.
    if (token == nullptr) return;
    Node* copy = GetEngine().Instantiate(*token, token->Parent(), from->WorldPosition());
    copy->SetActive(true);
    copy->SetLocalRotation({0, 0, 0});
    // Starts at zero size, because SideShowMove makes it grow along the way.
    copy->SetLocalScale({0, 0, 0});
    // The coroutine gets copies of both handles, so a token keeps its own route even if the
    // members are pointed at other seats during the flight.
    StartCoroutine(SideShowMove(copy->Handle(), firstPos, secPos));
}

// Moves one token along a straight line, one step a frame, and destroys it on arrival. Handles are
// resolved anew on each frame, since any of the nodes may disappear between two frames.
Routine NetworkManager::SideShowMove(NodeHandle moveObject, NodeHandle _firstPos, NodeHandle _secPos) {
    double t = 0.0;
    for (;;) {
        Node* token = moveObject.Get();
        if (token == nullptr) co_return;
        const Node* from = _firstPos.Get();
        const Node* to = _secPos.Get();
        // Besides its own route the token watches the members: handlers empty firstPos and secPos
        // to call off the show, and that removes tokens already under way.
        if (from == nullptr || to == nullptr || firstPos.IsNull() || secPos.IsNull() || !firstPos.Get() ||
            !secPos.Get()) {
            GetEngine().Destroy(token);
            co_return;
        }
        // Half the frame time is added, so the flight takes two seconds: frames of 0.02 s add 0.01
        // each, which makes 100 frames.
        t += GetClock().DeltaTime() * 0.5;
        // A long last frame could push t past 1; clamping keeps the token from overshooting its
        // target.
        const float c = static_cast<float>(std::clamp(t, 0.0, 1.0));
        // Both ends are read on each frame, so the line follows seats or cards that move.
        const Vec3 start = from->WorldPosition();
        const Vec3 end = to->WorldPosition();
        const Vec3 at{start.x + (end.x - start.x) * c, start.y + (end.y - start.y) * c,
                      start.z + (end.z - start.z) * c};
        token->SetWorldPosition(at);
        // The token grows and fades together: halfway, with c at 0.5, it has size 0.35 and alpha
        // 0.6.
        token->SetLocalScale({0.7f * c, 0.7f * c, 0.7f * c});
        if (auto* group = token->GetComponent<CanvasGroup>()) group->alpha = 1.0f - 0.8f * c;
        const float dx = end.x - at.x, dy = end.y - at.y, dz = end.z - at.z;
        // Compares squared lengths and so saves a root: 1e-10 stands for a distance of 0.00001. If
        // both ends lie on the same spot, the token is removed on the first frame.
        if (dx * dx + dy * dy + dz * dz < 1e-10f) {
            token->SetLocalScale({1, 1, 1});
            GetEngine().Destroy(token);
            co_return;
        }
        co_await NextFrame();
    }
}

// ---------------------------------------------------------------------------------------------- messages

void NetworkManager::FlyBadge(const NodeHandle& badgeHandle, const NodeHandle& fromHandle, const NodeHandle& toHandle) {
    Node* badge = badgeHandle.Get();
    const Node* from = fromHandle.Get();
    const Node* to = toHandle.Get();
    if (badge == nullptr || from == nullptr || to == nullptr) return;
    badge->SetWorldPosition(from->WorldPosition());
    badge->SetLocalScale({1, 1, 1});
    badge->SetActive(true);
    // Captured by value: the parameter is a reference, and the handle has to last beyond this
    // call.
    MoveTo(*badge, to->WorldPosition(), 1.0).SetEase(Ease::InOutQuad).OnComplete([badgeHandle] {
        Node* b = badgeHandle.Get();
        if (b == nullptr) return;
        ShakeScale(*b, 1.0, 1.0f, 10, 90.0f).OnComplete([badgeHandle] {
            if (Node* n = badgeHandle.Get()) ScaleTo(*n, 0.0f, 0.5);
        });
    });
}

void NetworkManager::OnSideShow() {
    // Entries 0 and 1 are read directly below, so a message with fewer than two is dropped.
    if (!message_.IsSuccess() || message_.response.size() < 2) return;
    PlaySound("side-show-request");
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    const auto& asker = message_.response[0];
    if (PlayerController* asked = SeatOfEntry(1); asked != nullptr && asked->pElements != nullptr) {
        // Only the player who is asked gets the question and the slider; the others see just the
        // tokens and the badge.
        if (asked->pElements->isLocalPlayer) {
            if (asked->sideShowState != nullptr) asked->sideShowState->SideShowReceiver();
            if (tableElements != nullptr) {
                tableElements->isSideShowSliderOn = true;
                TableElements::SetPlayerText(
                    tableElements->acceptSideShowText,
                    ACCEPT_SIDE_SHOW + URL::TrimNameForSideshow(asker.name, asker.facebook, asker.tempname));
            }
        }
        // The asked end is the cards and the asker's end, set below, the seat itself, so the
        // tokens run from a player to a hand.
        secPos = asked->pElements->cardsGO;
        secPosInt = SeatIndexOf(asked);
    }
    if (PlayerController* seat = SeatOfEntry(0); seat != nullptr && seat->pElements != nullptr) {
        if (seat->sideShowState != nullptr) seat->sideShowState->SideShowSender();
        seat->pElements->UpdateDetailsUI(message_, 0, true);
        // Asking for a side show costs the asker a stake, so their seat is handled as after a bet,
        // and their turn ends.
        MoveStake(0, *seat);
        seat->pElements->AssignTurnAmount(message_, 0, false, false);
        firstPos = seat->GetNode().Handle();
        firPosInt = SeatIndexOf(seat);
        if (seat->pElements->isLocalPlayer) localTurn_ = false;
    }
    if (tableElements != nullptr) FlyBadge(tableElements->userSideShowGO, firstPos, secPos);
    // Comes last, because the first token is launched at once and needs both ends set.
    StartSideEffect();
}

void NetworkManager::OnSideShowAccept() {
    if (message_.IsSuccess() && message_.response.size() >= 2) {
        PlaySound("side-show-accept");
        if (tableElements != nullptr) tableElements->DisableLoadingButtons();
        StopSideEffect();
        PlayerController* second = SeatOfEntry(1);
        PlayerController* first = SeatOfEntry(0);
        if (second != nullptr && second->pElements != nullptr) {
            if (second->sideShowState != nullptr) second->sideShowState->SideShowAccept();
            secPosInt = SeatIndexOf(second);
            // Once accepted, the second end is the seat and no longer the cards.
            secPos = second->GetNode().Handle();
        }
        if (first != nullptr && first->pElements != nullptr) {
            firPosInt = SeatIndexOf(first);
            firstPos = first->GetNode().Handle();
        }
        // Each party sees the other's cards; matched by id, as the entries name them.
        if (IsLocal(message_.response[0].playerId) && second != nullptr && second->pElements != nullptr) {
            // Onlookers match neither id, so no cards are assigned on their screens.
            second->pElements->AssignCards(message_, 1, true, false);
        } else if (IsLocal(message_.response[1].playerId) && first != nullptr && first->pElements != nullptr) {
            first->pElements->AssignCards(message_, 0, true, false);
        }
    }
    // Outside the success test, so the slider flag is cleared even when the message failed.
    if (tableElements != nullptr) tableElements->isSideShowSliderOn = false;
}

void NetworkManager::OnSideShowDecline() {
    // Clearing up comes before the success test: buttons, tokens and slider are released whatever
    // the message says, and only the seats' own reaction depends on it.
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    PlaySound("side-show-decline");
    StopSideEffect();
    if (message_.IsSuccess()) {
        ForEachEntrySeat([](std::int32_t, PlayerController& seat) {
            if (seat.sideShowState != nullptr) seat.sideShowState->SideShowDecline();
        });
    }
    if (tableElements != nullptr) tableElements->isSideShowSliderOn = false;
}

void NetworkManager::OnSideShowWinner() {
    if (!message_.IsSuccess()) return;
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    PlaySound("side-show-winner");
    StopSideEffect();
    ForEachEntrySeat([this](std::int32_t, PlayerController& seat) {
        seat.pElements->EnablePlayerGlow();
        // The cards pop after half a second, whereas OnUserWinnerCard lets them pop at once.
        PopCards(seat, 0.5);
    });
}

void NetworkManager::OnForceSideShow() {
    if (!message_.IsSuccess() || message_.response.size() < 2) return;
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    StopSound("timer-tick-tok");
    PlayerController* forced = SeatOfEntry(1);
    PlayerController* forcing = SeatOfEntry(0);
    if (forced != nullptr && forced->pElements != nullptr) {
        if (forced->forceSideShowState != nullptr) forced->forceSideShowState->ForceSideShowReceiver();
        secPosInt = SeatIndexOf(forced);
        // Two targets are kept for the forced player: the effect strikes the cards held in secPos,
        // while the badge flies to the seat in secForcePos.
        secPos = forced->pElements->cardsGO;
        secForcePos = forced->GetNode().Handle();
        // Screen seat numbers, which PlayForceEffect compares to choose the direction of the spin.
        // Text that does not parse counts as 0.
        secondFSSIndex =
            static_cast<std::int32_t>(RecordMapper::ParseInt64(forced->pElements->localPosition).value_or(0));
    }
    if (forcing != nullptr && forcing->pElements != nullptr) {
        if (forcing->forceSideShowState != nullptr) forcing->forceSideShowState->ForceSideShowSender();
        forcing->pElements->UpdateDetailsUI(message_, 0, true);
        MoveStake(0, *forcing);
        forcing->pElements->AssignTurnAmount(message_, 0, false, false);
        firPosInt = SeatIndexOf(forcing);
        firstPos = forcing->GetNode().Handle();
        firstFSSIndex =
            static_cast<std::int32_t>(RecordMapper::ParseInt64(forcing->pElements->localPosition).value_or(0));
        if (forcing->pElements->isLocalPlayer) localTurn_ = false;
    }
    // Each party is given the other's cards; for everyone else none are assigned.
    if (IsLocal(message_.response[0].playerId) && forced != nullptr && forced->pElements != nullptr) {
        forced->pElements->AssignCards(message_, 1, false, false);
    } else if (IsLocal(message_.response[1].playerId) && forcing != nullptr && forcing->pElements != nullptr) {
        forcing->pElements->AssignCards(message_, 0, false, false);
    }
    PlaySound("force-side-show");
    // Depends on the positions and seat numbers stored above, so it cannot be moved further up.
    PlayForceEffect();
    if (tableElements != nullptr) FlyBadge(tableElements->userForceSideShowGO, firstPos, secForcePos);
}

void NetworkManager::PlayForceEffect() {
    Node* effect = forcesideshowEffect.Get();
    const Node* from = firstPos.Get();
    const Node* to = secPos.Get();
    if (effect == nullptr || from == nullptr || to == nullptr) return;
    // An effect still shrinking from the last force side show would otherwise work against this
    // one.
    KillTweens(*effect);
    effect->SetWorldPosition(from->WorldPosition());
    // The effect is mirrored and spins the other way when the forced seat's number is not higher
    // than the forcing one's: forced 1 and forcing 3 give -2, so -1080 degrees; forced 4 and
    // forcing 2 give 2, so +1080. Either way that is three full turns in 1.5 s.
    if (secondFSSIndex - firstFSSIndex < 1) {
        effect->SetLocalScale({-1, 1, 1});
        fSSRotation = -1080.0f;
    } else {
        effect->SetLocalScale({1, 1, 1});
        fSSRotation = 1080.0f;
    }
    effect->SetActive(true);
    RotateBy(*effect, {0, 0, fSSRotation}, 1.5);
    const NodeHandle effectHandle = effect->Handle();
    // Copied, because a new turn or round may empty the members before the flight ends.
    const NodeHandle cards = secPos;
    const NodeHandle forcedSeat = secForcePos;
    MoveTo(*effect, to->WorldPosition(), 1.5).OnComplete([this, effectHandle, cards, forcedSeat] {
        PlaySound("force-side-show-hit");
        // What follows the hit: the cards open, the effect shrinks and the forced player's mark
        // grows. AutoCardViewInForce goes by firPosInt and secPosInt as they stand at that moment,
        // not by the copied handles.
        auto after = [this, effectHandle, forcedSeat] {
            AutoCardViewInForce();
            if (Node* e = effectHandle.Get()) ScaleTo(*e, 0.0f, 0.5);
            Node* seatNode = forcedSeat.Get();
            // The seat is found again through its node, so one destroyed in the meantime simply
            // gets no mark.
            auto* seat = seatNode != nullptr ? seatNode->GetComponent<PlayerController>() : nullptr;
            PlayerElements* view = seat != nullptr ? seat->pElements : nullptr;
            if (view != nullptr) {
                if (Node* mark = view->forceSSGO.Get()) ScaleTo(*mark, 1.0f, 0.5);
            }
        };
        Node* shaken = cards.Get();
        // With no cards to shake the closing steps run at once; otherwise they would be lost, as
        // they hang on the end of the shake.
        if (shaken == nullptr) return after();
        ShakePosition(*shaken, 1.0, 5.0f, 10, 90.0f, false, true).OnComplete(after);
    });
}

// Opens the opponent's hand on the screens of the two parties only. If the local player is neither
// of them, nothing opens.
void NetworkManager::AutoCardViewInForce() {
    PlayerController* first = firPosInt >= 0 ? SeatAt(static_cast<std::size_t>(firPosInt)) : nullptr;
    PlayerController* second = secPosInt >= 0 ? SeatAt(static_cast<std::size_t>(secPosInt)) : nullptr;
    if (first == nullptr || second == nullptr || first->pElements == nullptr || second->pElements == nullptr) return;
    if (second->pElements->isLocalPlayer) first->pElements->AutoViewCards();
    if (first->pElements->isLocalPlayer) second->pElements->AutoViewCards();
}

// The loading buttons were already released in OnForceSideShow, so only the result is shown here.
void NetworkManager::OnForceSideShowWinner() {
    if (!message_.IsSuccess()) return;
    PlaySound("side-show-winner");
    ForEachEntrySeat([this](std::int32_t, PlayerController& seat) {
        if (seat.forceSideShowState != nullptr) seat.forceSideShowState->ForceSideShowWinner();
        seat.pElements->EnablePlayerGlow();
        PopCards(seat, 0.5);
    });
}

}  // namespace tp
