#pragma once

#include "lobby/LobbyServices.h"
#include "platform/engine/Component.h"

#include <string>

namespace tp {

// Starts a support mail to the support mailbox with the player's game id as the subject.
class SendEmailToSupport : public Component {
public:
    explicit SendEmailToSupport(LobbyServices services = {}) : services_(std::move(services)) {}

    void SendEmail();
    // Form-encodes the text for an address, then writes every "+" as "%20".
    static std::string MyEscapeURL(const std::string& text);
    // The mailto link of SendEmail.
    static std::string MailLink(const std::string& mailbox, const std::string& gameId);

    std::string_view TypeName() const override { return "SendEmailToSupport"; }

private:
    LobbyServices services_;
};

}  // namespace tp
