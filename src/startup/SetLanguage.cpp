/*
 * Runs the language switches and the question behind them. ShowStored sets both switches from the
 * stored language and listens to the one that is off; a change there goes through OnCLickToggle to
 * the dialog, whose answer reaches OnAlertCompleteHandler. The callbacks hold a ComponentHandle,
 * since the panel may be gone before they run.
 */
#include "startup/SetLanguage.h"

#include "core/GameManager.h"
#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Node.h"
#include "platform/ui/Toggle.h"
#include "startup/LanguageSetting.h"

#include <string>

namespace tp {

namespace {
Toggle* ToggleOf(const NodeHandle& handle) {
    Node* node = handle.Get();
    return node ? node->GetComponent<Toggle>() : nullptr;
}
}  // namespace

Toggle* SetLanguage::Eng() const { return ToggleOf(engToggle); }
Toggle* SetLanguage::Hi() const { return ToggleOf(hiToggle); }

void SetLanguage::Start() { ShowStored(); }

void SetLanguage::Detach() {
    if (Toggle* t = ToggleOf(attachedTo_); t != nullptr && listenerId_ != 0) t->onValueChanged.RemoveListener(listenerId_);
    attachedTo_ = {};
    listenerId_ = 0;
}

void SetLanguage::ShowStored() {
    // Dropped first, or calling this again after "No" would add a second listener and ask twice.
    Detach();
    Toggle* eng = Eng();
    Toggle* hi = Hi();
    if (eng == nullptr || hi == nullptr) return;
    bool hindi = LanguageSetting::Get() == 1;
    hi->SetIsOnWithoutNotify(hindi);
    eng->SetIsOnWithoutNotify(!hindi);
    Toggle* reacting = hindi ? eng : hi;
    attachedTo_ = hindi ? engToggle : hiToggle;
    listenerId_ = reacting->onValueChanged.AddListener([self = ComponentHandle<SetLanguage>(this)](bool) {
        if (auto* s = self.Get()) s->OnCLickToggle();
    });
}

void SetLanguage::OnCLickToggle() {
    if (GameManager::Instance == nullptr) return;
    auto self = ComponentHandle<SetLanguage>(this);
    GameManager::Instance->OnDialogConfirm(
        std::string(NOTICE_TITLE), std::string(NOTICE_TEXT), "Yes", "No",
        [self] {
            if (auto* s = self.Get()) s->OnAlertCompleteHandler(0);
        },
        [self] {
            if (auto* s = self.Get()) s->OnAlertCompleteHandler(1);
        });
}

void SetLanguage::OnAlertCompleteHandler(int buttonIndex) {
    if (buttonIndex == 0) {
        Toggle* hi = Hi();
        // The Hindi switch as it stands now decides: on stores 1, off or absent stores 0. Stored
        // before quitApp, which ends the app.
        LanguageSetting::Set(hi != nullptr && hi->IsOn() ? 1 : 0);
        if (quitApp) quitApp();
    } else if (buttonIndex == 1) {
        ShowStored();
    }
}

}  // namespace tp
