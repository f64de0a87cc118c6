/*
 * Keeps one toast with its deadline, which Current checks on each read.
 */
#include "platform/services/DesktopToastService.h"

#include "platform/engine/Clock.h"

namespace tp {

void DesktopToastService::Show(const std::string& text, double durationSeconds) {
    // A zero or negative duration gives a toast that has already expired.
    toast_ = Toast{text, clock_.RealtimeSinceStartup() + (durationSeconds > 0.0 ? durationSeconds : 0.0)};
}

std::optional<DesktopToastService::Toast> DesktopToastService::Current() const {
    if (toast_ && clock_.RealtimeSinceStartup() < toast_->expiresAt) return toast_;
    return std::nullopt;
}

}  // namespace tp
