/*
 * Adds each frame's duration to running real and scaled totals.
 */
#include "platform/engine/Clock.h"

namespace tp {

void Clock::Advance(double realSeconds) {
    // Negated so that NaN also becomes 0.
    if (!(realSeconds > 0.0)) realSeconds = 0.0;
    ++frameCount_;
    unscaledDeltaTime_ = realSeconds;
    realtime_ += realSeconds;
    deltaTime_ = realSeconds * timeScale_;
    time_ += deltaTime_;
}

}  // namespace tp
