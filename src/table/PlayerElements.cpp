/*
 * Draws and tracks one seat at the table: who sits there, their chips, cards, bet, turn timer and
 * winning banner. Message entries come in through UpdateDetailsUI, AssignCards, AssignTurnAmount
 * and Winner_Card, which copy values into fields and push them to the widgets. UpdateDetailsUI
 * belongs first, because isLocalPlayer and isBlind, which it sets, steer the other methods. Update
 * runs the timer from those fields each frame. ResetPlayer clears one round, while RemovePlayer
 * also clears the person. Widgets and the shared table may be missing, so they are tested before
 * use.
 */
#include "table/PlayerElements.h"

#include "core/GameManager.h"
#include "core/SettingsKeys.h"
#include "core/TableResponseData.h"
#include "core/URL.h"
#include "lobby/Settings.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/storage/SettingsStore.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "presentation/AudioManager.h"
#include "table/Cards.h"
#include "table/GetPlayersWithPosition.h"
#include "table/NetworkManager.h"
#include "table/PlayerController.h"
#include "table/TableElements.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace tp {

namespace {

// Bounds isVarCard, which has one mark per card. Loops also check the sizes of the card lists,
// since those can be shorter.
constexpr std::size_t CARD_COUNT = 3;

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* node = handle.Get()) node->SetActive(shown);
}

void SetShown(Component* component, bool shown) {
    if (component != nullptr) component->GetNode().SetActive(shown);
}

void SetLabel(Text* label, std::string text) {
    if (label != nullptr) label->SetText(std::move(text));
}

void SetScale(const NodeHandle& handle, float scale) {
    if (Node* node = handle.Get()) node->SetLocalScale({scale, scale, scale});
}

// The whole text must be a number: "250" gives 250, while "", "12a", "+5" and a value too large
// for 64 bits all give nullopt. Callers then skip the field or choose their own fallback.
std::optional<std::int64_t> ParseInt(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Follows the same rule as ParseInt: the text must be used up to its last character, so "30" gives
// 30 and "30s" gives nullopt.
std::optional<float> ParseFloat(const std::string& text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Accepts the two words in upper or lower case, so "True" gives true. Digits give nullopt, which
// is why fields sent as "1" are compared directly instead.
std::optional<bool> ParseFlag(const std::string& text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// One value of an entry that does not parse is skipped alone, so the rest of the entry still reaches the seat.
void LogBadValue(std::string_view key, const std::string& value) {
    URL::LogError("table entry: skipped \"" + std::string(key) + "\" with the value \"" + value + "\"");
}

// The pointer leads into e.response, so it is valid only as long as the message is. Work that runs
// later has to copy the entry.
const TableResponseDataResponse* EntryAt(const TableResponseData& e, std::int32_t pos) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= e.response.size()) {
        URL::LogError("table entry: no entry " + std::to_string(pos));
        return nullptr;
    }
    return &e.response[static_cast<std::size_t>(pos)];
}

// When no language has been stored, LANGUAGE_DEFAULT decides. Without a session or settings the
// answer is false and captions stay English.
bool IsHindi() {
    GameManager* session = GameManager::Instance;
    SettingsStore* settings = session != nullptr ? session->Services().settings : nullptr;
    return settings != nullptr &&
           settings->GetInt(SettingsKeys::LANGUAGE, SettingsKeys::LANGUAGE_DEFAULT) == SettingsKeys::LANGUAGE_HINDI;
}

std::string SessionDefaultSprite() {
    GameManager* session = GameManager::Instance;
    return session != nullptr && session->sCanvas != nullptr ? session->sCanvas->defaultSprite : std::string();
}

}  // namespace

// --- creation and references

void PlayerElements::Awake() {
    // Called for its side effect of filling tElements early; the returned pointer is not needed
    // here.
    Table();
    if (networkManager == nullptr) networkManager = GetEngine().FindObjectOfType<NetworkManager>(true);
    ResetChatHeads();
    SetTimerColors(normalColor, normalColor);
}

// Searches on first use and keeps the result. A failed search is not remembered, so the next call
// tries again, and callers must still expect null.
TableElements* PlayerElements::Table() {
    if (tElements == nullptr) tElements = GetEngine().FindObjectOfType<TableElements>(true);
    return tElements;
}

