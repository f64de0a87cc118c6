/*
 * Sends the local player's moves to the server and plays the server's messages about a round out
 * on the seats, from the deal to the winner. A betting, pack or show action switches the loading
 * buttons on and starts waiting only once its event has gone out. A handler drops an unsuccessful
 * message_, then walks its entries with ForEachEntrySeat and gives each view its entry through
 * UpdateDetailsUI before telling the seat's state objects. localTurn_ is opened by OnUserTurn and
 * closed by the bet, pack, show and end-of-round handlers. firstPos and secPos hold the two ends
 * of a show and are emptied when a round or turn begins.
 */
#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/PlayerChaalJSON.h"
#include "core/URL.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/PlayerElements.h"
#include "table/State_Game_Finished.h"
#include "table/State_Game_Starts.h"
#include "table/State_Game_Win.h"
#include "table/State_My_Turn.h"
#include "table/State_Pack.h"
#include "table/State_Pot_Limit_Over.h"
#include "table/State_User_Show.h"
#include "table/State_Wait_For_My_Turn.h"
#include "table/TableElements.h"

namespace tp {

namespace {

constexpr const char* TIMER_TICK = "timer-tick-tok";

// A handle whose node is gone is passed over, so callers need no check of their own.
void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* n = handle.Get()) n->SetActive(shown);
}

// Button and trigger change together, so that neither still reacts while the other is off. Either
// may be null: the increase and decrease buttons are passed without a trigger.
void SetUsable(Button* button, EventTrigger* trigger, bool usable) {
    if (button != nullptr) button->SetInteractable(usable);
    if (trigger != nullptr) trigger->SetEnabled(usable);
}

// Amounts arrive as text. Text that does not parse counts as 0, so the comparisons below have a
// number on both sides: chips "500" against amount "200" becomes 500 >= 200.
std::int64_t Amount(const std::string& text) {
    return RecordMapper::ParseInt64(text).value_or(0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------- actions

void NetworkManager::View_Cards() {
    PlaySound("click");
    URL::DebugPrint("View Card Button Pressed");
    // A failed send leaves the button on screen, so the player can press it again. Unlike the
    // moves below, this one switches no loading buttons and does not call AwaitAnswer.
    if (!EmitAction("view_cards")) return;
    if (PlayerController* local = LocalSeat();
        local != nullptr && local->pElements != nullptr && local->pElements->viewCardButton != nullptr) {
        local->pElements->viewCardButton->GetNode().SetActive(false);
    }
}

void NetworkManager::Play_Chaal() {
    PlaySound("click");
    PlayerChaalJSON chaal;
    // The server takes the base stake or one doubling.
    const std::int64_t multiplier = tableElements != nullptr ? tableElements->amountMultiplier : 1;
    // Whatever the multiplier has grown to, the message carries one of two values: 4 is sent as
    // "2", while 1 or 0 is sent as "1".
    chaal.multiplier = multiplier >= 2 ? "2" : "1";
    // Loading buttons and waiting come after a successful send; otherwise the table would wait for
    // the answer to a message that never left.
    if (!EmitAction("play_chaal", chaal.ToJSON())) return;
    if (tableElements != nullptr) tableElements->EnableLoadingButtons(true, true, false, false, false);
    AwaitAnswer();
}

void NetworkManager::User_Pack() {
    // Also reached without a press, when OnUserTurn finds the pack toggle on.
    if (!EmitAction("pack")) return;
    if (tableElements != nullptr) tableElements->EnableLoadingButtons(true, false, false, true, false);
    AwaitAnswer();
}

void NetworkManager::User_Show() {
    PlaySound("click");
    // Two players still in the game: a show; more: a side show.
    if (!EmitAction(auID.size() > 2 ? "side_show" : "user_show")) return;
    // auID is filled by CheckSideButtons, which also labels the button, so event and label follow
    // the same list: three ids send side_show, two send user_show.
    if (tableElements != nullptr) tableElements->EnableLoadingButtons(true, false, true, false, false);
    AwaitAnswer();
}

// ---------------------------------------------------------------------------------------------- messages

void NetworkManager::OnStartGame() {
    if (!message_.IsSuccess()) return;
    // Positions left from the last round must not steer a new effect. Emptying firstPos and secPos
    // also ends tokens still in flight, because SideShowMove checks both on each frame.
    firstPos = {};
    secPos = {};
    secForcePos = {};
    if (tableElements != nullptr) {
        tableElements->isGamePlaying = true;
        Node* pot = tableElements->totalAmountOnTableGO.Get();
        // The amount text is blanked only when the pot was hidden; a pot already on screen keeps
        // its text.
        if (pot != nullptr && !pot->ActiveSelf()) {
            if (tableElements->totalAmountOnTableText != nullptr) tableElements->totalAmountOnTableText->SetText("");
            pot->SetActive(true);
        }
    }
    // The callbacks here and below dereference pElements without a check, so they rely on
    // ForEachEntrySeat handing over only seats that have one.
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        DealCards(seat, entry);
        view.UpdateDetailsUI(message_, entry, true);
        if (seat.gameStartsState != nullptr) seat.gameStartsState->GameStarts();
        MoveStake(entry, seat);
        // Read after UpdateDetailsUI, so the test sees the view as it stands once it has been
        // given the new entry.
        if (view.isActive && seat.waitForMyTurnState != nullptr) seat.waitForMyTurnState->WaitForMyTurn();
        if (view.isLocalPlayer) {
            if (view.viewCardButton != nullptr) {
                Node& button = view.viewCardButton->GetNode();
                button.SetActive(true);
                // The button starts at zero size and grows after two seconds, when the deal is
                // over: for entry 4 the last card starts at 0.4 + 0.6 = 1.0 s and lands at 1.5 s.
                button.SetLocalScale({0, 0, 0});
                ScaleTo(button, 1.0f, 0.5).SetDelay(2.0);
            }
            isNotDelay = false;
        }
    });
}

