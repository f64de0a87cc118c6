/*
 * Animates a waiting caption through a repeating call that runs only between OnEnable and
 * OnDisable.
 */
#include "startup/LoadingText.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"
#include "platform/ui/Text.h"
#include "startup/LanguageSetting.h"

namespace tp {

namespace {
constexpr const char* REPEAT_CALL = "RepeatText";
}

void LoadingText::Awake() { varText = GetNode().GetComponent<Text>(); }

void LoadingText::OnEnable() { InvokeRepeating(REPEAT_CALL, 0.0, PERIOD, [this] { RepeatText(); }); }

void LoadingText::OnDisable() { CancelInvoke(REPEAT_CALL); }

void LoadingText::RepeatText() {
    std::size_t dots = 0;
    // varNum 0 to 3 gives that many dots and moves on; 4 gives none and starts over. Successive
    // calls show 0, 1, 2, 3, 0, 0, 1 dots, so the bare word stays for two calls.
    if (varNum >= 0 && varNum <= 3) {
        dots = static_cast<std::size_t>(varNum);
        ++varNum;
    } else {
        varNum = 0;
    }
    if (varText == nullptr) return;
    const bool hindi = LanguageSetting::Get() == 1 && GameManager::Instance != nullptr;
    if (hindi) varText->font = GameManager::Instance->defaulthindiFont;
    varText->SetText((hindi ? hindiWord : std::string("Loading")) + std::string(dots, '.'));
}

}  // namespace tp