// Looks upwards first, so a component inside a seat finds the seat that holds it. The search below
// is for a component that sits above the seat's view.
PlayerElements* PlayerElements::OfSeat(const Component& component) {
    const Node& node = component.GetNode();
    if (auto* seat = node.GetComponentInParent<PlayerElements>()) return seat;
    return node.GetComponentInChildren<PlayerElements>(true);
}

// True when the local seat is filled by the local player, is active and has not packed. Without a
// packGO the player counts as not packed; a missing seat list or view gives false.
bool PlayerElements::LocalPlayerDealtIn() {
    // The seat list is looked up once: this runs for every seat of every deal.
    if (seatList_ == nullptr) seatList_ = GetEngine().FindObjectOfType<GetPlayersWithPosition>(true);
    if (seatList_ == nullptr) return false;
    const PlayerController* local = seatList_->_players[GetPlayersWithPosition::LOCAL_SEAT].pController;
    const PlayerElements* view = local != nullptr ? local->pElements : nullptr;
    // A packed player keeps the table-info strip until the next game.
    const Node* packed = view != nullptr ? view->packGO.Get() : nullptr;
    return view != nullptr && view->isLocalPlayer && view->isActive && (packed == nullptr || !packed->ActiveSelf());
}

// --- event entries

void PlayerElements::UpdateDetailsUI(const TableResponseData& e, std::int32_t _pos, bool _updateChipsText) {
    if (const TableResponseDataResponse* entry = EntryAt(e, _pos)) UpdateDetailsUI(*entry, _updateChipsText);
}

