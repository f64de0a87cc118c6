/*
 * Sends each link of the settings view through one check, so a missing opener or an empty address
 * is logged.
 */
#include "lobby/Settings.h"

#include "core/URL.h"
#include "platform/services/UrlOpenerService.h"

namespace tp {

void Settings::Open(const std::string& address) const {
    if (services_.urlOpener == nullptr || address.empty()) {
        URL::LogError("settings: no address or no browser for the link");
        return;
    }
    services_.urlOpener->OpenURL(address);
}

}  // namespace tp