// Each card is put at the dealing spot at zero size and half a turn round, then moves, grows and
// straightens in one half-second step. The three tweens share one delay, so they stay in time with
// each other.
void NetworkManager::DealCards(PlayerController& seat, std::int32_t entry) {
    PlayerElements& view = *seat.pElements;
    const Node* from = tableElements != nullptr ? tableElements->cardDistributePos.Get() : nullptr;
    const std::array<const NodeHandle*, 3> places{&view.cardMainPanel_1_FirstPos, &view.cardMainPanel_2_FirstPos,
                                                  &view.cardMainPanel_3_FirstPos};
    const std::array<double, 3> starts{0.1, 0.3, 0.6};
    // Bounded by both lists, so a card panel beyond the third has no place to go to and is left
    // alone.
    for (std::size_t k = 0; k < view.cardMainPanel.size() && k < places.size(); ++k) {
        PlaySound("card-distribution");
        Node* card = view.cardMainPanel[k].Get();
        const Node* place = places[k]->Get();
        if (card == nullptr) continue;
        // Tweens from the last round, such as the swelling started by PopCards, would otherwise go
        // on changing the card while it is being dealt.
        KillTweens(*card);
        card->SetLocalScale({0, 0, 0});
        card->SetLocalRotation({0, 0, 180});
        // Without a dealing spot the card starts from where it stands, and without a place it does
        // not move, but it still grows and straightens.
        if (from != nullptr) card->SetWorldPosition(from->WorldPosition());
        // Seats follow each other by 0.1 s and the cards of one seat by fixed starts: entry 2 gets
        // its second card at 0.2 + 0.3 = 0.5 s.
        const double delay = 0.1 * entry + starts[k];
        if (place != nullptr) MoveTo(*card, place->WorldPosition(), 0.5).SetDelay(delay);
        ScaleTo(*card, 1.0f, 0.5).SetDelay(delay);
        RotateTo(*card, {0, 0, 0}, 0.5).SetDelay(delay);
    }
}