// Applies the fields an entry carries and leaves the rest as they were. The order matters:
// playerId settles isLocalPlayer before the fields that also go to the session and the table's own
// controls, and facebook settles isFacebook before the name is trimmed.
void PlayerElements::UpdateDetailsUI(const TableResponseDataResponse& r, bool _updateChipsText) {
    GameManager* session = GameManager::Instance;
    TableElements* table = Table();

    if (r.Has("playerId")) {
        playerID = r.playerId;
        // The flag is only ever raised here. RemovePlayer lowers it, so a seat has to be emptied
        // before another player takes it.
        if (session != nullptr && playerID == session->localPlayerID) isLocalPlayer = true;
    }
    if (r.Has("maxBlind") && isLocalPlayer && table != nullptr) {
        table->maxNumberOfBlind = r.maxBlind;
        SetLabel(table->maxNumberOfBlindText, r.maxBlind);
    }
    if (r.Has("forceDeduct") && isLocalPlayer) {
        if (auto n = ParseInt(r.forceDeduct)) {
            if (table != nullptr) {
                table->forceDeduct = *n;
                SetLabel(table->forceDeductText, std::to_string(*n));
            }
            if (session != nullptr) session->forceDeduct = *n;
        } else {
            LogBadValue("forceDeduct", r.forceDeduct);
        }
    }
    if (r.Has("maxTimer")) {
        if (auto f = ParseFloat(r.maxTimer))
            maxTimer = *f;
        else
            LogBadValue("maxTimer", r.maxTimer);
    }
    // "1" means this player is choosing: the local player gets the chooser, another seat gets the
    // marker. A different value hides the marker but does not close the local chooser.
    if (r.Has("variation")) {
        if (r.variation == "1") {
            if (isLocalPlayer) {
                if (table != nullptr) SetShown(table->selectVariationCanvas, true);
            } else {
                SetShown(selectingVariationGO, true);
            }
        } else {
            SetShown(selectingVariationGO, false);
        }
    }
    if (r.Has("chips")) {
        if (auto n = ParseInt(r.chips)) {
            chips = r.chips;
            if (isLocalPlayer && session != nullptr) session->localPlayerChips = *n;
            // With _updateChipsText false, chips moves on while previousChips and the label stay
            // behind, which leaves CountWinnings a range to count. For example, with "1000" on
            // show, an entry of "1500" sets chips to 1500 and keeps previousChips at 1000.
            if (_updateChipsText) {
                previousChips = chips;
                SetLabel(chipsText, TableElements::FormatNumber(*n));
            }
        } else {
            LogBadValue("chips", r.chips);
        }
    }
    if (r.Has("forcesideshow")) {
        if (auto n = ParseInt(r.forcesideshow)) {
            forceSideShow = r.forcesideshow;
            if (isLocalPlayer) {
                if (table != nullptr) SetLabel(table->forceSideShowCountText, TableElements::FormatNumber(*n));
                if (session != nullptr) session->localPlayerForceSideshow = *n;
            }
        } else {
            LogBadValue("forcesideshow", r.forcesideshow);
        }
    }
    if (r.Has("position")) position = r.position;
    if (r.Has("sittingTable")) {
        if (auto b = ParseFlag(r.sittingTable))
            sittingTable = *b;
        else
            LogBadValue("sittingTable", r.sittingTable);
    }
    if (r.Has("amount")) {
        if (auto n = ParseInt(r.amount)) {
            amount = r.amount;
            // For the local player the amount is also the table's current bet, so amount,
            // tempAmount and both bet labels are set together and cannot drift apart.
            if (isLocalPlayer && table != nullptr) {
                table->amount = *n;
                table->tempAmount = *n;
                SetLabel(table->chaalAmountText, TableElements::FormatNumberOnTable(*n));
                SetLabel(table->chaalNONAmountText, TableElements::FormatNumberOnTable(*n));
            }
        } else {
            LogBadValue("amount", r.amount);
        }
    }
    if (r.Has("facebook")) {
        isFacebook = r.facebook == "1";
        // A picture is loaded only when the entry also has a profile. Otherwise both images go
        // back to the default sprite, even if a picture was there before.
        if (isFacebook && r.Has("profile") && session != nullptr) {
            session->StartCoroutine(session->LoadImagesCO(profileImage, r.profile));
            session->StartCoroutine(session->LoadImagesCO(profileImageBlur, r.profile));
        } else {
            const std::string sprite = SessionDefaultSprite();
            if (profileImage != nullptr) profileImage->sprite = sprite;
            if (profileImageBlur != nullptr) profileImageBlur->sprite = sprite;
        }
    }
    if (r.Has("isActive")) {
        if (auto b = ParseFlag(r.isActive))
            isActive = *b;
        else
            LogBadValue("isActive", r.isActive);
    }
    if (r.Has("isBlind")) {
        if (auto b = ParseFlag(r.isBlind)) {
            isBlind = *b;
            if (isLocalPlayer && session != nullptr) session->isBlind = *b;
        } else {
            LogBadValue("isBlind", r.isBlind);
        }
    }
    if (r.Has("dealer")) {
        isDealer = r.dealer == "1";
        SetShown(dealerGO, isDealer);
    }
    if (r.Has("turn")) turn = r.turn;
    // isFacebook may come from an earlier entry if this one has no facebook field.
    if (r.Has("name")) TableElements::SetPlayerText(nameText, URL::TrimNameForOthers(r.name, isFacebook, r.tempname));
}

// --- cards

void PlayerElements::AssignCards(const TableResponseData& e, std::int32_t _pos, bool _autoView,
                                 bool _playCardAnimation) {
    if (const TableResponseDataResponse* entry = EntryAt(e, _pos)) AssignCards(*entry, _autoView, _playCardAnimation);
}

void PlayerElements::AssignCardsAfterDelay(const TableResponseData& e, std::int32_t _pos, bool _autoView,
                                           bool _playCardAnimation) {
    // The position is checked now, so a wrong one is logged at once and nothing is scheduled.
    if (const TableResponseDataResponse* entry = EntryAt(e, _pos))
        AssignCardsAfterDelay(*entry, _autoView, _playCardAnimation);
}

void PlayerElements::AssignCardsAfterDelay(const TableResponseDataResponse& entry, bool _autoView,
                                           bool _playCardAnimation) {
    // The message is gone by then: keep a copy.
    Invoke("AssignCardsAfterDelay", CARDS_AFTER_DELAY,
           [this, copy = entry, _autoView, _playCardAnimation] { AssignCards(copy, _autoView, _playCardAnimation); });
}

