#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

class Engine;
class LocalAccountSignInService;

// The window's account chooser for the local sign-in stand-in: while the service waits for an answer, a popup
// above every scene asks for a name and an e-mail address (filled in with the last account of this device).
// "LocalAccountContinue" hands them to the service, which may answer with what to correct; "LocalAccountCancel"
// cancels the sign-in.
class LocalAccountForm : public Component {
public:
    // Above the scenes and the loading overlay (which stays up during a sign-in), below the toasts and dialogs.
    static constexpr int SORTING_ORDER = 500;

    explicit LocalAccountForm(LocalAccountSignInService* service) : service_(service) {}

    // Builds the form's canvas, kept through scene changes.
    static LocalAccountForm* Create(Engine& engine, LocalAccountSignInService* service);

    std::string_view TypeName() const override { return "LocalAccountForm"; }

    void Continue();
    void Cancel();

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Show();
    void ShowError(const std::string& text);

    LocalAccountSignInService* service_;
    NodeHandle popup_, name_, email_, error_;
    bool shown_ = false;
};

}  // namespace tp
