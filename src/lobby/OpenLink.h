#pragma once

#include "lobby/LobbyServices.h"
#include "platform/engine/Component.h"

namespace tp {

class Button;
class Toggle;

// The terms toggle of the login screen: both login buttons are usable exactly while the terms are accepted.
class OpenLink : public Component {
public:
    explicit OpenLink(LobbyServices services = {}) : services_(std::move(services)) {}

    Button* fblogin = nullptr;
    Button* guestlogin = nullptr;
    Toggle* termsToggle = nullptr;

    void OpenTermsLink();

    std::string_view TypeName() const override { return "OpenLink"; }

protected:
    void Start() override;
    void Update() override;

private:
    LobbyServices services_;
};

}  // namespace tp