// Works in two stages: it puts the faces on the cards and marks the jokers, then, with _autoView,
// turns the cards over. An entry without the cards field does nothing, but one with an empty list
// still turns the cards.
void PlayerElements::AssignCards(const TableResponseDataResponse& entry, bool _autoView, bool _playCardAnimation) {
    if (!entry.Has("cards")) return;
    const std::vector<CardsArray>& cards = entry.cards;
    if (!cards.empty()) {
        const std::size_t count = std::min(cards.size(), CARD_COUNT);
        // Marks are only set here, never cleared. They wait for RevealJokers or ResetPlayer, so
        // they survive a call without _autoView.
        for (std::size_t k = 0; k < count; ++k)
            if (cards[k].var) isVarCard[k] = true;
        TableElements* table = Table();
        if (table != nullptr && table->_cards != nullptr) {
            // A face changes only if its name is in the table's own list, so an unknown card name
            // keeps the sprite already there.
            for (const std::string& sprite : table->_cards->cardImage) {
                for (std::size_t k = 0; k < count && k < localCardsImage.size(); ++k)
                    if (localCardsImage[k] != nullptr && sprite == cards[k].CardName())
                        localCardsImage[k]->sprite = sprite;
            }
        }
        SetShown(viewCardButton, false);
        SetShown(seenGO, false);
    }
    if (!_autoView) return;

    TableElements* table = Table();
    const std::string type = table != nullptr ? table->tableType : std::string();
    const bool plain = type == "limit" || type == "nolimit" || type == "private" || type == "OLC";
    const bool variation = type == "variation_limit" || type == "variation_nolimit";
    // Without a table the type is empty, so the cards get their faces but do not turn.
    if (!plain && !variation) return;

    // The callback below runs after the flip, when the seat may be gone, so it goes through a
    // handle and tests it instead of holding this.
    ComponentHandle<PlayerElements> self(this);
    // Each card gets a sequence of its own, and they run side by side; a missing card is skipped
    // without holding up the rest.
    for (std::size_t i = 0; i < CARD_COUNT && i < cardMainPanel.size(); ++i) {
        Node* card = cardMainPanel[i].Get();
        if (card == nullptr) continue;
        Sequence& s = MakeSequence(*card);
        s.Append(RotateTo(*card, {0.0f, 180.0f, 0.0f}, FLIP_TIME).SetEase(Ease::InOutBack, 2.0f));
        if (plain) {
            if (_playCardAnimation) {
                // Staggers the pulse: after the flip, cards 0, 1 and 2 wait 0, 0.1 and 0.2
                // seconds. The last card therefore grows from 0.2 to 0.7 seconds and is back to
                // size at 1.2.
                s.AppendInterval(static_cast<double>(i) * 0.1);
                s.Append(ScaleTo(*card, 1.5f, 0.5));
                s.Append(ScaleTo(*card, 1.0f, 0.5));
            }
            continue;
        }
        // The first sequence to get here reveals every marked card; the others find the marks cleared.
        s.AppendCallback([self] {
            if (PlayerElements* seat = self.Get()) seat->RevealJokers();
        });
        // The joker grows for half a second before the card settles back.
        s.AppendInterval(0.5);
        s.Append(ScaleTo(*card, 1.0f, 0.5));
    }
}

// Shows the joker badge and starts the grow and shake for the marked cards. The tweens run outside
// the calling sequence, which is why AssignCards waits half a second, the length of the growth,
// before scaling back to 1.
void PlayerElements::RevealJokers() {
    for (std::size_t k = 0; k < CARD_COUNT; ++k) {
        if (!isVarCard[k]) continue;
        // Cleared before anything is drawn, so the callbacks of the other cards do not start the
        // same animation again.
        isVarCard[k] = false;
        if (k < jokerCardsGO.size()) SetShown(jokerCardsGO[k], true);
        Node* card = k < cardMainPanel.size() ? cardMainPanel[k].Get() : nullptr;
        if (card == nullptr) continue;
        ScaleTo(*card, 1.5f, 0.5);
        ShakePosition(*card, 2.0, 3.0f, 10, 3.0f, false, true);
    }
}

// Gives the cards the same turn as AssignCards, but leaves faces and joker marks alone, so the
// faces must have been set before.
void PlayerElements::AutoViewCards() {
    for (const NodeHandle& handle : cardMainPanel)
        if (Node* card = handle.Get()) RotateTo(*card, {0.0f, 180.0f, 0.0f}, FLIP_TIME).SetEase(Ease::InOutBack, 2.0f);
}

