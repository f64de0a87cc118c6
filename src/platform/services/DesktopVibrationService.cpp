/*
 * Counts and logs each vibration and sets a deadline for its notice; a new one restarts the notice
 * time.
 */
#include "platform/services/DesktopVibrationService.h"

#include "platform/engine/Clock.h"

namespace tp {

void DesktopVibrationService::Vibrate() {
    ++count_;
    until_ = clock_.RealtimeSinceStartup() + NOTICE_SECONDS;
    if (log_) log_("vibrate");
}

bool DesktopVibrationService::Active() const { return until_ >= 0.0 && clock_.RealtimeSinceStartup() < until_; }

}  // namespace tp
