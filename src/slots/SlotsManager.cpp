/*
 * Runs the slots scene from the stake controls to the result of a spin. SpinSlots and
 * AutoSpinSlots call SendSpin, whose answer reaches OnSpinAnswer; that either refuses it or lets
 * AssignSlotCards run the reels, and the last reel to stop calls CompleteSpinCallback. From there
 * BackToIdle returns the controls, or a delayed AutoSpinSlots plays the next round of a series.
 * spinning_ marks a request or running reels, and isPlayingAutoBet keeps a series going. The
 * balance is kept in the GameManager session, so the stake and the buttons are worked out from it
 * again after a spin.
 */
#include "slots/SlotsManager.h"

#include "core/GameManager.h"
#include "core/RequestEnvelope.h"
#include "core/URL.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "slots/ReelStrip.h"
#include "startup/LocalizationManager.h"

#include <algorithm>

namespace tp {

namespace {

constexpr const char* OH_SNAP = "Oh Snap! Something went wrong :(";
constexpr float REEL_OVERSHOOT = 0.2f;

// Labels are optional: one that is not assigned is skipped.
void SetText(Text* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

// A caption of the loaded language file; the English one without it. The spin button's label carries the
// language's font from its key, so the caption written later must be of the same language.
std::string Caption(const char* key, const char* english) {
    const LocalizationManager* texts = LocalizationManager::instance;
    if (texts == nullptr || !texts->GetIsReady()) return english;
    const std::string& value = texts->GetLocalizedValue(key);
    // A key without a translation is recognised by the manager's own missing-text string, and the
    // English caption replaces it.
    return value == texts->missingLocalizedTextString ? std::string(english) : value;
}

void SetUsable(Button* button, bool usable) {
    if (button != nullptr) button->SetInteractable(usable);
}

// The balance of a spin answer; nullopt when the answer carries none.
std::optional<std::int64_t> ChipsOf(const PlayerData& data) {
    if (data.response.chips.empty()) return std::nullopt;
    return LobbyKit::ToInt64(data.response.chips);
}

}  // namespace

std::int64_t SlotsManager::Balance() const {
    GameManager* session = GameManager::Instance;
    return session != nullptr ? session->localPlayerChips : 0;
}

std::int64_t SlotsManager::MaxBet() const {
    GameManager* session = GameManager::Instance;
    std::int64_t max = session != nullptr ? session->maxSlotsChaalAmount : 0;
    // Without a positive table limit the balance itself is the limit, raised to MIN_BET so that
    // this fallback never drops below the lowest stake.
    return max > 0 ? max : std::max(Balance(), MIN_BET);
}

void SlotsManager::Start() {
    LobbyKit::Loading(false);
    // The reels start on the ace, in turn 0. gameIndex is reset along with them because the
    // targets of reCardIndex count turns from there.
    offset = {ReelStrip::STEP, ReelStrip::STEP, ReelStrip::STEP};
    for (std::size_t k = 0; k < slots.size(); ++k)
        if (slots[k] != nullptr) slots[k]->offset = offset[k];
    gameIndex = 0;
    AssignValues();
    PlaySlots();
    if (GameManager* session = GameManager::Instance) {
        SetText(pairText, session->slotPair + "x");
        SetText(colorText, session->slotColor + "x");
        SetText(seqText, session->slotSeq + "x");
        SetText(pureSeqText, session->slotPureSeq + "x");
        SetText(trailText, session->slotTrail + "x");
    }
}

void SlotsManager::AssignValues() {
    SetText(chipsText, LobbyKit::FormatNumberOnTable(Balance()));
    numberOfSpins = 10;
    betAmount = MIN_BET;
    ShowSpins();
    ShowBet();
    EnableAllButtons();
    // EnableAllButtons leaves the maximum and spin-count buttons on even when the balance cannot
    // cover the lowest stake, so this has to come after it.
    if (Balance() < MIN_BET) DisableAllButtons();
}

void SlotsManager::ShowBet() {
    SetText(betAmountText, LobbyKit::FormatNumberOnTable(betAmount));
}
void SlotsManager::ShowSpins() {
    SetText(numberOfSpinsText, std::to_string(numberOfSpins));
}

// Clears the look of the previous round, with white centre cards and the winning particles hidden.
// It starts no spin; that is SendSpin's part.
void SlotsManager::PlaySlots() {
    for (ReelStrip* reel : slots) {
        if (reel != nullptr && reel->center != nullptr) reel->center->color = Color::White();
    }
    for (const NodeHandle& handle : winningParticle) {
        if (Node* particle = handle.Get()) particle->SetActive(false);
    }
}

// --- controls

void SlotsManager::IncreaseSpin() {
    LobbyKit::Play("click");
    if (numberOfSpins >= MAX_SPINS) {
        SetUsable(spinDecreaseButton, true);
    } else {
        ++numberOfSpins;
        // The step from 49 to 50 switches the button off at once, so the limit shows without a
        // further click.
        if (numberOfSpins >= MAX_SPINS) SetUsable(spinIncreaseButton, false);
        if (numberOfSpins > 1) SetUsable(spinDecreaseButton, true);
    }
    ShowSpins();
}

void SlotsManager::DecreaseSpin() {
    LobbyKit::Play("click");
    if (numberOfSpins < 2) {
        SetUsable(spinDecreaseButton, false);
    } else {
        --numberOfSpins;
        SetUsable(spinDecreaseButton, numberOfSpins > 1);
    }
    SetUsable(spinIncreaseButton, true);
    ShowSpins();
}

void SlotsManager::IncreaseChips() {
    LobbyKit::Play("click");
    if (Balance() >= betAmount) {
        betAmount *= 2;
        // Doubling that reaches the limit or passes the balance ends in MaxCall. With a balance of
        // 5,000,000 and no table limit the stake goes 1, 2, 4 million, and the next step, 8
        // million, becomes 5 million.
        if (betAmount >= MaxBet() || Balance() < betAmount) {
            MaxCall();
            return;
        }
    }
    SetUsable(betAmountDecreaseButton, true);
    ShowBet();
}

void SlotsManager::DecreaseChips() {
    LobbyKit::Play("click");
    if (betAmount > MIN_BET) {
        // Below twice the minimum, half the stake would fall under MIN_BET, so it goes straight to
        // the minimum. From 5,000,000 the steps are 2,500,000, 1,250,000 and 1,000,000.
        const bool toMinimum = betAmount <= 2 * MIN_BET - 1;
        betAmount = toMinimum ? MIN_BET : betAmount / 2;
        if (betAmount <= MIN_BET) {
            betAmount = MIN_BET;
            SetUsable(betAmountDecreaseButton, false);
        }
    }
    SetUsable(betAmountIncreaseButton, true);
    ShowBet();
}

// The highest stake the balance and the table allow, never below the minimum.
void SlotsManager::MaxCall() {
    // The minimum is applied last: with a balance of 300,000 the stake still reads 1,000,000, and
    // the balance checks before a spin hold it back.
    betAmount = std::max(MIN_BET, std::min(Balance(), MaxBet()));
    ShowBet();
    SetUsable(betAmountIncreaseButton, false);
    SetUsable(betAmountDecreaseButton, betAmount > MIN_BET);
}

// One button with two roles: during an automatic series it only clears the flag that AutoSpinSlots
// tests, otherwise it starts a single spin.
void SlotsManager::SpinSlots() {
    LobbyKit::Play("click");
    if (isPlayingAutoBet) {
        // The running spin completes; then the controls come back.
        isPlayingAutoBet = false;
    } else {
        // The stake is only compared with the balance here, not deducted; the new balance comes
        // with the server's answer.
        if (spinning_ || Balance() < betAmount) return;
        DisableAllButtons();
        PlaySlots();
        SendSpin();
    }
    LobbyKit::Play("slot-roll");
}

void SlotsManager::AutoSpin() {
    if (spinning_) return;
    // Set before the call, because AutoSpinSlots tests the flag and DisableAllButtons chooses the
    // stop look by it.
    isPlayingAutoBet = true;
    AutoSpinSlots();
}

// Plays one round of a series and is called again by a timer from CompleteSpinCallback. The series
// ends when the count is used up, the balance no longer covers the stake or the flag was cleared.
// A finished series leaves the count at 0, so it must be raised before another can run.
void SlotsManager::AutoSpinSlots() {
    if (numberOfSpins > 0 && Balance() >= betAmount && isPlayingAutoBet) {
        DisableAllButtons();
        --numberOfSpins;
        ShowSpins();
        PlaySlots();
        SendSpin();
    } else {
        isPlayingAutoBet = false;
        BackToIdle();
    }
}

void SlotsManager::DisableAllButtons() {
    for (Button* b : {spinDecreaseButton, spinIncreaseButton, betAmountDecreaseButton, betAmountIncreaseButton,
                      maxButton, autoSpinButton})
        SetUsable(b, false);
    if (isPlayingAutoBet) {
        // The spin button stops the automatic series.
        if (spinButtonImage != nullptr) spinButtonImage->sprite = stopImage;
        SetText(spinButtonText, Caption("slots_stop", "STOP"));
        SetUsable(spinButton, true);
    } else {
        SetUsable(spinButton, false);
    }
}

void SlotsManager::EnableAllButtons() {
    for (Button* b : {spinDecreaseButton, spinIncreaseButton, betAmountDecreaseButton, betAmountIncreaseButton,
                      maxButton, spinButton, autoSpinButton})
        SetUsable(b, true);
    if (spinButtonImage != nullptr) spinButtonImage->sprite = spinImage;
    SetText(spinButtonText, Caption("slots_spin", "SPIN"));
    // What the balance and the limits allow: no spin the balance cannot pay, no step past a limit.
    const bool canPay = Balance() >= betAmount;
    // From here on the buttons just enabled are narrowed down. With stake and balance both at
    // 1,000,000, spinning stays possible while both stake buttons go off.
    SetUsable(spinButton, canPay);
    SetUsable(autoSpinButton, canPay);
    SetUsable(betAmountDecreaseButton, betAmount > MIN_BET);
    SetUsable(betAmountIncreaseButton, betAmount < std::min(Balance(), MaxBet()));
    SetUsable(spinDecreaseButton, numberOfSpins > 1);
    SetUsable(spinIncreaseButton, numberOfSpins < MAX_SPINS);
}

// After a spin: the stake follows the balance down (never below the minimum), and the controls come back.
void SlotsManager::BackToIdle() {
    // Callers clear isPlayingAutoBet first; otherwise the DisableAllButtons below would leave a
    // working stop button with no series to stop.
    spinning_ = false;
    const std::int64_t ceiling = std::min(Balance(), MaxBet());
    // A stake of 5,000,000 with 3,000,000 left becomes 3,000,000. A ceiling under MIN_BET leaves
    // the stake alone, and the controls are disabled instead.
    if (betAmount > ceiling && ceiling >= MIN_BET) {
        betAmount = ceiling;
        ShowBet();
    }
    EnableAllButtons();
    if (Balance() < MIN_BET) DisableAllButtons();
}

// Toggles the info panel, but only from its two resting states; a click in any other state plays
// the sound and changes nothing.
void SlotsManager::SlideInfo() {
    LobbyKit::Play("click");
    if (slideAnim == nullptr) return;
    // Before its first frame the animator has entered no state yet: it is about to enter "default".
    if (slideAnim->IsInState("default") || slideAnim->CurrentState().empty()) {
        slideAnim->SetBool("slide", true);
    } else if (slideAnim->IsInState("slidein")) {
        slideAnim->SetBool("slide", false);
    }
}

void SlotsManager::OpenMainMenu() {
    LobbyKit::Loading(true);
    for (const char* sound : {"slot-loose", "slot-roll", "slot-winner", "slot-stop", "slot-winner-chips"})
        LobbyKit::Stop(sound);
    // The reel tweens and the delayed suit changes hold plain reel pointers, so both are stopped
    // before the scene changes. A request under way is not cancelled; its answer copes with a
    // missing controller.
    TweenManager& tweens = TweenManager::Of(GetEngine());
    for (ReelStrip* reel : slots)
        if (reel != nullptr) tweens.KillTweensOf(reel->GetNode());
    CancelInvoke();
    GetSceneManager().LoadScene(std::string(URL::MAIN_MENU_SCENE));
}

// --- the spin

void SlotsManager::SendSpin() {
    GameManager* session = GameManager::Instance;
    if (session == nullptr) return;
    spinning_ = true;
    // Raised for each request, so the coming targets lie in a later turn than those of the spin
    // before.
    gameIndex += 1;
    // The answer may arrive after the scene was left. The handle then yields null, where a
    // captured this would dangle.
    ComponentHandle<SlotsManager> self(this);
    Engine* engine = &GetEngine();
    session->Api().Call<PlayerData>(
        URL::SLOTS,
        RequestEnvelope::Payload({{"playerId", session->localPlayerID}, {"amount", std::to_string(betAmount)}}),
        [self, engine](const PlayerData& data) {
            // The balance is the server's whether or not the player is still at the machine.
            if (auto chips = ChipsOf(data); chips && GameManager::Instance != nullptr) {
                // Stored before OnSpinAnswer, because the code after it reads the balance from the
                // session. The chips label changes only when the reels have stopped or the spin is
                // refused.
                GameManager::Instance->localPlayerChips = *chips;
            }
            if (SlotsManager* me = self.Get()) {
                me->OnSpinAnswer(data);
            } else if (Node* label = engine->Find("ProfileChipsText")) {
                // The player has left the machine, so the label of that name, if the current scene
                // has one, is brought up to date instead.
                if (auto* text = label->GetComponent<Text>()) {
                    text->SetText(LobbyKit::FormatNumberOnTable(GameManager::Instance->localPlayerChips));
                }
            }
        },
        [self](const std::string& error) {
            URL::LogError("getSlots: " + error);
            LobbyKit::Toast(OH_SNAP, true);
            if (SlotsManager* me = self.Get()) {
                LobbyKit::Stop("slot-roll");
                me->isPlayingAutoBet = false;
                me->BackToIdle();
            }
        });
}

void SlotsManager::OnSpinAnswer(const PlayerData& data) {
    // "success" is a win and "lose" a spin played and lost; both go on to the reels. Any other
    // status means that no spin took place.
    if (data.status != "success" && data.status != "lose") {
        OnRefused(data, data.popupMessageBody);
        return;
    }
    const auto& cards = data.response.cards;
    // AssignSlotCards indexes the cards by slot and splits each at its dash, so the count and the
    // text form must hold before it runs.
    if (cards.size() != slots.size() || !std::all_of(cards.begin(), cards.end(), ReelStrip::IsCardText)) {
        URL::LogError("getSlots: the answer's cards cannot be shown");
        LobbyKit::Toast(OH_SNAP, true);
        // The empty message keeps OnRefused from opening a dialog on top of the toast.
        OnRefused(data, "");
        return;
    }
    AssignSlotCards(data);
}

// No spin: the server's words, its balance, and the controls back.
void SlotsManager::OnRefused(const PlayerData& data, const std::string& message) {
    LobbyKit::Stop("slot-roll");
    isPlayingAutoBet = false;
    // A refusal never reaches CompleteSpinCallback, so a balance sent along with it is shown here.
    SetText(chipsText, LobbyKit::FormatNumberOnTable(Balance()));
    if (!message.empty() && GameManager::Instance != nullptr) {
        GameManager::Instance->OnDialogInfo(data.popupMessageTitle.empty() ? "Slots" : data.popupMessageTitle, message,
                                            "Close");
    }
    BackToIdle();
}

float SlotsManager::reCardIndex(const std::string& card) const {
    auto dash = card.find('-');
    std::string rank = dash == std::string::npos ? std::string() : card.substr(dash + 1);
    // Whole turns of 13 leave the fraction, and so the card, unchanged. "heart-two" on the first
    // spin gives 13 + 1.846 = 14.846, which ReelStrip reads as "two". The highest target of one
    // turn, 11.999 above its base, is still below the lowest of the next, 13.923 above it, so the
    // reels run forward.
    return gameIndex * 13.0f + ReelStrip::RankOffset(rank);
}

void SlotsManager::AssignSlotCards(const PlayerData& data) {
    for (std::size_t k = 0; k < slots.size(); ++k)
        cardOffsets[k] = reCardIndex(data.response.cards[k]);
    URL::DebugPrint("1 : " + std::to_string(cardOffsets[0]) + " 2 : " + std::to_string(cardOffsets[1]) +
                    " 3 : " + std::to_string(cardOffsets[2]));
    if (GameManager* session = GameManager::Instance) {
        session->LogMessage(data.status == "success" ? "Slots Winner" : "Slots Losser");
    }
    ComponentHandle<SlotsManager> self(this);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        ReelStrip* reel = slots[k];
        // The last slot must be assigned: a null reel gets no tween, and the last tween is the one
        // that ends the spin.
        if (reel == nullptr) continue;
        const bool last = k + 1 == slots.size();
        TweenFloat(
            reel->GetNode(), [reel] { return reel->offset; }, [reel](float v) { reel->offset = v; }, cardOffsets[k],
            REEL_SECONDS)
            .SetEase(Ease::InOutBack, REEL_OVERSHOOT)
            .SetDelay(0.5 * static_cast<double>(k))
            .OnComplete([self, data, last] {
                if (!last) {
                    LobbyKit::Play("slot-stop");
                } else if (SlotsManager* me = self.Get()) {
                    me->CompleteSpinCallback(data);
                }
            });
        // The strip of the card's suit once the reel is under way.
        std::string suit = data.response.cards[k].substr(0, data.response.cards[k].find('-'));
        // The changes come 1, 2 and 3 s after the answer, while each reel is still moving. The
        // index in the name gives each reel a call of its own.
        Invoke("AssignTexture" + std::to_string(k), static_cast<double>(k + 1), [reel, suit] { reel->SetSuit(suit); });
    }
}

// Ends a spin once the last reel stands: shows the balance stored when the answer came, then the
// win or the loss, then goes on with the series or returns to idle.
void SlotsManager::CompleteSpinCallback(const PlayerData& data) {
    LobbyKit::Play("slot-stop");
    LobbyKit::Stop("slot-roll");
    SetText(chipsText, LobbyKit::FormatNumberOnTable(Balance()));
    if (data.status == "success") {
        LobbyKit::Play("slot-winner");
        for (const NodeHandle& handle : winningParticle) {
            // Activated before the trigger below is set on the first particle's animator.
            if (Node* particle = handle.Get()) particle->SetActive(true);
        }
        if (!winningParticle.empty()) {
            if (Node* first = winningParticle.front().Get()) {
                if (auto* animator = first->GetComponent<Animator>()) animator->SetTrigger("slotwinner");
            }
        }
        SetText(winnerText, "You Won " + LobbyKit::FormatNumberOnTable(LobbyKit::ToInt64(data.response.winAmount)));
        SetText(winningTextPro, data.response.rank);
        // The chip sound starts 2 s after the win, and the nested call stops it 4 s later.
        Invoke("PlayS", 2.0, [this] {
            LobbyKit::Play("slot-winner-chips");
            Invoke("StopS", 4.0, [] { LobbyKit::Stop("slot-winner-chips"); });
        });
    } else {
        LobbyKit::Play("slot-loose");
        SetText(winnerText, "Better luck next time!");
        SetText(winningTextPro, "");
    }
    spinning_ = false;
    if (isPlayingAutoBet) {
        // A stop pressed during this pause is noticed when AutoSpinSlots runs: it finds the flag
        // cleared and goes to BackToIdle.
        Invoke("AutoSpinSlots", 2.0, [this] { AutoSpinSlots(); });
    } else {
        BackToIdle();
    }
}

}  // namespace tp