void PlayerElements::CardsDistribute() {
    SetShown(cardsGO, true);
}

// --- seat life

void PlayerElements::ActivePlayers() {
    Node* panel = playerPanelGO.Get();
    if (panel != nullptr && !panel->ActiveSelf()) panel->SetActive(true);
}

// Empties the seat for good: identity, chips and flags are cleared here, then ResetPlayer clears
// the round's visuals. maxTimer is kept, so the reset can still give the slider its range.
void PlayerElements::RemovePlayer(bool _isFirstTime) {
    (void)_isFirstTime;  // the seat is emptied the same way either way
    SetShown(playerPanelGO, false);
    SetShown(playerInviteGO, false);
    TableElements* table = Table();
    const std::string sprite = table != nullptr ? table->defaultSprite : std::string();
    if (profileImage != nullptr) profileImage->sprite = sprite;
    if (profileImageBlur != nullptr) profileImageBlur->sprite = sprite;
    isLocalPlayer = false;
    playerID.clear();
    chips.clear();
    forceSideShow.clear();
    position.clear();
    localPosition.clear();
    amount.clear();
    isDealer = false;
    sittingTable = false;
    isFacebook = false;
    isActive = false;
    isBlind = false;
    SetLabel(nameText, "");
    SetLabel(chipsText, "");
    SetShown(cardsGO, false);
    ResetChatHeads();
    ResetPlayer();
}

// Returns the seat to its look before a deal. Player id, chips and the active and blind flags are
// kept, so the same person can play on.
void PlayerElements::ResetPlayer() {
    SetShown(dealerGO, false);
    if (timerSlider != nullptr) {
        timerSlider->SetValue(0.0f);
        // A seat that has not yet received a time limit keeps the slider's existing range instead
        // of getting a maximum of zero.
        if (maxTimer > 0.0f) timerSlider->SetMaxValue(maxTimer);
    }
    SetTimerColors(normalColor, normalColor);
    SetShown(turnAnimationGO, false);
    SetShown(turnAmountGo, false);
    SetShown(giftButton, true);
    firstTimer = false;
    secondTimer = false;
    // Drops marks that were never revealed, so they cannot turn up as jokers in the next deal.
    // Setting playWinnerAnimation again undoes what PlayWinnerBanner did.
    isVarCard = {false, false, false};
    playWinnerAnimation = true;
    SetScale(forceSSGO, 0.0f);
    if (chipsCanvasGroup != nullptr) chipsCanvasGroup->alpha = 0.0f;
    for (const NodeHandle& joker : jokerCardsGO)
        SetShown(joker, false);
    for (SpriteRenderer* face : localCardsImage)
        if (face != nullptr) face->sprite = defaultCardSprite;
    SetShown(winnerTextGO, false);
    SetShown(selectingVariationGO, false);
    // Undoes the 180 degree turn at once, without a tween.
    for (const NodeHandle& handle : cardMainPanel)
        if (Node* card = handle.Get()) card->SetLocalRotation({0.0f, 0.0f, 0.0f});
    SetShown(acceptSideShowGO, false);
    SetShown(declineSideShowGO, false);
    SetShown(seenGO, false);
    SetShown(packGO, false);
    SetShown(viewCardButton, false);
    SetShown(winGO, false);
    SetShown(winGO_Particles, false);
    // This is the start pose for PlayWinnerBanner, which grows the banner from 0 to 1 while
    // turning it from 180 degrees to 0.
    if (winnerTextImage != nullptr) {
        Node& banner = winnerTextImage->GetNode();
        banner.SetLocalScale({0.0f, 0.0f, 0.0f});
        banner.SetLocalRotation({0.0f, 0.0f, 180.0f});
    }
    DisablePlayerGlow();
    // Needed although the slider and colours are already reset above, because this call also
    // clears isTimerRunning; otherwise Update would go on counting.
    ResetPlayerTimer();
    ResetColor();
}

// The glow ends by itself after GLOW_TIME. ResetPlayer can also end it sooner, and hiding it a
// second time does no harm.
void PlayerElements::EnablePlayerGlow() {
    SetShown(glowImageGO, true);
    Invoke("DisablePlayerGlow", GLOW_TIME, [this] { DisablePlayerGlow(); });
}

