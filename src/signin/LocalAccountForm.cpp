/*
 * Shows a popup for choosing a local account and keeps it in step with the sign-in service. Awake
 * builds the controls once and keeps handles to their nodes; LateUpdate then watches whether the
 * service is asking and opens or closes the popup to match. Continue and Cancel only talk to the
 * service and never close the popup themselves, so it disappears when the service stops asking.
 */
#include "signin/LocalAccountForm.h"

#include "platform/engine/ComponentHandle.h"
#include "platform/engine/Engine.h"
#include "platform/services/LocalAccountSignInService.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "signin/LoginPopup.h"

namespace tp {

namespace {

using F = UiFactory;
constexpr Color INK = Color::FromBytes(52, 44, 36);
constexpr Color MUTED = Color::FromBytes(110, 100, 90);
constexpr Color ERROR_RED = Color::FromBytes(198, 40, 40);

// Looks the component up anew on each use. The result is null if the node is gone or lacks that
// component, so callers must test it.
template <class T>
T* Get(const NodeHandle& handle) {
    Node* node = handle.Get();
    return node ? node->GetComponent<T>() : nullptr;
}

}  // namespace

LocalAccountForm* LocalAccountForm::Create(Engine& engine, LocalAccountSignInService* service) {
    Engine::BuildScope scope(engine);
    Node* canvas = F::MakeCanvas(engine, "LocalAccountCanvas", SORTING_ORDER);
    // The form has to outlive the scene it was created in, since a sign-in can be started from
    // more than one scene.
    engine.DontDestroyOnLoad(canvas);
    return canvas->AddComponent<LocalAccountForm>(service);
}

void LocalAccountForm::Awake() {
    LoginPopup* popup = LoginPopup::Make(GetNode(), "LocalAccountPopup", "Sign in with Google", {600, 460},
                                         "panel-light", Color::FromBytes(60, 40, 20));
    Node& panel = *popup->Panel();
    F::MakeLabel(panel, "LocalAccountNote", "Choose the account to play with", 22, {0.5f, 1}, {0, -76}, {520, 32},
                 TextAnchor::MiddleCenter, MUTED);
    F::MakeLabel(panel, "LocalAccountNameLabel", "Name", 22, {0, 1}, {50, -122}, {500, 30}, TextAnchor::MiddleLeft,
                 INK);
    InputField* name = F::MakeInputField(panel, "LocalAccountName", "Your name", {0.5f, 1}, {0, -154}, {500, 56});
    name->characterLimit = 40;
    F::MakeLabel(panel, "LocalAccountEmailLabel", "E-mail", 22, {0, 1}, {50, -222}, {500, 30},
                 TextAnchor::MiddleLeft, INK);
    InputField* email = F::MakeInputField(panel, "LocalAccountEmail", "name@example.com", {0.5f, 1}, {0, -254},
                                          {500, 56});
    email->contentType = InputField::ContentType::EmailAddress;
    // The limit comes from the service's own constant, so the field and the service change
    // together.
    email->characterLimit = static_cast<int>(LocalAccountSignInService::MAX_EMAIL_BYTES);
    Text* error = F::MakeLabel(panel, "LocalAccountError", "", 20, {0.5f, 1}, {0, -324}, {500, 30},
                               TextAnchor::MiddleCenter, ERROR_RED);
    Button* cancel = F::MakeButton(panel, "LocalAccountCancel", "button-gray", "Cancel", {0.5f, 0}, {-130, 32},
                                   {220, 66});
    Button* ok = F::MakeButton(panel, "LocalAccountContinue", "button-blue", "Continue", {0.5f, 0}, {130, 32},
                               {220, 66});
    // Both button listeners capture this handle, so a click cannot reach a form that has been
    // destroyed.
    auto self = ComponentHandle<LocalAccountForm>(this);
    cancel->onClick.AddListener([self] {
        if (auto* form = self.Get()) form->Cancel();
    });
    ok->onClick.AddListener([self] {
        if (auto* form = self.Get()) form->Continue();
    });
    popup_ = popup->GetNode().Handle();
    name_ = name->GetNode().Handle();
    email_ = email->GetNode().Handle();
    error_ = error->GetNode().Handle();
}

void LocalAccountForm::LateUpdate() {
    bool asking = service_ != nullptr && service_->IsAsking();
    // Acts only when the state changes. When asking goes from false to true, Show runs once; later
    // frames return here, so text the player is typing is not overwritten by the last account.
    if (asking == shown_) return;
    shown_ = asking;
    if (asking) {
        Show();
    } else if (auto* popup = Get<LoginPopup>(popup_)) {
        popup->Close();
    }
}

// Needs a service: LateUpdate calls it only after IsAsking has returned true. Without a last
// account both fields are emptied, which also removes what was typed in an earlier attempt.
void LocalAccountForm::Show() {
    auto last = service_->LastAccount();
    if (auto* name = Get<InputField>(name_)) name->SetTextWithoutNotify(last ? last->displayName : std::string());
    if (auto* email = Get<InputField>(email_)) email->SetTextWithoutNotify(last ? last->email : std::string());
    // Clears a message left from the previous sign-in before the popup appears.
    ShowError({});
    if (auto* popup = Get<LoginPopup>(popup_)) popup->Open();
}

void LocalAccountForm::ShowError(const std::string& text) {
    if (auto* label = Get<Text>(error_)) label->SetText(text);
}

void LocalAccountForm::Continue() {
    // A click can come after the request has ended but before LateUpdate closes the popup; it is
    // ignored.
    if (service_ == nullptr || !service_->IsAsking()) return;
    auto* name = Get<InputField>(name_);
    auto* email = Get<InputField>(email_);
    std::string problem = service_->Submit(name ? name->GetText() : std::string(), email ? email->GetText() : std::string());
    // An empty answer clears the message, and any other text is shown while the popup stays open
    // for a correction.
    ShowError(problem);
}

void LocalAccountForm::Cancel() {
    if (service_ != nullptr) service_->Cancel();
}

}  // namespace tp
