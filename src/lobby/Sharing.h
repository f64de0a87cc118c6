/*
 * Declares the component that shares the app's invitation text. The live instance is reached
 * through Inst, which Awake sets and the destructor clears.
 */
#pragma once

#include "lobby/LobbyServices.h"
#include "platform/engine/Component.h"

#include <string>

namespace tp {

// Sharing through the device's share sheet, or straight to WhatsApp (or WhatsApp Business) when installed.
class Sharing : public Component {
public:
    static inline Sharing* Inst = nullptr;
    // The package ids serve both as the name to look up and as the share target.
    static constexpr const char* WHATSAPP = "com.whatsapp";
    static constexpr const char* WHATSAPP_BUSINESS = "com.whatsapp.w4b";

    explicit Sharing(LobbyServices services = {});
    ~Sharing() override;

    // Must stay declared above services_, because the constructor builds it from the parameter
    // that services_ then moves from.
    std::string _textShare;

    void Share(const std::string& title, const std::string& text);
    void Share();
    void FBShare() { Share(); }
    void WhatsappSharing();

    std::string_view TypeName() const override { return "Sharing"; }

protected:
    void Awake() override { Inst = this; }

private:
    void Send(const std::string& subject, const std::string& text, const std::string& target);
    LobbyServices services_;
};

}  // namespace tp