void PlayerElements::DisablePlayerGlow() {
    SetShown(glowImageGO, false);
}

// The button comes back after GIFT_ICON_TIME, or earlier if ResetPlayer shows it; EnableGiftButton
// then finds it active and does nothing.
void PlayerElements::DisableAndEnableGiftIcon() {
    SetShown(giftButton, false);
    Invoke("EnableGiftButton", GIFT_ICON_TIME, [this] { EnableGiftButton(); });
}

void PlayerElements::EnableGiftButton() {
    Node* button = giftButton.Get();
    if (button != nullptr && !button->ActiveSelf()) button->SetActive(true);
}

// --- last bet

void PlayerElements::AssignTurnAmount(const TableResponseData& e, std::int32_t _pos, bool _rejoin, bool _preAmount) {
    if (const TableResponseDataResponse* entry = EntryAt(e, _pos)) AssignTurnAmount(*entry, _rejoin, _preAmount);
}

// Shows the seat's last bet. The amount field must be present even when preAmount is the one
// shown. The caption follows the stored isBlind, so UpdateDetailsUI has to run first for it to
// match this entry.
void PlayerElements::AssignTurnAmount(const TableResponseDataResponse& entry, bool _rejoin, bool _preAmount) {
    if (!entry.Has("amount")) return;
    SetShown(turnAmountGo, true);
    const std::string& shown = _preAmount ? entry.preAmount : entry.amount;
    // A value that does not parse is logged and the old text stays, while the panel and the
    // caption are still updated.
    if (auto n = ParseInt(shown))
        SetLabel(turnAmountText, TableElements::FormatNumber(*n));
    else
        LogBadValue(_preAmount ? "preAmount" : "amount", shown);

    const bool hindi = IsHindi();
    GameManager* session = GameManager::Instance;
    // Font and caption have to match, as the Hindi strings are written for hindiFont. Without a
    // session IsHindi is false, so English text meets an unchanged font.
    if (turnTypeText != nullptr && session != nullptr)
        turnTypeText->font = hindi ? session->hindiFont : session->englishFont;
    const std::string chaal = hindi ? "cal" : "Chaal";
    const std::string blindCaption = hindi ? "Bla''\x9AN@" : "Blind";
    const std::string blindCount = hindi ? "Bla''\x9AN@ " : "Blind ";
    // The number of blind turns is left out on a rejoin. With isBlind set and blind "2", the
    // caption is "Blind 2" in play and "Blind" after a rejoin; a seat that is not blind gets
    // "Chaal" both times.
    if (_rejoin)
        SetLabel(turnTypeText, isBlind ? blindCaption : chaal);
    else
        SetLabel(turnTypeText, isBlind ? blindCount + entry.blind : chaal);
}

// --- turn timer

void PlayerElements::SetTimerColors(Color fill, Color handle) {
    // A colour set outright ends the alert's flashing.
    if (timerColorSliderImage != nullptr) {
        // The image doubles as the tween id that Update assigns. The tween is killed before the
        // colour is set, or its next step would paint over it.
        KillTweensWithId(GetEngine(), timerColorSliderImage);
        timerColorSliderImage->color = fill;
    }
    if (timerHandleColorSliderImage != nullptr) {
        KillTweensWithId(GetEngine(), timerHandleColorSliderImage);
        timerHandleColorSliderImage->color = handle;
    }
}

// Stops the count and disarms both alerts, but leaves the elapsed time and the slider for
// ResetPlayerTimer.
void PlayerElements::StopTimerFlags() {
    isTimerRunning = false;
    firstTimer = false;
    secondTimer = false;
}

// Both timer calls are needed: ResetPlayerTimer does not touch secondTimer, and StopTimerFlags
// does not clear the slider or the colours. For the local player the table is also told that the
// turn is over.
void PlayerElements::StopTurn() {
    StopTimerFlags();
    ResetPlayerTimer();
    ResetColor();
    TableElements* table = Table();
    if (isLocalPlayer && table != nullptr) table->NotMyTurn();
}

