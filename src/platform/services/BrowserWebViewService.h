#pragma once

#include "platform/services/WebViewService.h"

namespace tp {

class UrlOpenerService;

// The desktop stand-in for the in-app web view: a desktop app has no embedded browser, so showing the view opens
// the loaded address in the system browser (once per load); the frame is kept but has no window to place.
class BrowserWebViewService : public WebViewService {
public:
    // Observer reference: the opener outlives the service.
    explicit BrowserWebViewService(UrlOpenerService& opener) : opener_(opener) {}

    void SetFrame(const Frame& frame) override { frame_ = frame; }
    void Load(const std::string& url) override;
    void Show(bool fade, bool edgeSlide, double seconds) override;
    void Hide() override { shown_ = false; }
    bool IsShown() const override { return shown_; }

    const Frame& CurrentFrame() const { return frame_; }

private:
    UrlOpenerService& opener_;
    Frame frame_;
    std::string url_;
    bool opened_ = false;
    bool shown_ = false;
};

}  // namespace tp