void NetworkManager::OnUserTurn() {
    if (!message_.IsSuccess()) return;
    // A new turn ends a side show still on display: no new tokens start, and emptying the two
    // positions makes those under way remove themselves.
    StopSideEffect();
    firstPos = {};
    secPos = {};
    if (tableElements != nullptr) SetShown(tableElements->sideShowPanelGO, false);
    StopSound(TIMER_TICK);
    // Cleared before the seats are walked, so it ends up true only if the local player's own entry
    // reaches the line that sets it.
    localTurn_ = false;
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        const auto& e = message_.response[static_cast<std::size_t>(entry)];
        if (view.timerColorSliderImage != nullptr) view.timerColorSliderImage->color = view.normalColor;
        if (tableElements != nullptr) {
            // Reset before the pre-chosen moves are looked at, so a chaal played by its toggle
            // goes out at the base stake and not at a doubling left from an earlier turn.
            tableElements->amountMultiplier = 1;
            tableElements->DisableLoadingButtons();
        }
        view.UpdateDetailsUI(message_, entry, true);
        if (view.isLocalPlayer) {
            PlaySound("local-player-turn");
            Vibrate();
            if (view.isActive && tableElements != nullptr) tableElements->CloseSideShowPanel();
            // Moves chosen in advance are tried in the order pack, show, chaal, and the first one
            // found ends this callback. It then leaves localTurn_ false and starts neither MyTurn
            // nor the timer, since the move is already on its way.
            if (e.Has("amount") && e.Has("chips") && tableElements != nullptr) {
                Toggle* pack = tableElements->packButtonToggle;
                if (pack != nullptr && pack->IsOn()) {
                    // Switched off before the move is made, so that a choice counts for one turn
                    // and does not repeat on the next.
                    pack->SetIsOn(false);
                    User_Pack();
                    return;
                }
                // Packing costs nothing and is honoured before this test; show and chaal need the
                // stake. With chips 300 and amount 400 a chosen pack is played, but a chosen show
                // or chaal is not and its toggle stays on.
                if (Amount(e.chips) >= Amount(e.amount)) {
                    Toggle* show = tableElements->showButtonToggle;
                    Toggle* chaal = tableElements->chaalButtonToggle;
                    if (show != nullptr && show->IsOn()) {
                        show->SetIsOn(false);
                        User_Show();
                        return;
                    }
                    if (chaal != nullptr && chaal->IsOn()) {
                        chaal->SetIsOn(false);
                        Play_Chaal();
                        return;
                    }
                    // Reached only when the chips cover the stake and no pre-chosen move was
                    // played; otherwise this handler leaves the button's state as it was.
                    SetUsable(tableElements->forcesideshowButton, tableElements->forcesideshowButtonEvent,
                              Amount(view.forceSideShow) >= tableElements->forceDeduct);
                }
            }
            localTurn_ = true;
            if (seat.myTurnState != nullptr) seat.myTurnState->MyTurn();
        } else {
            PlaySound("other-player-turn");
        }
        // Runs for the local and the other seats alike, so whoever is on turn shows a running
        // timer.
        if (seat.myTurnState != nullptr) seat.myTurnState->StartTimer();
    });
}

void NetworkManager::OnViewCards() {
    if (!message_.IsSuccess()) return;
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        const auto& e = message_.response[static_cast<std::size_t>(entry)];
        view.UpdateDetailsUI(message_, entry, true);
        view.AssignCards(message_, entry, true, true);
        if (view.viewCardButton != nullptr) view.viewCardButton->GetNode().SetActive(false);
        // For another player it is enough to spin in the mark that the cards were seen. What
        // follows concerns the local player's own betting buttons.
        if (!view.isLocalPlayer) {
            if (Node* seen = view.seenGO.Get()) {
                seen->SetActive(true);
                seen->SetLocalScale({0, 0, 0});
                seen->SetLocalRotation({0, 0, 180});
                ScaleTo(*seen, 1.0f, 0.5).SetEase(Ease::OutBack);
                RotateTo(*seen, {0, 0, 0}, 0.5).SetEase(Ease::OutBack);
            }
            return;
        }
        if (tableElements == nullptr) return;
        SetLabel(tableElements->chaalButtonText, "cal", "Chaal");
        SetLabel(tableElements->chaalToggleText, "cal", "Chaal");
        if (e.Has("amount") && e.Has("chips") && e.Has("forcesideshow")) {
            const std::int64_t amount = Amount(e.amount);
            // Chips that do not cover the stake rule out every bet: with chips 300 and amount 400
            // the chaal, show and force buttons and both stake arrows go dead. The pack button is
            // not touched.
            if (Amount(e.chips) < amount) {
                SetUsable(tableElements->increaseButton, nullptr, false);
                SetUsable(tableElements->decreaseButton, nullptr, false);
                SetUsable(tableElements->chaalButton, tableElements->chaalButtonEvent, false);
                SetUsable(tableElements->showButton, tableElements->showButtonEvent, false);
                SetUsable(tableElements->forcesideshowButton, tableElements->forcesideshowButtonEvent, false);
            } else {
                // The multiplier goes back to 1 below, so there is nothing to decrease, and
                // increasing is offered only while the stake is under the limit.
                SetUsable(tableElements->increaseButton, nullptr, amount < tableElements->maxChaalLimit);
                SetUsable(tableElements->decreaseButton, nullptr, false);
                // The threshold comes from the message entry here, whereas OnUserTurn takes it
                // from tableElements.
                SetUsable(tableElements->forcesideshowButton, tableElements->forcesideshowButtonEvent,
                          Amount(e.forcesideshow) >= Amount(e.forceDeduct));
            }
        }
        tableElements->amountMultiplier = 1;
    });
}

