#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <functional>
#include <string_view>

namespace tp {

class Toggle;

// The language switches of the settings panel. Only the switch that is off reacts; a change asks for a restart,
// and "Yes" stores the new language and ends the app, "No" puts both switches back.
class SetLanguage : public Component {
public:
    static constexpr std::string_view NOTICE_TITLE = "Notice.";
    static constexpr std::string_view NOTICE_TEXT =
        "You will need to restart the app if you switch languages. Continue?";

    NodeHandle engToggle;  // Toggle
    NodeHandle hiToggle;   // Toggle
    // Ends the app after a confirmed switch.
    std::function<void()> quitApp;

    void OnCLickToggle();
    // 0 = yes, 1 = no; anything else does nothing.
    void OnAlertCompleteHandler(int buttonIndex);

    std::string_view TypeName() const override { return "SetLanguage"; }

protected:
    void Start() override;

private:
    Toggle* Eng() const;
    Toggle* Hi() const;
    // Both switches to the stored language, and the one that is off reacts.
    void ShowStored();
    void Detach();

    NodeHandle attachedTo_;
    int listenerId_ = 0;
};

}  // namespace tp
