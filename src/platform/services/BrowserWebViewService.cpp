#include "platform/services/BrowserWebViewService.h"

#include "platform/services/UrlOpenerService.h"

namespace tp {

void BrowserWebViewService::Load(const std::string& url) {
    url_ = url;
    opened_ = false;
    // A view already on screen shows the new page at once, as the phone's does.
    if (shown_) Show(false, false, 0.0);
}

void BrowserWebViewService::Show(bool, bool, double) {
    shown_ = true;
    if (opened_ || url_.empty()) return;
    opened_ = opener_.OpenURL(url_);
}

}  // namespace tp