void NetworkManager::OnPlayChaal() {
    if (!message_.IsSuccess()) return;
    // Takes back the loading buttons that Play_Chaal switched on. This runs for any player's bet,
    // which is why the local seat is singled out further down.
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    StopSound(TIMER_TICK);
    LogEvent(googleAnalyticsString);
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        view.UpdateDetailsUI(message_, entry, true);
        MoveStake(entry, seat);
        view.AssignTurnAmount(message_, entry, false, false);
        // The seat that has just bet stops its timer. Only the local player is also moved to the
        // waiting state, as the betting controls are theirs.
        if (seat.waitForMyTurnState != nullptr) {
            seat.waitForMyTurnState->StopTimer();
            if (view.isLocalPlayer) seat.waitForMyTurnState->WaitForMyTurn();
        }
        // Closes the turn opened by OnUserTurn.
        if (view.isLocalPlayer) localTurn_ = false;
    });
}

void NetworkManager::OnPack() {
    if (!message_.IsSuccess()) return;
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    StopSound(TIMER_TICK);
    PlaySound("pack");
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        view.UpdateDetailsUI(message_, entry, true);
        if (seat.packState != nullptr) seat.packState->UserPack();
        if (view.isLocalPlayer) {
            // Outlasts this handler: the flag stays set until OnGameFinished reads and clears it.
            isPack = true;
            localTurn_ = false;
            if (tableElements != nullptr && tableElements->messageText != nullptr)
                tableElements->messageText->SetText("");
        }
    });
}

void NetworkManager::OnPotLimitOver() {
    if (!message_.IsSuccess()) return;
    localTurn_ = false;
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        view.UpdateDetailsUI(message_, entry, true);
        view.AssignCards(message_, entry, true, false);
        // Written once for each seated entry with the same text, so repeats do no harm, and a
        // message without entries leaves the table text as it was.
        if (tableElements != nullptr)
            TableElements::SetPlayerText(tableElements->tableMessageText, message_.popupMessageBody);
        if (seat.potLimitOverState != nullptr) seat.potLimitOverState->PotLimitOver();
    });
}

