#include "startup/LoadingText.h"

#include "platform/engine/Node.h"
#include "platform/ui/Text.h"

namespace tp {

namespace {
constexpr const char* REPEAT_CALL = "RepeatText";
}

void LoadingText::Awake() { varText = GetNode().GetComponent<Text>(); }

void LoadingText::OnEnable() { InvokeRepeating(REPEAT_CALL, 0.0, PERIOD, [this] { RepeatText(); }); }

void LoadingText::OnDisable() { CancelInvoke(REPEAT_CALL); }

void LoadingText::RepeatText() {
    static constexpr const char* STEPS[] = {"Loading", "Loading.", "Loading..", "Loading..."};
    if (varNum >= 0 && varNum <= 3) {
        if (varText != nullptr) varText->SetText(STEPS[varNum]);
        ++varNum;
    } else {
        if (varText != nullptr) varText->SetText("Loading");
        varNum = 0;
    }
}

}  // namespace tp
