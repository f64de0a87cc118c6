/*
 * Runs the table in an endless loop: open betting, take the stakes, ask the server, then play its
 * deal or return the stakes. RoundsCO and SendRound meet through answered_, answer_ and failure_:
 * the reply fills them and the loop waits on the flag. The session holds the real balance, while
 * the cell may show less during a round. Start needs the view, its player cell and the options to
 * be set beforehand; without them no round begins.
 */
#include "andarbahar/AndarBaharManager.h"

#include "andarbahar/ABOptions.h"
#include "andarbahar/ABPlayUI.h"
#include "andarbahar/ABPlayerCell.h"
#include "andarbahar/ABText.h"
#include "core/CommanUtility.h"
#include "core/GameManager.h"
#include "core/RequestEnvelope.h"
#include "core/URL.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/Text.h"

namespace tp {

namespace {

constexpr const char* OH_SNAP = "Oh Snap! Something went wrong :(";
// Equals the view's two-second win flight, so the balance changes as the token arrives; change
// both together.
constexpr double WIN_LANDING = 2.0;
constexpr float LOSS_FLIGHT = 1.0f;

std::string Amount(std::int64_t amount) {
    return CommanUtility::FormatNumber(static_cast<double>(amount));
}

}  // namespace

std::int64_t AndarBaharManager::Balance() const {
    const GameManager* session = GameManager::Instance;
    return session != nullptr ? session->localPlayerChips : 0;
}

void AndarBaharManager::Start() {
    LobbyKit::Loading(false);
    if (view == nullptr || options == nullptr || view->_localPlayer == nullptr) {
        URL::LogError("andarBahar: the scene lacks its view");
        return;
    }
    const GameManager* session = GameManager::Instance;
    nlohmann::json player = nlohmann::json::object();
    if (session != nullptr) {
        player["_id"] = session->localPlayerID;
        player["name"] = session->localPlayerName;
    }
    player["chips"] = std::to_string(Balance());
    view->InitPlayer(nlohmann::json::array({player}));
    // Fills the amounts from the list before the first round reads them. The callback is attached
    // afterwards, so this call draws no stakes on the table.
    options->UpdateOptions();
    options->onSelectionChanged = [this] {
        // Once betting closes, the totals belong to the round in play and must not follow the
        // selectors.
        if (phase_ == Phase::Betting) ShowStakes();
    };
    StartCoroutine(RoundsCO());
}

// Idle and Waiting have no status text, so the round code writes them straight to phase_.
void AndarBaharManager::SetPhase(Phase phase) {
    phase_ = phase;
    if (!statusLine) return;
    if (phase == Phase::Betting) statusLine("andarBahar", "betting");
    if (phase == Phase::Dealing) statusLine("andarBahar", "deal");
    if (phase == Phase::Result) statusLine("andarBahar", "result");
}

void AndarBaharManager::ShowStakes() {
    view->updateTableAmount({{"andarAmount", std::to_string(options->AndarAmount())},
                             {"baharAmount", std::to_string(options->BaharAmount())}});
}

// Writes the session, the record and the label together, so they agree again after the cell has
// shown the balance less the stakes.
void AndarBaharManager::SetBalance(std::int64_t chips) {
    if (GameManager* session = GameManager::Instance) session->localPlayerChips = chips;
    view->_localPlayer->_player.userchips = chips;
    view->_localPlayer->ShowPlayerChip();
}

Routine AndarBaharManager::RoundsCO() {
    ABPlayerCell* cell = view->_localPlayer;
    // The creation message shows a moment before the first round.
    co_await WaitForSeconds(1.0);
    while (true) {
        ++begun_;
        SetPhase(Phase::Betting);
        // The reset stops the turn timer, which locks the selectors, so it has to come before they
        // are opened.
        view->clearBetAndReset();
        view->SetUserOptions(true);
        ShowStakes();
        cell->isTurn = true;
        cell->startTimer(BET_SECONDS);
        view->RoundTimer(BET_SECONDS);
        // The countdown, not the turn ring, decides when betting closes.
        co_await WaitWhile([this] { return view->IsRoundTimerRunning(); });
        cell->isTurn = false;
        cell->stopTimer();
        view->SetUserOptions(false);

        // Read only after the selectors are locked, so the amounts collected on the table are the
        // ones sent to the server.
        const std::int64_t andar = options->AndarAmount(), bahar = options->BaharAmount();
        if (andar <= 0 && bahar <= 0) {
            phase_ = Phase::Idle;
            view->GameLbl(ABText::Get("ab_no_stake", "Place a stake on Andar or Bahar"), true,
                          static_cast<float>(MESSAGE_SECONDS));
            co_await WaitForSeconds(MESSAGE_SECONDS);
            continue;
        }
        // The stakes leave the player for their sides while the server decides.
        phase_ = Phase::Waiting;
        stakes_ = andar + bahar;
        // Display only: with a balance of 1000 and stakes of 10 and 20 the cell shows 970, while
        // the session keeps 1000 until the server answers.
        cell->_player.userchips = Balance() - stakes_;
        cell->ShowPlayerChip();
        if (andar > 0) view->CollectChip(andar, static_cast<float>(STAKE_FLIGHT), ABPlayUI::ANDAR, false);
        if (bahar > 0) view->CollectChip(bahar, static_cast<float>(STAKE_FLIGHT), ABPlayUI::BAHAR, false);
        LobbyKit::Play("click");
        SendRound(andar, bahar);
        co_await WaitUntil([this] { return answered_; });

        // The request failed, so there is no new balance to pass on and the session's current one
        // is shown again.
        if (!answer_) {
            GiveStakesBack(std::nullopt, failure_);
        } else if (!answer_->IsSuccess()) {
            GiveStakesBack(answer_->chips,
                           answer_->popupMessageBody.empty() ? std::string(OH_SNAP) : answer_->popupMessageBody);
        } else if (!answer_->IsPlayable()) {
            URL::LogError("andarBaharRound: the answer's deal cannot be shown");
            LobbyKit::Toast(OH_SNAP, true);
            GiveStakesBack(answer_->chips, OH_SNAP);
        } else {
            co_await PlayAnswerCO(*answer_, andar, bahar);
            // Counts only rounds played to the end; returned stakes count in failed_, and a round
            // without a stake shows up in begun_ alone.
            ++rounds_;
            if (statusLine)
                statusLine("andarBahar", "round " + std::to_string(rounds_) + " chips " + std::to_string(Balance()));
            co_await WaitForSeconds(RESULT_SECONDS);
            continue;
        }
        co_await WaitForSeconds(MESSAGE_SECONDS);
    }
}

void AndarBaharManager::SendRound(std::int64_t andar, std::int64_t bahar) {
    // Cleared before the request, or the wait in RoundsCO could end on the previous round's
    // answer.
    answered_ = false;
    answer_.reset();
    failure_.clear();
    GameManager* session = GameManager::Instance;
    if (session == nullptr) {
        failure_ = OH_SNAP;
        // No request is made here, so the flag is raised at once; otherwise RoundsCO would wait
        // forever.
        answered_ = true;
        return;
    }
    // The reply can come after the player has left the table; the handle then yields null where a
    // raw this would dangle.
    ComponentHandle<AndarBaharManager> self(this);
    // Fetched now, because the callback may run when there is no component left to ask for the
    // engine.
    Engine* engine = &GetEngine();
    session->Api().Call<AndarBaharAnswer>(
        URL::ANDAR_BAHAR,
        RequestEnvelope::Payload(
            {{"playerId", session->localPlayerID}, {"andar", std::to_string(andar)}, {"bahar", std::to_string(bahar)}}),
        [self, engine](const AndarBaharAnswer& answer) {
            // The balance is the server's whether or not the player is still at the table.
            if (answer.chips && GameManager::Instance != nullptr)
                GameManager::Instance->localPlayerChips = *answer.chips;
            if (AndarBaharManager* me = self.Get()) {
                me->answer_ = answer;
                me->answered_ = true;
            } else if (Node* label = engine->Find("ProfileChipsText")) {
                // With the table gone, the new balance goes to the label of that name, if the
                // current scene has one.
                if (auto* text = label->GetComponent<Text>(); text != nullptr && GameManager::Instance != nullptr)
                    text->SetText(LobbyKit::FormatNumberOnTable(GameManager::Instance->localPlayerChips));
            }
        },
        [self](const std::string& error) {
            URL::LogError("andarBaharRound: " + error);
            LobbyKit::Toast(OH_SNAP, true);
            if (AndarBaharManager* me = self.Get()) {
                me->failure_ = OH_SNAP;
                me->answered_ = true;
            }
        });
}

// Reads the amounts from the selectors again, so it relies on them staying locked since the stakes
// were sent. Without chips from the server, the session's balance returns to the label.
void AndarBaharManager::GiveStakesBack(const std::optional<std::int64_t>& chips, const std::string& why) {
    phase_ = Phase::Idle;
    ++failed_;
    const std::int64_t andar = options->AndarAmount(), bahar = options->BaharAmount();
    if (andar > 0) view->WonChip(andar, ABPlayUI::ANDAR);
    if (bahar > 0) view->WonChip(bahar, ABPlayUI::BAHAR);
    view->updateTableAmount(nlohmann::json::object());
    SetBalance(chips.value_or(Balance()));
    view->GameLbl(why, true, static_cast<float>(MESSAGE_SECONDS));
}

// Call only with an answer that passed IsPlayable: that makes the winner 0 or 1 and chips present,
// and both 1 - winner and *answer.chips depend on it.
Routine AndarBaharManager::PlayAnswerCO(AndarBaharAnswer answer, std::int64_t andar, std::int64_t bahar) {
    SetPhase(Phase::Dealing);
    view->GameLbl("", false, 0);
    LobbyKit::Play("card-distribution");
    // Each card as a list of one: the view deals a list's last card.
    nlohmann::json one = nlohmann::json::array();
    one.push_back(answer.joker);
    co_await view->DealCard(one, JOKER_SECONDS, 0);
    for (const nlohmann::json& card : answer.cards) {
        const int side = AndarBaharAnswer::SideOf(CommanUtility::checkSTRINGParseAndGetValue(card, "side", ""));
        one[0] = card;
        // Sides 0 and 1 become places 1 and 2, after the joker's 0. The await ends at take-off, so
        // CARD_SECONDS sets the gap between take-offs, not landings.
        co_await view->DealCard(one, CARD_SECONDS, side + 1);
        LobbyKit::Play("card-distribution");
    }
    // The last card has only just taken off; the pause gives it time to land before the result
    // shows.
    co_await WaitForSecondsRealtime(CARD_SECONDS + 0.2);

    SetPhase(Phase::Result);
    const int winner = AndarBaharAnswer::SideOf(answer.winner);
    // With 10 on Andar, 20 on Bahar and Andar winning, winner is 0, loser is 1 and lost is 20,
    // which flies to the dealer.
    const int loser = 1 - winner;
    const std::int64_t lost = loser == ABPlayUI::ANDAR ? andar : bahar;
    view->indicateWinCard(winner);
    if (lost > 0) view->CollectChip(lost, LOSS_FLIGHT, loser, true);
    const std::string side = winner == ABPlayUI::ANDAR ? ABText::Get("ab_andar_wins", "Andar wins!")
                                                       : ABText::Get("ab_bahar_wins", "Bahar wins!");
    // The amount alone picks the branch: a winAmount of 0 gets the losing sound and text whichever
    // side won.
    if (answer.winAmount > 0) {
        view->WonChip(answer.winAmount, winner);
        view->_localPlayer->EnableWinnerGlow();
        LobbyKit::Play("player-winner");
        // The message lasts through the landing wait below and the RESULT_SECONDS that RoundsCO
        // waits afterwards.
        view->GameLbl(side + " " + ABText::Get("ab_you_won", "You won ") + Amount(answer.winAmount), true,
                      static_cast<float>(RESULT_SECONDS + WIN_LANDING));
    } else {
        LobbyKit::Play("slot-loose");
        view->GameLbl(side + " " + ABText::Get("ab_better_luck", "Better luck next time!"), true,
                      static_cast<float>(RESULT_SECONDS + WIN_LANDING));
    }
    co_await WaitForSeconds(WIN_LANDING);
    SetBalance(*answer.chips);
}

void AndarBaharManager::OpenMainMenu() {
    LobbyKit::Play("click");
    LobbyKit::Loading(true);
    LobbyKit::Stop("timer-tick-tok");
    // Ends the round loop so no new round starts while the scene changes; a request already sent
    // still finishes through its callback.
    StopAllCoroutines();
    GetSceneManager().LoadScene(std::string(URL::MAIN_MENU_SCENE));
}

}  // namespace tp
