/*
 * Cycles the dots behind the caption with a repeating call that lasts from OnEnable to OnDisable.
 */
#include "presentation/SelectVariationText.h"

#include <string>

#include "platform/engine/Node.h"
#include "platform/ui/RichText.h"

namespace tp {

void SelectVariationText::Awake() { varText = GetNode().GetComponent<RichText>(); }

void SelectVariationText::OnEnable() {
    Step();
    InvokeRepeating("Step", STEP_TIME, STEP_TIME, [this] { Step(); });
}

void SelectVariationText::OnDisable() { CancelInvoke("Step"); }

void SelectVariationText::Step() {
    std::string caption(CAPTION);
    // Values 0 to 3 give that many dots; at 4 the other branch shows none and resets to 0, so the
    // bare caption stays for two steps.
    if (varNum >= 0 && varNum <= 3) {
        caption.append(static_cast<std::size_t>(varNum), '.');
        ++varNum;
    } else {
        varNum = 0;
    }
    if (varText != nullptr) varText->SetText(caption);
}

}  // namespace tp
