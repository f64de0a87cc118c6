/*
 * Keeps the text and duration of each toast in call order and shows nothing, so a test can read
 * the list back and empty it between steps.
 */
#pragma once

#include "platform/services/ToastService.h"

#include <vector>

namespace tp {

// Test twin: records every toast in order.
class ScriptedToastService : public ToastService {
public:
    struct Shown {
        std::string text;
        double durationSeconds = 0.0;
    };

    void Show(const std::string& text, double durationSeconds) override { shown_.push_back({text, durationSeconds}); }
    const std::vector<Shown>& ShownToasts() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
};

}  // namespace tp
