/*
 * Builds a mailto link whose subject carries the player's game id and hands it to the URL opener.
 */
#include "lobby/SendEmailToSupport.h"

#include "core/GameManager.h"
#include "core/URL.h"
#include "platform/services/UrlOpenerService.h"

#include <cctype>

namespace tp {

std::string SendEmailToSupport::MyEscapeURL(const std::string& text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string formEncoded;
    // The bytes are taken as unsigned because std::isalnum needs a non-negative value and the
    // shift below must give an index from 0 to 15. Byte 0xC3 gives "%C3": 0xC3 >> 4 is 12, "C",
    // and 0xC3 & 15 is 3.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            formEncoded += static_cast<char>(c);
        } else if (c == ' ') {
            formEncoded += '+';
        } else {
            formEncoded += '%';
            formEncoded += HEX[c >> 4];
            formEncoded += HEX[c & 15];
        }
    }
    // A plus sign in the text is already "%2B" by now, so each "+" left stands for a space. "ID :
    // 7" becomes "ID+%3A+7" and then "ID%20%3A%207".
    std::string out;
    for (char c : formEncoded) out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

std::string SendEmailToSupport::MailLink(const std::string& mailbox, const std::string& gameId) {
    return "mailto:" + mailbox + "?subject=" + MyEscapeURL("Game ID : " + gameId) + "&body=" + MyEscapeURL("");
}

void SendEmailToSupport::SendEmail() {
    GameManager* session = GameManager::Instance;
    if (services_.urlOpener == nullptr || services_.supportMail.empty()) {
        URL::LogError("support mail: no mailbox or no mail app");
        return;
    }
    services_.urlOpener->OpenURL(MailLink(services_.supportMail, session != nullptr ? session->id : std::string()));
}

}  // namespace tp
