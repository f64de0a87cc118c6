#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

#include <string_view>

namespace tp {

// The sign-in / sign-out button of the settings panel: a guest signs in with Google from here; a Google player
// signs out and goes back to the login scene, which then waits for a button.
class CheckFacebookLoginButtonInSettingsPanel : public Component {
public:
    static constexpr std::string_view SIGN_OUT_HINDI = "lagAa\xC2\xA3$";
    static constexpr std::string_view SIGN_OUT_ENGLISH = "Sign out with Google";
    static constexpr std::string_view SIGN_IN_HINDI = "gugl kneK$ kre -";
    static constexpr std::string_view SIGN_IN_ENGLISH = "Sign in with Google";

    NodeHandle fbLoginText;  // scene data: the plain-text label of the button

    std::string_view TypeName() const override { return "CheckFacebookLoginButtonInSettingsPanel"; }

    void SettingsLogin();
    // Writes the caption for the current kind of account.
    void RefreshText();

protected:
    void OnEnable() override { RefreshText(); }
};

}  // namespace tp
