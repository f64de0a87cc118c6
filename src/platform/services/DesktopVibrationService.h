#pragma once

#include "platform/services/VibrationService.h"

#include <functional>
#include <string_view>

namespace tp {

class Clock;

// A desktop has no motor: a vibration becomes a short notice, a log line and a flag the renderer can show as a
// brief screen nudge (Active) for NOTICE_SECONDS of real time.
class DesktopVibrationService : public VibrationService {
public:
    static constexpr double NOTICE_SECONDS = 0.4;
    using Log = std::function<void(std::string_view line)>;

    explicit DesktopVibrationService(const Clock& clock, Log log = {}) : clock_(clock), log_(std::move(log)) {}

    void Vibrate() override;
    // A vibration's notice is still showing.
    bool Active() const;
    int Count() const { return count_; }

private:
    const Clock& clock_;
    Log log_;
    double until_ = -1.0;
    int count_ = 0;
};

}  // namespace tp
