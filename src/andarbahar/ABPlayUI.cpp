/*
 * Draws what a round's driver tells it: the countdown and messages, cards flying from the deck,
 * chip tokens flying between the player, the bet areas and the dealer, and the totals and glows.
 * It decides no result. Bet type 0 or 1 indexes the totals and glows alike, while deal places also
 * count the joker. Cards and glows stay until clearBetAndReset, so that call belongs before each
 * new deal.
 */
#include "andarbahar/ABPlayUI.h"

#include "andarbahar/ABCardCell.h"
#include "andarbahar/ABOptions.h"
#include "andarbahar/ABPlayerCell.h"
#include "andarbahar/ABText.h"
#include "andarbahar/collectChip.h"
#include "core/CommanUtility.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RoutineWait.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "table/Cards.h"

#include <algorithm>

namespace tp {

namespace {

// ABCardCell scales over half the flight, so a card reaches full size after 0.25 s and lands after
// 0.5 s.
constexpr double CARD_FLIGHT = 0.5;
constexpr double WIN_FLIGHT = 2.0;
constexpr Vec3 PUNCH{1.5f, 1.5f, 1.5f};
constexpr double PUNCH_SECONDS = 0.5;

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* node = handle.Get()) node->SetActive(shown);
}

std::int64_t AmountOf(const nlohmann::json& data, std::string_view key) {
    return LobbyKit::ToInt64(CommanUtility::checkSTRINGParseAndGetValue(data, key, "0"));
}

}  // namespace

void ABPlayUI::Awake() {
    Inst = this;
    GetNode().SetLocalScale({1, 1, 1});
    // The reset touches the selectors and the cell, which are awake by the first frame.
    Invoke("CreationReset", 0.0, [this] {
        clearBetAndReset();
        GameLbl(ABText::Get("ab_waiting", "Waiting for next round.."), true, 0);
    });
}

void ABPlayUI::OnDestroy() {
    if (Inst == this) Inst = nullptr;
}

void ABPlayUI::InitPlayer(const nlohmann::json& _data) {
    if (_localPlayer == nullptr || !_data.is_array() || _data.empty()) return;
    _localPlayer->Init(_data[0]);
}

// Restarting drops the old countdown first, so two never write the label at once.
void ABPlayUI::RoundTimer(std::int32_t time) {
    StopCoroutine(roundTimer_);
    roundTimer_ = StartCoroutine(RoundTimerCO(time));
}

bool ABPlayUI::IsRoundTimerRunning() const {
    return IsCoroutineRunning(roundTimer_);
}

// Each number stays up for one real second: a time of 3 shows 3, 2, 1 and ends after about three
// seconds. A time of 0 or less skips the loop, so the back button reopens and the message hides at
// once.
Routine ABPlayUI::RoundTimerCO(std::int32_t time) {
    if (abBackBtn != nullptr) abBackBtn->SetInteractable(false);
    const std::string starting = ABText::Get("ab_game_starting", "Game starting in ");
    for (std::int32_t i = time; i >= 1; --i) {
        GameLbl(starting + std::to_string(i), true, 0);
        co_await WaitForSecondsRealtime(1.0);
    }
    if (abBackBtn != nullptr) abBackBtn->SetInteractable(true);
    GameLbl("", false, 0);
}

void ABPlayUI::GameLbl(const std::string& str, bool isActive, float autoHideTime) {
    // Without this, the pending hide of an earlier message would close the new one. An
    // autoHideTime of 0 leaves the message up until the next call.
    CancelInvoke("hideLbl");
    if (waitingLbl != nullptr) {
        ABText::Show(waitingLbl, str);
        if (Node* box = waitingLbl->GetNode().Parent()) box->SetActive(isActive);
    }
    if (autoHideTime != 0.0f) Invoke("hideLbl", autoHideTime, [this] { GameLbl("", false, 0); });
}

// A missing amount falls back to "0", so an empty object clears both totals.
void ABPlayUI::updateTableAmount(const nlohmann::json& data) {
    const std::int64_t amounts[] = {AmountOf(data, "andarAmount"), AmountOf(data, "baharAmount")};
    for (std::size_t k = 0; k < _totalBetTxt.size() && k < 2; ++k)
        if (_totalBetTxt[k] != nullptr)
            _totalBetTxt[k]->SetText(CommanUtility::FormatNumber(static_cast<double>(amounts[k])));
}

// A type outside the glow list still zeroes the totals but lights nothing.
void ABPlayUI::indicateWinCard(std::int32_t _betType) {
    for (Text* total : _totalBetTxt)
        if (total != nullptr) total->SetText("0");
    if (_betType >= 0 && static_cast<std::size_t>(_betType) < _cardGlowObj.size())
        SetShown(_cardGlowObj[static_cast<std::size_t>(_betType)], true);
}

Node* ABPlayUI::BetArea(std::int32_t betType) const {
    if (betType < 0 || static_cast<std::size_t>(betType) >= _totalBetTxt.size()) return nullptr;
    Text* total = _totalBetTxt[static_cast<std::size_t>(betType)];
    return total != nullptr ? total->GetNode().Parent() : nullptr;
}

// The copy hangs under the player's node, so a null result also covers a missing player; callers
// test it before they touch _localPlayer.
collectChip* ABPlayUI::NewToken() const {
    if (_collectTemplate == nullptr || _localPlayer == nullptr) return nullptr;
    Node* copy = GetEngine().Instantiate(_collectTemplate->GetNode(), &_localPlayer->GetNode());
    copy->SetActive(true);
    return copy->GetComponent<collectChip>();
}

