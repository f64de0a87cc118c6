/*
 * Shares a text through the device's share service, with or without a chosen target app. The
 * public methods differ only in the text and target they pass on, and Send builds the request for
 * them. WhatsappSharing picks the target by what is installed.
 */
#include "lobby/Sharing.h"

#include "core/URL.h"
#include "platform/services/ShareService.h"
#include "platform/services/UrlOpenerService.h"

namespace tp {

// _textShare is declared before services_, so it is built first and reads downloadUrl before the
// move empties the parameter.
Sharing::Sharing(LobbyServices services)
    : _textShare("Hey! Install Teen Patti Marigold, #1 Card Game. Download now. " + services.downloadUrl),
      services_(std::move(services)) {}

Sharing::~Sharing() {
    // A later instance may have taken over Inst, and that one must stay registered.
    if (Inst == this) Inst = nullptr;
}

void Sharing::Send(const std::string& subject, const std::string& text, const std::string& target) {
    if (services_.share == nullptr) {
        URL::LogError("share: no share sheet on this device");
        return;
    }
    ShareRequest request{subject, text, {}};
    if (!target.empty()) request.targets.push_back(target);
    // The callback captures nothing, so it can run after this component is gone.
    services_.share->Share(request, [](const std::string& result, const std::string& app) {
        URL::DebugPrint("Share result: " + result + ", selected app: " + app);
    });
}

void Sharing::Share(const std::string& title, const std::string& text) { Send(title, text, {}); }

void Sharing::Share() { Send({}, _textShare, {}); }

void Sharing::WhatsappSharing() {
    ShareService* share = services_.share;
    if (share != nullptr && share->IsAppInstalled(WHATSAPP)) {
        Send({}, _textShare, WHATSAPP);
    } else if (share != nullptr && share->IsAppInstalled(WHATSAPP_BUSINESS)) {
        Send({}, _textShare, WHATSAPP_BUSINESS);
    } else if (services_.urlOpener != nullptr) {
        // Also reached when there is no share service, since installed apps cannot be looked up
        // then.
        services_.urlOpener->OpenURL(services_.storePageUrl + WHATSAPP);
    }
}

}  // namespace tp
