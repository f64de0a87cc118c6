/*
 * Starts with the terms accepted and then, on every update, copies the toggle's state to the login
 * buttons.
 */
#include "lobby/OpenLink.h"

#include "lobby/LobbyKit.h"
#include "platform/services/UrlOpenerService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace tp {

void OpenLink::Start() {
    if (termsToggle != nullptr) termsToggle->SetIsOn(true);
}

void OpenLink::Update() {
    // Without a toggle the terms count as not accepted, so both buttons stay disabled.
    bool accepted = termsToggle != nullptr && termsToggle->IsOn();
    if (fblogin != nullptr) fblogin->SetInteractable(accepted);
    if (guestlogin != nullptr) guestlogin->SetInteractable(accepted);
}

void OpenLink::OpenTermsLink() {
    // Only the page depends on the opener and the address; the sound and the event follow in any
    // case.
    if (services_.urlOpener != nullptr && !services_.privacyUrl.empty()) services_.urlOpener->OpenURL(services_.privacyUrl);
    LobbyKit::Play("click");
    LobbyKit::Event("Terms Page");
}

}  // namespace tp
