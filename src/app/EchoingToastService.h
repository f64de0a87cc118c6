#pragma once

#include <functional>
#include <string_view>

#include "platform/services/ToastService.h"

namespace tp {

// Hands every toast to the toast on screen and also reports its text, so a test sees what the player saw.
class EchoingToastService : public ToastService {
public:
    using Echo = std::function<void(std::string_view text)>;

    EchoingToastService(ToastService& shown, Echo echo) : shown_(shown), echo_(std::move(echo)) {}

    void Show(const std::string& text, double durationSeconds) override {
        if (echo_) echo_(text);
        shown_.Show(text, durationSeconds);
    }

private:
    ToastService& shown_;
    Echo echo_;
};

}  // namespace tp