// Entry 0 pays for the show and is where the badge starts; entry 1 is where it lands. The cards of
// both open when the badge arrives, so the flight is part of the sequence and not mere decoration.
void NetworkManager::OnUserShow() {
    if (!message_.IsSuccess()) return;
    if (tableElements != nullptr) tableElements->DisableLoadingButtons();
    StopSideEffect();
    StopSound(TIMER_TICK);
    localTurn_ = false;
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        view.UpdateDetailsUI(message_, entry, true);
        view.AssignCards(message_, entry, false, false);
        if (seat.userShowState != nullptr) seat.userShowState->UserShow();
        if (entry == 1) {
            secPos = view.cardsGO;
            // The seat number is kept beside the node handle: the handle gives the flight its end
            // point, the number finds the seat again when the badge arrives.
            secPosInt = SeatIndexOf(&seat);
        } else if (entry == 0) {
            MoveStake(entry, seat);
            view.AssignTurnAmount(message_, entry, false, false);
            firstPos = view.bootAmountTransform;
            firPosInt = SeatIndexOf(&seat);
        }
    });
    if (tableElements == nullptr) return;
    Node* badge = tableElements->userShowGO.Get();
    Node* from = firstPos.Get();
    Node* to = secPos.Get();
    // With either end missing no badge flies, and the AutoViewCards calls that hang on its arrival
    // do not run either.
    if (badge == nullptr || from == nullptr || to == nullptr) return;
    badge->SetWorldPosition(from->WorldPosition());
    badge->SetLocalScale({1, 1, 1});
    badge->SetActive(true);
    // The callbacks run one and two seconds later, when the node may be gone, so they carry a
    // handle and resolve it again instead of keeping the pointer.
    const NodeHandle badgeHandle = badge->Handle();
    MoveTo(*badge, to->WorldPosition(), 1.0).SetEase(Ease::InOutQuad).OnComplete([this, badgeHandle] {
        Node* b = badgeHandle.Get();
        if (b == nullptr) return;
        for (int index : {firPosInt, secPosInt}) {
            // A negative number means no seat. It has to be caught before the cast, which would
            // turn -1 into a huge index.
            PlayerController* seat = index >= 0 ? SeatAt(static_cast<std::size_t>(index)) : nullptr;
            if (seat != nullptr && seat->pElements != nullptr) seat->pElements->AutoViewCards();
        }
        // One second of flight, one of shaking and half a second of shrinking: the badge is gone
        // 2.5 s after it set out.
        ShakeScale(*b, 1.0, 1.0f, 10, 90.0f).OnComplete([badgeHandle] {
            if (Node* n = badgeHandle.Get()) ScaleTo(*n, 0.0f, 0.5);
        });
    });
}

// Each card swells to one and a half times its size and then returns to normal, 0.1 s after the
// card before it. With firstDelay 0.5 the third card starts at 0.7 s, peaks at 1.2 s and is back
// at 1.7 s. The seat must have its pElements.
void NetworkManager::PopCards(PlayerController& seat, double firstDelay) {
    for (std::size_t k = 0; k < seat.pElements->cardMainPanel.size(); ++k) {
        Node* card = seat.pElements->cardMainPanel[k].Get();
        if (card == nullptr) continue;
        const NodeHandle handle = card->Handle();
        ScaleTo(*card, 1.5f, 0.5).SetDelay(firstDelay + 0.1 * static_cast<double>(k)).OnComplete([handle] {
            if (Node* n = handle.Get()) ScaleTo(*n, 1.0f, 0.5);
        });
    }
}

// Only the cards are dealt with here, and they pop at once; the pot is shared out in OnUserWinner.
void NetworkManager::OnUserWinnerCard() {
    if (!message_.IsSuccess()) return;
    StopSideEffect();
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        seat.pElements->UpdateDetailsUI(message_, entry, false);
        seat.pElements->Winner_Card(message_, entry);
        PopCards(seat, 0.0);
    });
}

