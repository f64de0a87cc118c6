#pragma once

#include "platform/services/ToastService.h"

#include <optional>

namespace tp {

class Clock;

// The in-window toast: keeps the current text and when it expires, on the engine's real-time clock, for the
// renderer to draw. A new toast replaces the one on screen.
class DesktopToastService : public ToastService {
public:
    struct Toast {
        std::string text;
        double expiresAt = 0.0;  // Clock::RealtimeSinceStartup at which it disappears
    };

    explicit DesktopToastService(const Clock& clock) : clock_(clock) {}

    void Show(const std::string& text, double durationSeconds) override;
    // The toast on screen now, if any.
    std::optional<Toast> Current() const;

private:
    const Clock& clock_;
    std::optional<Toast> toast_;
};

}  // namespace tp