void ABPlayUI::WonChip(std::int64_t amount, std::int32_t _betType) {
    Node* area = BetArea(_betType);
    collectChip* token = NewToken();
    if (area == nullptr || token == nullptr || _localPlayer->playerChips == nullptr) return;
    token->GetNode().SetWorldPosition(area->WorldPosition());
    token->InitChipsAndAnimation(_localPlayer->playerChips->GetNode().WorldPosition(), amount,
                                 static_cast<float>(WIN_FLIGHT), true);
    PunchScale(*area, PUNCH, PUNCH_SECONDS);
}

// A loss flies from the player's chips to the view's own node and ignores _betType; a stake flies
// from the same point to its bet area, which gets the punch.
void ABPlayUI::CollectChip(std::int64_t amount, float time, std::int32_t _betType, bool isDealerPos) {
    collectChip* token = NewToken();
    if (token == nullptr || _localPlayer->playerChips == nullptr) return;
    token->GetNode().SetWorldPosition(_localPlayer->playerChips->GetNode().WorldPosition());
    if (isDealerPos) {
        token->InitChipsAndAnimation(GetNode().WorldPosition(), amount, time, true);
        return;
    }
    Node* area = BetArea(_betType);
    if (area == nullptr) return;
    token->InitCollectChipsAndAnimation(area->WorldPosition(), amount, time);
    PunchScale(*area, PUNCH, PUNCH_SECONDS);
}

void ABPlayUI::clearBetAndReset() {
    if (_localPlayer != nullptr) _localPlayer->stopTimer();
    if (Node* parent = cardsParent.Get()) parent->DestroyChildren();
    for (Text* total : _totalBetTxt)
        if (total != nullptr) total->SetText("0");
    for (const NodeHandle& glow : _cardGlowObj)
        SetShown(glow, false);
    hasJoker_ = false;
    isAndarCard = false;
}

// Without a face list the "type-rank" name is used unchecked; with one, a name it lacks becomes
// "card-back".
std::string ABPlayUI::FaceOf(const CARD& card) const {
    const std::string face = card.card_type + "-" + card.card_rank;
    if (cardFaces == nullptr) return face;
    const auto& faces = cardFaces->cardImage;
    return std::find(faces.begin(), faces.end(), face) != faces.end() ? face : std::string("card-back");
}

// Finishes as soon as the card takes off, not when it lands, so a caller that needs it in place
// must wait out the flight. The joker and a rank match are noted before the wait.
Routine ABPlayUI::DealCard(nlohmann::json cardsObj, float wait, std::int32_t _dealIndex) {
    if (!cardsObj.is_array() || cardsObj.empty()) co_return;
    CARD card(cardsObj.back());
    card.card_Sprite = FaceOf(card);
    if (_dealIndex == 0) {
        _jokerCard = card;
        hasJoker_ = true;
        isAndarCard = false;
    }
    // Noted only: the driver's deal is shown whole, since the round's result is the server's.
    if (hasJoker_ && _dealIndex == 1 && card.card_rank == _jokerCard.card_rank) isAndarCard = true;
    co_await WaitForSecondsRealtime(wait);
    // The handles are resolved after the wait because their nodes may have gone during it.
    Node* parent = cardsParent.Get();
    Node* deck = deckCardRef.Get();
    if (_cardTemplate == nullptr || parent == nullptr || _dealIndex < 0 ||
        static_cast<std::size_t>(_dealIndex) >= gameCardRefs.size())
        co_return;
    Node* target = gameCardRefs[static_cast<std::size_t>(_dealIndex)].Get();
    if (target == nullptr) co_return;
    Node* copy = GetEngine().Instantiate(_cardTemplate->GetNode(), parent);
    copy->SetActive(true);
    auto* cell = copy->GetComponent<ABCardCell>();
    // Set before the animation starts, which copies the sprite from _card to the picture.
    cell->_card = card;
    // Zero width and height let the flight's scaling grow the card from nothing to full size.
    copy->SetLocalScale({0, 0, 1});
    if (deck != nullptr) copy->SetWorldPosition(deck->WorldPosition());
    cell->CardDistributeAnimate(*target, static_cast<float>(CARD_FLIGHT));
}

std::vector<ABCardCell*> ABPlayUI::DealtCards() const {
    std::vector<ABCardCell*> out;
    if (Node* parent = cardsParent.Get()) {
        for (std::size_t k = 0; k < parent->ChildCount(); ++k) {
            Node* child = parent->Child(k);
            // A child marked for destruction can still be listed, for instance right after a
            // reset.
            if (child->IsDestroyRequested()) continue;
            if (auto* cell = child->GetComponent<ABCardCell>()) out.push_back(cell);
        }
    }
    return out;
}

void ABPlayUI::SetUserOptions(bool isEnable) {
    ABOptions* options = ABOptions::Inst;
    if (options == nullptr || options->_options == nullptr) return;
    CanvasGroup* panel = options->_options;
    panel->interactable = isEnable;
    // Alpha starts at the opposite end so the fade runs its full range: opening goes from 0.5 to
    // 1, closing from 1 to 0.5, in 0.3 s. Clicks are switched at once, not at the fade's end.
    panel->alpha = isEnable ? 0.5f : 1.0f;
    TweenFloat(
        panel->GetNode(), [panel] { return panel->alpha; }, [panel](float v) { panel->alpha = v; },
        isEnable ? 1.0f : 0.5f, 0.3);
}

}  // namespace tp
