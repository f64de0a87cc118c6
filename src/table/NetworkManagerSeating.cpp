/*
 * Brings newly connected players onto the table, including a local player who joins while a game
 * is running. It goes over the message's entries three times: first to learn which entry is the
 * local player and where the server seats them, then to give each entry to its screen seat, then
 * to put each seat into the state the game is in. The order matters, because each pass relies on
 * what the one before it stored in the session or the seat views. A seat whose panel is shown
 * counts as already in use. HideOverlay runs even when the message failed.
 */
#include "core/GameManager.h"
#include "core/URL.h"
#include "platform/engine/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/State_My_Turn.h"
#include "table/State_Side_Show.h"
#include "table/State_Wait_For_Game_T0_Start.h"
#include "table/State_Wait_For_My_Turn.h"
#include "table/TableElements.h"

namespace tp {

namespace {

// A shown panel is the sign that a seat is taken. A panel whose node is gone counts as not shown.
bool PanelShown(const Players& seat) {
    const Node* panel = seat.playerPanelObject.Get();
    return panel != nullptr && panel->ActiveSelf();
}

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* n = handle.Get()) n->SetActive(shown);
}

}  // namespace

void NetworkManager::OnNewPlayersConnected() {
    GameManager* session = GameManager::Instance;
    if (message_.IsSuccess() && players != nullptr && session != nullptr) {
        PlaySound("new-player-joined");
        const auto& entries = message_.response;
        activeUsersForMessages = static_cast<std::int32_t>(entries.size());
        auto& seats = players->_players;

        // Who the local player is, and where the server seats them.
        for (std::size_t i = 0; i < entries.size() && i < seats.size(); ++i) {
            // This pass pairs entry i with seat i by index, hence the bound on both lists. A seat
            // already in use keeps its flags, and the stored local position then stays as it is
            // too.
            if (PanelShown(seats[i])) continue;
            const auto& e = entries[i];
            if (IsLocal(e.playerId)) {
                PlayerController* local = LocalSeat();
                if (local != nullptr && local->pElements != nullptr) {
                    local->pElements->isLocalPlayer = true;
                    local->pElements->playerID = e.playerId;
                }
                // A position that does not parse counts as 0. The second value is one higher:
                // position "3" stores 3 and 4.
                session->localPlayerPosition = RecordMapper::ParseInt64(e.position).value_or(0);
                session->tempLocalPlayerPosition = session->localPlayerPosition + 1;
                isNotDelay = false;
            } else if (seats[i].pController != nullptr && seats[i].pController->pElements != nullptr) {
                seats[i].pController->pElements->isLocalPlayer = false;
            }
        }

        // New players into their rotated screen seats.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Server positions and screen seats differ, so the entry is matched by its converted
            // position. Both sides are text, and the comparison is exact.
            const std::string screen = ConvertPlayersPosition(entries[i].position);
            for (auto& seat : seats) {
                // Seats in use are passed over, so players already sitting are not written again
                // when someone else joins.
                if (seat.localPosition != screen || PanelShown(seat) || seat.pController == nullptr ||
                    seat.pController->pElements == nullptr) {
                    continue;
                }
                seat.playerID = entries[i].playerId;
                seat.pController->pElements->localPosition = screen;
                // Must come before the next pass, which finds a seat by the position held in its
                // view.
                seat.pController->pElements->UpdateDetailsUI(message_, static_cast<std::int32_t>(i), true);
            }
        }

        // Each seated player's place in the running game.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const auto entry = static_cast<std::int32_t>(i);
            for (auto& seat : seats) {
                PlayerController* pc = seat.pController;
                // Matched by the server's position this time, so players seated earlier are found
                // as well as the new ones.
                if (pc == nullptr || pc->pElements == nullptr || pc->pElements->position != e.position) continue;
                PlayerElements& view = *pc->pElements;
                // Only a seat whose panel is still down is brought up to date with the running
                // game. One that is already up has followed the game through the earlier messages.
                if (!PanelShown(seat)) {
                    view.ActivePlayers();
                    // A player can sit at the table without being in the current game; cards, turn
                    // and stake are restored only for those who are in it.
                    if (view.sittingTable && view.isActive) {
                        if (e.turn == "1") {
                            // As in OnUserTurn, a turn begins at the base stake.
                            if (tableElements != nullptr) tableElements->amountMultiplier = 1;
                            if (pc->myTurnState != nullptr) pc->myTurnState->StartTimer();
                            if (view.isLocalPlayer) {
                                localTurn_ = true;
                                if (pc->myTurnState != nullptr) pc->myTurnState->MyTurn();
                            }
                            if (e.Has("timer")) {
                                // Written after StartTimer, so the value from the message is the
                                // one that stands and the newcomer sees the turn where it is, not
                                // at its beginning. Text that does not parse gives 0.
                                view.timer = static_cast<float>(RecordMapper::ParseDouble(e.timer).value_or(0.0));
                            }
                        } else {
                            if (pc->waitForMyTurnState != nullptr) {
                                pc->waitForMyTurnState->StopTimer();
                                if (view.isLocalPlayer) pc->waitForMyTurnState->WaitForMyTurnForSS();
                            }
                        }
                        SetShown(view.cardsGO, true);
                        // Another player who has looked at their cards gets the seen mark, while a
                        // local player who has not gets the button to do so.
                        if (!view.isLocalPlayer && !view.isBlind) SetShown(view.seenGO, true);
                        if (view.isLocalPlayer && view.isBlind && view.viewCardButton != nullptr) {
                            view.viewCardButton->GetNode().SetActive(true);
                        }
                        view.AssignCards(message_, entry, true, view.isLocalPlayer);
                        if (e.isBlind == "true") {
                            // A blind player's stake is shown only from a blind value of 2 on:
                            // "1", or text that does not parse, shows none. A player who has seen
                            // their cards always has it shown.
                            if (RecordMapper::ParseInt64(e.blind).value_or(0) >= 2) {
                                view.AssignTurnAmount(message_, entry, true, true);
                            }
                        } else {
                            view.AssignTurnAmount(message_, entry, true, true);
                        }
                    }
                }
                // Outside the panel test, so waiting players who were already seated also get
                // their text renewed when the number of players changes.
                if (view.sittingTable && !view.isActive) {
                    if (pc->waitForGameToStartState != nullptr) pc->waitForGameToStartState->WaitForGameToStart();
                    if (tableElements != nullptr) {
                        if (activeUsersForMessages > 1) {
                            SetLabel(tableElements->messageText, "Agla gem jLdI xuä hoga -",
                                     "Game starting shortly...");
                        } else {
                            SetLabel(tableElements->messageText, "ANy i%la@I ke Aane tk p{it+aa kre'",
                                     "Waiting for other players...");
                        }
                    }
                }
                if (Node* force = view.forceSSGO.Get()) {
                    // The mark is hidden by zero size and not switched off, so PlayForceEffect can
                    // later let it grow to full size in place.
                    const float s = e.force == "1" ? 1.0f : 0.0f;
                    force->SetLocalScale({s, s, s});
                }
                // "2" marks the player who is asked for a side show and "1" the one who asks. The
                // ends are set as in OnSideShow: the asked player's cards and the asker's seat.
                if (e.sideShow == "2") {
                    secPos = view.cardsGO;
                    secPosInt = SeatIndexOf(pc);
                    if (pc->sideShowState != nullptr) pc->sideShowState->SideShowReceiver();
                    if (tableElements != nullptr) {
                        tableElements->isSideShowSliderOn = true;
                        if (view.isLocalPlayer && tableElements->sideShowSlider != nullptr) {
                            if (e.Has("ssmaxTimer")) {
                                // The maximum goes in before the value, so that the value is set
                                // against the range it belongs to.
                                tableElements->sideShowSlider->SetMaxValue(
                                    static_cast<float>(RecordMapper::ParseDouble(e.ssmaxTimer).value_or(0.0)));
                            }
                            if (e.Has("sstimer")) {
                                tableElements->sideShowSlider->SetValue(
                                    static_cast<float>(RecordMapper::ParseDouble(e.sstimer).value_or(0.0)));
                            }
                        }
                    }
                } else if (e.sideShow == "1") {
                    firstPos = pc->GetNode().Handle();
                    firPosInt = SeatIndexOf(pc);
                    if (pc->sideShowState != nullptr) pc->sideShowState->SideShowSender();
                    if (tableElements != nullptr) {
                        TableElements::SetPlayerText(
                            tableElements->acceptSideShowText,
                            ACCEPT_SIDE_SHOW + URL::TrimNameForSideshow(e.name, e.facebook, e.tempname));
                    }
                    // A stream already running is not restarted. If the asked player's entry comes
                    // later in the message, the first token may find secPos empty and not start;
                    // the repeat is still registered, and by its next turn both ends are known.
                    if (!IsSideEffectRunning()) StartSideEffect();
                }
            }
        }
    }
    // Whatever the answer, the lobby's overlay goes.
    HideOverlay();
}

}  // namespace tp
