/*
 * Puts one of five tips on a label. Awake fills the list and OnEnable draws from it, so the list
 * must be set before the label is first shown.
 */
#include "lobby/GenerateRandomTips.h"

#include "platform/engine/Node.h"
#include "platform/ui/Text.h"

#include "lobby/LobbyKit.h"
#include "startup/LocalizationManager.h"

namespace tp {

void GenerateRandomTips::Awake() {
    tipText = GetNode().GetComponent<Text>();
    tipMessages = {"Earn free chips by watching Ads.", "Multiply your chips by upto 10x in Slots.",
                   "If you are low in chips, try your luck in limit table.", "Daily free bonus in every 4 hours.",
                   "Purchase Deals and it will save your money."};
    const LocalizationManager* texts = LocalizationManager::instance;
    if (texts == nullptr || !texts->GetIsReady()) return;
    // Checks all the keys before any tip is overwritten, so one missing key keeps the whole
    // English set and the label's font instead of mixing two languages.
    for (std::size_t i = 0; i < tipKeys.size(); ++i) {
        const std::string& value = texts->GetLocalizedValue(tipKeys[i]);
        if (value == texts->missingLocalizedTextString) return;  // an older file: the scene's tips stay
    }
    for (std::size_t i = 0; i < tipKeys.size(); ++i) tipMessages[i] = texts->GetLocalizedValue(tipKeys[i]);
    if (tipText != nullptr) tipText->font = texts->isHindi ? texts->_hiFont : texts->_enFont;
}

void GenerateRandomTips::OnEnable() {
    // Both bounds are inclusive, so 0 to 4 reaches all five tips.
    int index = LobbyKit::Draw(random, 0, 4);
    if (tipText != nullptr && index >= 0 && index < 5) tipText->SetText(tipMessages[static_cast<std::size_t>(index)]);
}

}  // namespace tp
