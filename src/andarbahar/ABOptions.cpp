/*
 * Steps two independent positions through one shared list of stakes and keeps the labels, button
 * states and amounts in line with them. A press goes through Step to UpdateOptions, which ends by
 * calling onSelectionChanged, so the listener reads amounts already refreshed. Both amounts are 0
 * until the list is filled and UpdateOptions runs.
 */
#include "andarbahar/ABOptions.h"

#include "core/CommanUtility.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace tp {

void ABOptions::Awake() {
    Inst = this;
    andarIndex = 0;
    baharIndex = 0;
}

void ABOptions::OnDestroy() {
    if (Inst == this) Inst = nullptr;
}

void ABOptions::OnAndarBtnClick(std::string_view str) {
    Step(andarIndex, str);
}

void ABOptions::OnBaharBtnClick(std::string_view str) {
    Step(baharIndex, str);
}

void ABOptions::OnOptionBtnClick(std::string_view str) {
    (void)str;
}

void ABOptions::ResetOptions() {
    andarIndex = 0;
    baharIndex = 0;
    AB_Amount_list = {10, 20, 30, 40, 50, 100};
    UpdateOptions();
    if (_options != nullptr) _options->interactable = false;
}

// A press at either end moves nothing but still refreshes: with six stakes last is 5, so "plus" at
// 5 stays at 5. An empty list gives last = -1, which blocks "plus" at 0.
void ABOptions::Step(int& index, std::string_view str) {
    const int last = static_cast<int>(AB_Amount_list.size()) - 1;
    if (str == "minus" && index > 0) --index;
    if (str == "plus" && index < last) ++index;
    UpdateOptions();
}

void ABOptions::UpdateOptions() {
    if (AB_Amount_list.empty()) return;
    const int last = static_cast<int>(AB_Amount_list.size()) - 1;
    // Holds the positions inside a list that has become shorter: position 5 in a list of three
    // becomes 2.
    andarIndex = std::min(andarIndex, last);
    baharIndex = std::min(baharIndex, last);
    _andaramount = AB_Amount_list[static_cast<std::size_t>(andarIndex)];
    _baharamount = AB_Amount_list[static_cast<std::size_t>(baharIndex)];
    if (andar_Txt != nullptr) andar_Txt->SetText(CommanUtility::FormatNumber(static_cast<double>(_andaramount)));
    if (bahar_Txt != nullptr) bahar_Txt->SetText(CommanUtility::FormatNumber(static_cast<double>(_baharamount)));
    auto usable = [](Button* button, bool on) {
        if (button != nullptr) button->SetInteractable(on);
    };
    usable(andarBtns[0], andarIndex != 0);
    usable(andarBtns[1], andarIndex != last);
    usable(baharBtns[0], baharIndex != 0);
    usable(baharBtns[1], baharIndex != last);
    if (onSelectionChanged) onSelectionChanged();
}

}  // namespace tp
