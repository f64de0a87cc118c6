/*
 * Turns a link into a confirm dialog whose first button copies the shown text and reports the
 * result in a toast.
 */
#include "app/AddressDialog.h"

#include "platform/services/Clipboard.h"
#include "platform/services/DialogService.h"
#include "platform/services/ToastService.h"

namespace tp {

namespace {
constexpr double TOAST_SECONDS = 2.0;
}

std::string AddressDialog::ShownAddress(const std::string& url) {
    constexpr std::string_view MAILTO = "mailto:";
    if (url.size() < MAILTO.size()) return url;
    std::string scheme = url.substr(0, MAILTO.size());
    // Lowercases ASCII letters only, so "MAILTO:" is recognised too.
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (scheme != MAILTO) return url;
    // For "mailto:abc?x" the '?' is at 10, and 10 - 7 keeps the 3 characters "abc".
    return url.substr(MAILTO.size(), url.find('?') == std::string::npos ? std::string::npos
                                                                       : url.find('?') - MAILTO.size());
}

void AddressDialog::Show(const std::string& url) {
    const bool mail = ShownAddress(url) != url;
    const std::string address = ShownAddress(url);
    // The callback runs later, so it copies the address but relies on this object and its services
    // still being alive.
    dialogs_.ShowConfirm(mail ? "Write to us" : "Open this address", address, "Copy", "Close",
                         [this, address] {
                             toasts_.Show(clipboard_.SetText(address) ? "Copied: " + address
                                                                      : "The clipboard cannot be used here",
                                          TOAST_SECONDS);
                         },
                         {});
}

}  // namespace tp
