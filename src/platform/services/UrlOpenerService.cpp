/*
 * Decides whether an address may be handed to the device from its characters, its scheme and the
 * start of what follows; it opens nothing.
 */
#include "platform/services/UrlOpenerService.h"

#include <algorithm>
#include <cctype>

namespace tp {

bool UrlOpenerService::IsOpenable(const std::string& url) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return false;
    }
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "mailto") return url.size() > colon + 1;
    // http(s) needs a host after "//".
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3 &&
           url[colon + 3] != '/';
}

}  // namespace tp
