#pragma once

#include <string>

namespace tp {

// Hands an address to the device (browser, store page, mail draft). Only http, https and mailto addresses are
// opened; anything else is refused and false returned.
class UrlOpenerService {
public:
    virtual ~UrlOpenerService() = default;
    virtual bool OpenURL(const std::string& url) = 0;

    // The scheme is http, https or mailto (any case) and the address has no control characters or spaces.
    static bool IsOpenable(const std::string& url);
};

}  // namespace tp
