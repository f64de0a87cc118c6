#pragma once

#include <string>

namespace tp {

// An in-app web view: a frame on the screen in pixels, an address to load, shown and hidden with a transition.
class WebViewService {
public:
    struct Frame {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
    };

    virtual ~WebViewService() = default;
    virtual void SetFrame(const Frame& frame) = 0;
    virtual void Load(const std::string& url) = 0;
    // fade: fade in; edgeSlide: slide in from the screen's edge; over `seconds`.
    virtual void Show(bool fade, bool edgeSlide, double seconds) = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
};

}  // namespace tp
