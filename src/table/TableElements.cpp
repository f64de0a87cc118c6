/*
 * Drives the table-wide part of the scene by switching nodes, labels, buttons and popup animators
 * that the scene supplies. Awake starts from a full reset, and the same reset clears the table
 * between games. Seat states and button presses then call in to swap the bottom area, change the
 * stake or open popups, while Update advances the two time sliders from flags that those calls
 * set. Player chips, blind state and credits are read from the GameManager session at the moment
 * of use. Missing scene parts are skipped, and a missing session has fallbacks.
 */
#include "table/TableElements.h"

#include "core/GameManager.h"
#include "core/NumberFormat.h"
#include "core/URL.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/services/ShareService.h"
#include "platform/tween/Tweening.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextParser.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTweens.h"
#include "presentation/AudioManager.h"
#include "store/InAppValues.h"
#include "table/Cards.h"

#include <cstdio>

namespace tp {

namespace {

constexpr const char* POPUP_FLAG = "isopen";

void SetShown(const NodeHandle& handle, bool shown) {
    if (Node* node = handle.Get()) node->SetActive(shown);
}

// A missing node counts as hidden.
bool IsShown(const NodeHandle& handle) {
    Node* node = handle.Get();
    return node != nullptr && node->ActiveSelf();
}

void SetUsable(Button* button, bool usable) {
    if (button != nullptr) button->SetInteractable(usable);
}

// The relay is switched together with its button, so it does not stay enabled on a button that
// takes no press.
void SetUsable(Button* button, EventTrigger* relay, bool usable) {
    SetUsable(button, usable);
    if (relay != nullptr) relay->SetEnabled(usable);
}

void SetLabel(Text* label, const std::string& text) {
    if (label != nullptr) label->SetText(text);
}

void TurnOff(Toggle* toggle) {
    if (toggle != nullptr && toggle->IsOn()) toggle->SetIsOn(false);
}

// One UTF-8 character starts at a byte that is not a continuation byte.
std::string CutToBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // The byte at the cut is the first one dropped, and it exists because the text is longer than
    // the limit. With a limit of 200 and a two-byte character at bytes 199 and 200, byte 200 is a
    // continuation, so the cut moves back to 199 and drops the whole character.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

}  // namespace

// --- helpers

bool TableElements::IsCappedTable(std::string_view type) {
    // An unknown or empty type counts as uncapped, so MyTurn then lets the chips alone decide
    // whether a raise is possible.
    return type == "limit" || type == "variation_limit" || type == "private" || type == "OLC";
}

int TableElements::InfoPageOf(std::string_view type) {
    if (type == "limit" || type == "nolimit" || type == "private") return 1;
    if (type == "variation_limit" || type == "variation_nolimit") return 0;
    if (type == "OLC") return 2;
    return -1;
}

std::string TableElements::CountdownText(float seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%05.2f", static_cast<double>(seconds));
    return buffer;
}

std::string TableElements::FormatNumber(std::int64_t num) {
    const GameManager* session = GameManager::Instance;
    if (session != nullptr && session->format != nullptr) return session->format->FormatNumber(num);
    return NumberFormat().FormatNumber(num);
}

std::string TableElements::FormatNumberOnTable(std::int64_t num) {
    const GameManager* session = GameManager::Instance;
    if (session != nullptr && session->format != nullptr) return session->format->FormatNumberOnTable(num);
    return NumberFormat().FormatNumberOnTable(num);
}

void TableElements::PlaySound(const std::string& name) {
    if (AudioManager::Instance != nullptr) AudioManager::Instance->PlaySound(name);
}

void TableElements::SetPlayerText(Text* label, std::string_view text) {
    if (label == nullptr) return;
    // Cutting comes first, which bounds the text that the repeated stripping below has to scan.
    std::string shown = CutToBytes(text, MAX_PLAYER_TEXT_BYTES);
    if (label->SupportsRichText()) {
        // Taking tags out can join the pieces of a nested tag into a new one, so repeat until none is left.
        for (std::string stripped = RichTextParser::StripTags(shown); stripped != shown;
             stripped = RichTextParser::StripTags(shown))
            shown = std::move(stripped);
    }
    label->SetText(std::move(shown));
}

// --- creation and reset

void TableElements::Awake() {
    ResetTableElements();
    _cards = GetEngine().FindObjectOfType<Cards>(true);
    CloseLeaveCanvas();
    CloseChatCanvas();
    DisableLoadingButtons();
    // The switch button stays unusable for the first two seconds of the scene, until the delayed
    // InvokeSwitch enables it.
    OffSwitchButton();
    OnSwitchButton(2.0f);
}

void TableElements::ResetTableElements() {
    isGamePlaying = false;
    SetShown(totalAmountOnTableGO, false);
    SetShown(tableInfoGO, true);
    totalAmountOnTable = 0;
    SetLabel(totalAmountOnTableText, "");

    // Only the toggles that are on are switched, so no other one reports a change.
    TurnOff(chaalButtonToggle);
    TurnOff(packButtonToggle);
    TurnOff(showButtonToggle);

    SetShown(variationTableCodeGO, false);

    if (privateTableCodeText != nullptr) {
        privateTableCodeText->alignment = TextAnchor::MiddleCenter;
        // A private table keeps its code on the label across resets, since the code still applies
        // to the next game.
        if (tableType != "private") privateTableCodeText->SetText("");
    }

    Engine& engine = GetEngine();
    if (Node* amountCopy = engine.FindWithTag("TAmount", true)) amountCopy->Destroy();
    for (Node* effect : engine.FindAllWithTag("SideShowTag"))
        effect->Destroy();
    // This node is only hidden, not destroyed like the tagged ones above, so it remains in the
    // scene.
    if (Node* force = engine.FindWithTag("ForceSideShowTag", true); force != nullptr && force->ActiveSelf())
        force->SetActive(false);

    CloseSelectVariationCanvas();
    SetShown(userShowGO, false);

    // Both labels return to the blind wording; without a session to convert the language, plain
    // English is used.
    if (GameManager* session = GameManager::Instance) {
        session->LanguageConverter(chaalButtonText, "Bla''\x9AN@", "Blind");
        session->LanguageConverter(chaalToggleText, "Bla''\x9AN@", "Blind");
    } else {
        SetLabel(chaalButtonText, "Blind");
        SetLabel(chaalToggleText, "Blind");
    }

    SetShown(chaalMenuGO, false);
    SetShown(chaalNONMenuGO, false);
    SetShown(sideShowPanelGO, false);
    isSideShowSliderOn = false;

    DisableLoadingButtons();
    SetLabel(tableMessageText, "");
    // Runs last and settles the bottom area: table info shown, both bars and the side-show panel
    // hidden.
    UserPackLocally();
}

// --- switch-table button

void TableElements::InvokeSwitch() {
    SetUsable(switchButton, true);
}

void TableElements::OnSwitchButton(float _delay) {
    Invoke("InvokeSwitch", _delay, [this] { InvokeSwitch(); });
}

void TableElements::OffSwitchButton() {
    SetUsable(switchButton, false);
}

// --- busy covers

void TableElements::EnableLoadingButtons(bool _buttonLoading, bool _blindParticle, bool _showParticle,
                                         bool _packParticle, bool _forceParticle) {
    // One flag covers all four buttons together, while each particle has its own. Passing true,
    // true, false, false, false blocks every button but shows the particle on the blind one only.
    SetShown(loadingBlindButton, _buttonLoading);
    SetShown(loadingShowButton, _buttonLoading);
    SetShown(loadingPackButton, _buttonLoading);
    SetShown(loadingForceButton, _buttonLoading);
    SetShown(loadingBlindParticle, _blindParticle);
    SetShown(loadingShowParticle, _showParticle);
    SetShown(loadingPackParticle, _packParticle);
    SetShown(loadingForceParticle, _forceParticle);
}

void TableElements::DisableLoadingButtons() {
    EnableLoadingButtons(false, false, false, false, false);
}

// --- pot

void TableElements::ShowTableAmount(std::int64_t _amount) {
    // Stored before any display work, so GetTotalAmountOnTable can test the new value as soon as
    // this returns.
    totalAmountOnTable = _amount;
    GameManager* session = GameManager::Instance;
    if (session == nullptr) {
        SetLabel(totalAmountOnTableText, FormatNumberOnTable(_amount));
        return;
    }
    // With a session the label is handed to its CountChips together with the session's own running
    // amount, not the field of the same name in this class.
    session->CountChips(session->tempTotalAmountOnTable, _amount, totalAmountOnTableText, _amount);
}

void TableElements::SetTotalAmountOnTable(std::int64_t _amount) {
    ShowTableAmount(_amount);
    if (chipsBounceAnim != nullptr) chipsBounceAnim->SetTrigger("bounce");
}

void TableElements::GetTotalAmountOnTable(std::int64_t _amount) {
    ShowTableAmount(_amount);
    // A pot of zero does not reveal a hidden display, so it first appears with a positive amount.
    if (!IsShown(totalAmountOnTableGO) && totalAmountOnTable > 0) SetShown(totalAmountOnTableGO, true);
}

void TableElements::DisableEmojis() {
    for (Node* item : GetEngine().FindAllWithTag("items_emojis", true))
        item->Destroy();
}

// --- the local player's bottom area

void TableElements::SetBottomArea(bool chaalMenu, bool chaalNONMenu, bool tableInfo) {
    // The three areas share one place on screen. Each caller passes exactly one true, and a new
    // caller should keep to that.
    SetShown(chaalMenuGO, chaalMenu);
    SetShown(chaalNONMenuGO, chaalNONMenu);
    SetShown(tableInfoGO, tableInfo);
}

void TableElements::MyTurn() {
    GameManager* session = GameManager::Instance;
    // Without a session the chips count as zero, so any positive stake leaves the action buttons
    // unusable.
    const std::int64_t chips = session != nullptr ? session->localPlayerChips : 0;
    const bool blind = session != nullptr && session->isBlind;
    const std::int64_t credits = session != nullptr ? session->localPlayerForceSideshow : 0;

    // Raising doubles the stake, so the chips must cover twice the amount: with an amount of 100,
    // 150 chips allow a stake but no raise. On a capped table with a limit of 400, a blind player
    // may raise from 100 (200 is below 400) but not from 200, while a seen player may raise from
    // any amount below 400.
    bool canRaise = chips >= 2 * amount;
    if (canRaise && IsCappedTable(tableType)) canRaise = blind ? 2 * amount < maxChaalLimit : amount < maxChaalLimit;
    SetUsable(increaseButton, canRaise);
    // Nothing has been raised yet at the start of a turn, so there is nothing to lower.
    SetUsable(decreaseButton, false);

    const bool canStake = chips >= amount;
    SetUsable(chaalButton, chaalButtonEvent, canStake);
    SetUsable(showButton, showButtonEvent, canStake);
    // A forced side show needs both the chips for the stake and enough credits for its deduction.
    SetUsable(forcesideshowButton, forcesideshowButtonEvent, canStake && credits >= forceDeduct);

    SetBottomArea(true, false, false);
    SetShown(sideShowPanelGO, false);
}

void TableElements::NotMyTurn() {
    SetBottomArea(false, true, false);
    SetShown(sideShowPanelGO, false);
}

// Unlike NotMyTurn, this leaves the side-show panel untouched, so a question on screen is not
// closed by it.
void TableElements::NotMyTurnSS() {
    SetBottomArea(false, true, false);
}

// The pre-selection bar stays visible along with the panel. The slider flag is not set here, so
// opening the panel does not by itself start its timer.
void TableElements::OpenSideShowPanel() {
    SetBottomArea(false, true, false);
    SetShown(sideShowPanelGO, true);
}

// Clearing the flag makes Update return the slider to zero on its next frame.
void TableElements::CloseSideShowPanel() {
    NotMyTurn();
    isSideShowSliderOn = false;
}

void TableElements::UserPackLocally() {
    SetBottomArea(false, false, true);
    SetShown(sideShowPanelGO, false);
}

// --- raise and lower

void TableElements::ShowTempAmount() {
    SetLabel(amountText, FormatNumberOnTable(tempAmount));
}

void TableElements::IncreaseAmount() {
    PlaySound("click");
    GameManager* session = GameManager::Instance;
    const std::int64_t chips = session != nullptr ? session->localPlayerChips : 0;
    // Starting from amount 100, multiplier 1 and 500 chips, a press makes the multiplier 2 and the
    // shown amount 200, and lowering becomes possible. With fewer than 200 chips nothing is
    // doubled. In both cases the increase button goes off afterwards.
    if (chips >= 2 * amount) {
        const bool blind = session != nullptr && session->isBlind;
        const bool withinLimit =
            !IsCappedTable(tableType) || (blind ? amount < maxTableLimit / 2 : amount < maxTableLimit);
        // The server takes a multiplier of 1 or 2 only: one doubling per turn on every table.
        if (withinLimit && amountMultiplier < 2) {
            amountMultiplier = 2;
            tempAmount *= 2;
            ShowTempAmount();
        }
        if (amountMultiplier > 1) SetUsable(decreaseButton, true);
    }
    SetUsable(increaseButton, false);
}

void TableElements::DecreaseAmount() {
    PlaySound("click");
    if (amountMultiplier > 1) {
        amountMultiplier -= 1;
        // Undoes the doubling exactly: 200 goes back to 100 and the multiplier from 2 to 1. The
        // increase button is usable again and, with nothing left to undo, the decrease button is
        // switched off below.
        tempAmount /= 2;
        ShowTempAmount();
        SetUsable(increaseButton, true);
        if (amountMultiplier > 1) return;
    }
    SetUsable(decreaseButton, false);
}

void TableElements::ResetAmountMultiplier(std::int64_t _amount) {
    (void)_amount;
    // A multiplier of 1 is what lets IncreaseAmount double once more. The shown amount is not
    // touched here.
    amountMultiplier = 1;
    DisableLoadingButtons();
}

// --- popups

void TableElements::SetPopup(Animator* popup, bool open, const char* sound) {
    // A null sound moves the popup silently, as the variation popup does because it is also closed
    // by resets and by the end of its countdown.
    if (sound != nullptr) PlaySound(sound);
    if (popup != nullptr) popup->SetBool(POPUP_FLAG, open);
}

void TableElements::CloseEmojiPopup() {
    SetPopup(emojiGO, false, "close-popup");
}

void TableElements::CloseGiftPopup() {
    SetPopup(giftsGO, false, "close-popup");
}

void TableElements::OpenSettingCanvas() {
    if (GameManager::Instance != nullptr) GameManager::Instance->OpenSettingCanvas();
}

void TableElements::OpenLeaveCanvas() {
    SetPopup(leaveCanvas, true, "click");
}

void TableElements::CloseLeaveCanvas() {
    SetPopup(leaveCanvas, false, "close-popup");
}

void TableElements::OpenSelectVariationCanvas() {
    PlaySound("click");
    // The slider itself holds the remaining time: it is filled here and Update drains it, so
    // opening again restarts the countdown from the full length.
    if (variationSliderValue != nullptr) variationSliderValue->SetValue(variationSliderValue->MaxValue());
    SetPopup(selectVariationCanvas, true, nullptr);
    isVariation = true;
    isColorChanging = true;
}

// Only the popup closes; isVariation is left as it is, so a running countdown goes on until Update
// ends it.
void TableElements::CloseSelectVariationCanvas() {
    SetPopup(selectVariationCanvas, false, nullptr);
}

void TableElements::OpenTableInfoPanelCanvas() {
    SetPopup(mainTableInfoPanel, true, "click");
    // A table type without a page gives -1, which matches no index, so all pages are hidden. For
    // "OLC" page 2 is shown and pages 0 and 1 are hidden.
    const int page = InfoPageOf(tableType);
    for (std::size_t i = 0; i < tableInfoPanels.size(); ++i)
        SetShown(tableInfoPanels[i], static_cast<int>(i) == page);
}

void TableElements::CloseTableInfoPanelCanvas() {
    SetPopup(mainTableInfoPanel, false, "close-popup");
}

void TableElements::OpenChatCanvas() {
    SetPopup(chatCanvas, true, "click");
}

void TableElements::CloseChatCanvas() {
    SetPopup(chatCanvas, false, "close-popup");
}

void TableElements::OpenInApp() {
    GameManager* session = GameManager::Instance;
    if (session != nullptr && session->inAppValuesCanvas != nullptr) session->inAppValuesCanvas->PackageListing();
}

void TableElements::SharePCode() {
    // A code not received yet would send an invitation nobody can use.
    if (privateTableCode.empty()) {
        URL::DebugPrint("No private table code to share");
        return;
    }
    if (services_.share == nullptr) {
        URL::LogError("share: no share sheet on this device");
        return;
    }
    ShareRequest request{SHARE_TITLE, SHARE_TEXT_START + privateTableCode + SHARE_TEXT_END + services_.downloadUrl, {}};
    // The outcome is only logged; nothing on the table depends on whether the player really
    // shared.
    services_.share->Share(request, [](const std::string& result, const std::string& app) {
        URL::DebugPrint("Share result: " + result + ", selected app: " + app);
    });
}

// --- every frame

void TableElements::Update() {
    const auto dt = static_cast<float>(GetClock().DeltaTime());
    // While the flag is on the slider climbs by the frame time, so its value is the seconds
    // passed; otherwise it is held at zero, ready for the next question.
    if (sideShowSlider != nullptr) sideShowSlider->SetValue(isSideShowSliderOn ? sideShowSlider->Value() + dt : 0.0f);

    if (!isVariation || variationSliderValue == nullptr) return;
    variationSliderValue->SetValue(variationSliderValue->Value() - dt);
    const float left = variationSliderValue->Value();
    SetLabel(valriationSliderText, CountdownText(left));
    // isColorChanging lets the endless pulse start once per countdown. Without it, each frame of
    // the last three seconds would add another looping tween. From a start of 10 seconds, the
    // pulse begins after about 7.
    if (left <= 3.0f && isColorChanging) {
        if (variationSliderImage != nullptr) {
            ColorTo(*variationSliderImage, variationSliderHighlitedColor, 0.4)
                .SetEase(Ease::OutBack)
                .SetLoops(-1, LoopType::Restart)
                .SetId(variationSliderImage);
        }
        isColorChanging = false;
    } else if (left > 3.0f && variationSliderImage != nullptr) {
        // Above three seconds the normal colour is restored and a pulse left over from the
        // previous countdown is ended, as it loops without an end of its own.
        variationSliderImage->color = variationSliderNormalColor;
        KillTweensWithId(GetEngine(), variationSliderImage);
    }
    if (left <= 0.0f) {
        // Ends the countdown, so later frames return early, and arms the pulse again for the next
        // one.
        isVariation = false;
        isColorChanging = true;
        // The server chooses by itself once the time is up; a choice made later would be ignored.
        CloseSelectVariationCanvas();
    }
}

}  // namespace tp