// Each winner gets a copy of the pot that flies to their seat, after which their chips text
// changes. The work after the flight sits in one lambda, because it must also happen when nothing
// can fly.
void NetworkManager::OnUserWinner() {
    if (!message_.IsSuccess()) return;
    StopSideEffect();
    localTurn_ = false;
    const auto n = static_cast<std::int64_t>(message_.response.size());
    ForEachEntrySeat([this, n](std::int32_t entry, PlayerController& seat) {
        PlayerElements& view = *seat.pElements;
        const auto& e = message_.response[static_cast<std::size_t>(entry)];
        view.UpdateDetailsUI(message_, entry, false);
        if (seat.gameWinState != nullptr) seat.gameWinState->Winner();
        if (tableElements == nullptr) return;
        // Has to come before the share is worked out, as that reads totalAmountOnTable.
        if (e.Has("totalAmount")) tableElements->GetTotalAmountOnTable(Amount(e.totalAmount));
        Node* pot = tableElements->totalAmountOnTableGO.Get();
        const Node* source = tableElements->tableTotalAmountGO.Get();
        // The pot is split evenly among the entries in whole chips: 1000 among 3 shows 333 each,
        // and the remainder is not shown. The test for n keeps the division from meeting zero.
        const std::int64_t share = n > 0 ? tableElements->totalAmountOnTable / n : 0;
        Node* copy = nullptr;
        if (source != nullptr && pot != nullptr) {
            // With several winners the pot itself is already hidden from the second one on. Its
            // parent and position can still be read, so each copy starts from the same spot.
            copy = GetEngine().Instantiate(*source, pot->Parent(), pot->WorldPosition());
            copy->SetActive(true);
            if (Text* label = copy->GetComponentInChildren<Text>(true)) {
                // Without a number format the share is shown as plain digits.
                label->SetText(GameManager::Instance != nullptr && GameManager::Instance->format != nullptr
                                   ? GameManager::Instance->format->FormatNumber(share)
                                   : std::to_string(share));
            }
        }
        if (pot != nullptr) pot->SetActive(false);
        // Both balances are taken now and copied into the lambda, because another message may
        // change the view during the two seconds before the chips arrive.
        const std::int64_t before = e.Has("chips") ? Amount(view.previousChips) : 0;
        const std::int64_t after = e.Has("chips") ? Amount(view.chips) : 0;
        const Node* target = view.bootAmountTransform.Get();
        // Lets the lambda notice that the seat's view has been destroyed in the meantime.
        const ComponentHandle<PlayerElements> seatView(&view);
        auto arrive = [before, after, seatView](NodeHandle copyHandle) {
            PlayerElements* v = seatView.Get();
            if (v != nullptr && v->chipsText != nullptr && GameManager::Instance != nullptr) {
                if (before != 0 && after != 0) {
                    GameManager::Instance->CountChipsSinglePlayer(before, after, v->chipsText);
                } else if (GameManager::Instance->format != nullptr) {
                    // No count-up from or to nothing: the new balance is written at once.
                    v->chipsText->SetText(GameManager::Instance->format->FormatNumber(after));
                }
            }
            if (Node* c = copyHandle.Get()) {
                ScaleTo(*c, 0.0f, 0.5);
                // The copy is destroyed two seconds after arriving, well past the half second it
                // needs to shrink away.
                MakeSequence(*c).AppendInterval(2.0).AppendCallback([copyHandle] {
                    if (Node* gone = copyHandle.Get()) gone->GetEngine().Destroy(gone);
                });
            }
        };
        if (copy != nullptr && target != nullptr) {
            const NodeHandle copyHandle = copy->Handle();
            // One second of delay and one of flight add up to the two seconds that the timer in
            // the other branch waits, so the chips change at the same moment either way.
            MoveTo(*copy, target->WorldPosition(), 1.0)
                .SetDelay(1.0)
                .SetEase(Ease::InOutQuad)
                .OnComplete([arrive, copyHandle] { arrive(copyHandle); });
        } else {
            // The entry number gives each winner a timer name of their own. The empty handle makes
            // arrive update the chips and pass over the copy.
            Invoke("WinnerChips" + std::to_string(entry), 2.0, [arrive] { arrive({}); });
        }
        PlaySound(view.isLocalPlayer ? "player-winner" : "player-winner-other");
    });
}

void NetworkManager::OnGameFinished() {
    if (!message_.IsSuccess()) return;
    StopSideEffect();
    localTurn_ = false;
    // Counts the entries of this message, not the seats found for them; the choice of text below
    // depends on it, so two entries announce the next game and one asks to wait for players.
    activeUsersForMessages = static_cast<std::int32_t>(message_.response.size());
    ForEachEntrySeat([this](std::int32_t entry, PlayerController& seat) {
        seat.pElements->UpdateDetailsUI(message_, entry, true);
        if (seat.gameFinishedState != nullptr) seat.gameFinishedState->GameFinished();
        if (tableElements == nullptr) return;
        if (activeUsersForMessages > 1) {
            SetLabel(tableElements->messageText, "Agla gem jLdI xuä hoga -", "Next Game Starts Shortly...");
        } else {
            SetLabel(tableElements->messageText, "ANy i%la@I ke Aane tk p{it+aa kre'", "Waiting for other players...");
        }
        if (isPack) {
            isPack = false;
            SetLabel(tableElements->messageText, "Agla gem xuä haene tk pit=a kre -",
                     "Wait until the next game starts...");
        }
    });
}

}  // namespace tp
