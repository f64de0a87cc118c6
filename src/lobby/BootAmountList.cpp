/*
 * Spreads a list of boot amounts over the slot objects of the scene. It first writes texts and
 * locks, then hides the surplus slots and centres the shown ones, so a repeated Fill with fewer
 * amounts leaves no old slot visible.
 */
#include "lobby/BootAmountList.h"

#include "lobby/GetBootAmount.h"
#include "lobby/LobbyKit.h"
#include "platform/engine/Node.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace tp {

void BootAmountList::Fill(const std::vector<std::string>& amounts) {
    for (std::size_t j = 0; j < amounts.size() && j < slots.size(); ++j) {
        Node* node = slots[j].Get();
        GetBootAmount* slot = node != nullptr ? node->GetComponent<GetBootAmount>() : nullptr;
        if (slot == nullptr) continue;
        slot->bootAmount = amounts[j];
        std::string shown = LobbyKit::FormatNumber(LobbyKit::ToInt64(amounts[j]));
        if (slot->bootAmountText != nullptr) slot->bootAmountText->SetText(shown);
        // SetActive(true) would change nothing on a slot that is already active, so its lock is
        // reapplied directly for the new amount.
        if (node->ActiveSelf()) {
            slot->ApplyLock();
        } else {
            node->SetActive(true);
        }
        if (caption != nullptr && j + 1 == amounts.size()) caption->SetText("Bet " + shown + " Only");
    }
    const std::size_t shownCount = std::min(amounts.size(), slots.size());
    for (std::size_t j = 0; j < slots.size(); ++j) {
        Node* node = slots[j].Get();
        if (node == nullptr) continue;
        if (j >= shownCount) {
            node->SetActive(false);
        } else if (slotSpacing > 0) {
            auto* rect = node->GetComponent<RectTransform>();
            // Centres the row on 0: with three slots and a spacing of 100 the positions are -100,
            // 0 and 100; with four they are -150, -50, 50 and 150.
            const float x = (static_cast<float>(j) - (static_cast<float>(shownCount) - 1) / 2.0f) * slotSpacing;
            if (rect != nullptr) rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
        }
    }
}

}  // namespace tp
