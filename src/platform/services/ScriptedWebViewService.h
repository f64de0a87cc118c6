/*
 * Stands in for a web view by storing what it is told: the latest frame, the addresses loaded so
 * far and the arguments of each Show call, all open to the test through the getters.
 */
#pragma once

#include "platform/services/WebViewService.h"

#include <vector>

namespace tp {

// Test twin: records the frame, the loaded addresses and how the view was shown.
class ScriptedWebViewService : public WebViewService {
public:
    struct Showing {
        bool fade = false;
        bool edgeSlide = false;
        double seconds = 0.0;
    };

    void SetFrame(const Frame& frame) override { frame_ = frame; }
    void Load(const std::string& url) override { loaded_.push_back(url); }
    void Show(bool fade, bool edgeSlide, double seconds) override {
        shown_ = true;
        showings_.push_back({fade, edgeSlide, seconds});
    }
    // Hiding only drops the flag; the recorded addresses and showings stay, so a test can still
    // read them afterwards.
    void Hide() override { shown_ = false; }
    bool IsShown() const override { return shown_; }

    const Frame& CurrentFrame() const { return frame_; }
    const std::vector<std::string>& Loaded() const { return loaded_; }
    const std::vector<Showing>& Showings() const { return showings_; }

private:
    Frame frame_;
    std::vector<std::string> loaded_;
    std::vector<Showing> showings_;
    bool shown_ = false;
};

}  // namespace tp