// Sets the clock and slider back to zero and stops any flashing. secondTimer keeps its value here.
void PlayerElements::ResetPlayerTimer() {
    isTimerRunning = false;
    firstTimer = false;
    timer = 0.0f;
    if (timerSlider != nullptr) timerSlider->SetValue(0.0f);
    SetTimerColors(normalColor, normalColor);
    SetShown(turnAnimationGO, false);
}

// Advances the turn clock and fires two alerts as it passes fixed shares of maxTimer. firstTimer
// and secondTimer arm the alerts and are cleared on use, so each fires once per turn; whoever
// starts a turn must set them along with isTimerRunning.
void PlayerElements::Update() {
    if (!isTimerRunning) return;
    timer += static_cast<float>(GetClock().DeltaTime());
    float v = timer;
    if (timerSlider != nullptr) {
        timerSlider->SetValue(timer);
        // The alerts are compared with the value the slider actually holds. Without a slider the
        // raw clock is used, so they still work.
        v = timerSlider->Value();
    }
    SetShown(turnAnimationGO, true);
    const float m = maxTimer;
    // Any older flash on the image is ended first, so the two alerts do not fight over its colour.
    // SetId is what lets SetTimerColors find and stop this tween later.
    auto flash = [this](Image* image, Color from, Color to, double time, int loops) {
        if (image == nullptr) return;
        KillTweensWithId(GetEngine(), image);
        image->color = from;
        ColorTo(*image, to, time).SetLoops(loops, LoopType::Yoyo).SetId(image);
    };
    // The upper bound matters: a long frame that jumps past both thresholds goes straight to the
    // second alert. Ten loops of 0.5 seconds make the first flash last five seconds.
    if (v >= FIRST_ALERT * m && v < SECOND_ALERT * m && firstTimer) {
        // Other seats flash too, but just the local player's turn vibrates and ticks.
        if (isLocalPlayer && AudioManager::Instance != nullptr) {
            AudioManager::Instance->PlayVibration();
            AudioManager::Instance->PlaySound("timer-tick-tok");
        }
        firstTimer = false;
        flash(timerColorSliderImage, Color::Black(), alertColor, 0.5, 10);
        flash(timerHandleColorSliderImage, Color::Black(), alertColor, 0.5, 10);
    } else if (v >= SECOND_ALERT * m && secondTimer) {
        secondTimer = false;
        flash(timerColorSliderImage, alertColor, Color::Black(), 0.15, 50);
        flash(timerHandleColorSliderImage, alertColor, Color::Black(), 0.15, 10);
    } else if (firstTimer && secondTimer) {
        SetTimerColors(normalColor, normalColor);
    }
}

// --- tints

void PlayerElements::Tint(Color tint) {
    for (Image* image : blackStrip)
        if (image != nullptr) image->color = tint;
    for (SpriteRenderer* sprite : blackSprites)
        if (sprite != nullptr) sprite->color = tint;
}

// Dims the seat with the table's pack colour until ResetColor puts the play colour back. Without a
// table both fall back to white.
void PlayerElements::PackColor() {
    TableElements* table = Table();
    Tint(table != nullptr ? table->packColor : Color::White());
}

void PlayerElements::ResetColor() {
    TableElements* table = Table();
    Tint(table != nullptr ? table->playColor : Color::White());
}

// --- winners

void PlayerElements::Winner() {
    if (TableElements* table = Table()) table->UserPackLocally();
    // Comes last so that the winning seat ends in the play colour.
    ResetColor();
}

// Relies on the start pose left by ResetPlayer. The banner grows and turns for one second, waits
// half a second and shrinks for another half, about two seconds in all. A second run without a
// reset would grow without turning, since the rotation is already 0.
void PlayerElements::PlayWinnerBanner() {
    playWinnerAnimation = false;
    SetShown(winGO, true);
    SetShown(winGO_Particles, true);
    if (winnerTextImage == nullptr) return;
    Node& banner = winnerTextImage->GetNode();
    // Ends tweens left from an earlier win, which would otherwise pull the scale and rotation
    // another way.
    KillTweens(banner);
    ScaleTo(banner, 1.0f, 1.0);
    NodeHandle handle = banner.Handle();
    RotateTo(banner, {0.0f, 0.0f, 0.0f}, 1.0).OnComplete([handle] {
        if (Node* n = handle.Get()) ScaleTo(*n, 0.0f, 0.5).SetDelay(0.5);
    });
}

void PlayerElements::Winner_Card(const TableResponseData& e, std::int32_t _pos) {
    if (const TableResponseDataResponse* entry = EntryAt(e, _pos)) Winner_Card(*entry);
}

// The banner plays for any entry, but the winning text needs a msg. When there is one, it replaces
// the last bet, which is hidden.
void PlayerElements::Winner_Card(const TableResponseDataResponse& entry) {
    ResetColor();
    PlayWinnerBanner();
    if (entry.Has("msg")) {
        SetShown(winnerTextGO, true);
        SetShown(turnAmountGo, false);
        SetLabel(winningCardText, entry.msg);
    }
    ResetPlayerTimer();
}

// --- stake token

void PlayerElements::MoveChips(const NodeHandle& _firstPos, const NodeHandle& _lastPos, std::int64_t _totalAmount,
                               std::int64_t _amount) {
    // Without a token to move, the total is applied at once, so the pot is still updated.
    if (chipsCanvasGroup == nullptr) {
        ChipsMovementCallback(_totalAmount);
        return;
    }
    Node& token = chipsCanvasGroup->GetNode();
    // A missing start leaves the token where it is. A missing target makes it stay in place for
    // the same time, so the total still follows at the end.
    if (Node* from = _firstPos.Get()) token.SetWorldPosition(from->WorldPosition());
    chipsCanvasGroup->alpha = 1.0f;
    SetLabel(chipsMovementText, TableElements::FormatNumber(_amount));
    Node* to = _lastPos.Get();
    const Vec3 target = to != nullptr ? to->WorldPosition() : token.WorldPosition();
    ComponentHandle<PlayerElements> self(this);
    // The pot changes when the token arrives, not when it sets off. The token shows _amount, the
    // bet, while _totalAmount is the new pot. The handle covers a seat that is gone before then.
    MoveTo(token, target, CHIPS_MOVE_TIME).SetEase(Ease::OutSine).OnComplete([self, _totalAmount] {
        if (PlayerElements* seat = self.Get()) {
            if (seat->chipsCanvasGroup != nullptr) seat->chipsCanvasGroup->alpha = 0.0f;
            seat->ChipsMovementCallback(_totalAmount);
        }
    });
}

void PlayerElements::ChipsMovementCallback(std::int64_t _totalAmount) {
    if (TableElements* table = Table()) table->SetTotalAmountOnTable(_totalAmount);
}

// Counts from the last shown chips to the current ones, for example from 1000 to 1500. If either
// is zero or unreadable there is no counting, and the current value is written directly.
void PlayerElements::CountWinnings() {
    const std::int64_t from = ParseInt(previousChips).value_or(0);
    const std::int64_t to = ParseInt(chips).value_or(0);
    GameManager* session = GameManager::Instance;
    if (from != 0 && to != 0 && session != nullptr)
        session->CountChipsSinglePlayer(from, to, chipsText);
    else
        SetLabel(chipsText, TableElements::FormatNumber(to));
}

// --- chat and items

void PlayerElements::DisplayChatHead(const std::string& _message) {
    // Drops the pending hide of an earlier message, which would otherwise close the new one too
    // soon. The name must match the one given to Invoke below.
    CancelInvoke("ResetChatHeads");
    TableElements::SetPlayerText(chatText, _message);
    SetShown(chatHeadPanel, true);
    Invoke("ResetChatHeads", CHAT_TIME, [this] { ResetChatHeads(); });
}

// Hides the panel but leaves the text, which DisplayChatHead replaces before showing it again.
void PlayerElements::ResetChatHeads() {
    SetShown(chatHeadPanel, false);
}

// Records this seat's player in the session before the popup opens, so the recipient is known by
// then. The local player's own seat opens the emoji popup, any other seat the gifts.
void PlayerElements::OpenItemsWindow() {
    TableElements::PlaySound("click");
    if (GameManager::Instance != nullptr) GameManager::Instance->secondPlayerNameForGifts = playerID;
    TableElements* table = Table();
    if (table == nullptr) return;
    Animator* popup = isLocalPlayer ? table->emojiGO : table->giftsGO;
    if (popup != nullptr) popup->SetBool("isopen", true);
}

}  // namespace tp
