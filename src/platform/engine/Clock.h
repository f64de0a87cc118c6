#pragma once

#include <cstdint>

namespace tp {

// The engine's time. It never reads the wall clock: the app or the test hands each frame's real duration to
// Engine::Step, which advances this clock once at the start of the frame. Scaled time follows TimeScale; real
// time does not.
class Clock {
public:
    // Scaled seconds since the engine started, at the current frame.
    double Time() const { return time_; }
    // Scaled duration of the current frame.
    double DeltaTime() const { return deltaTime_; }
    double TimeScale() const { return timeScale_; }
    // Negative scales are treated as 0.
    void SetTimeScale(double scale) { timeScale_ = scale < 0.0 ? 0.0 : scale; }

    double RealtimeSinceStartup() const { return realtime_; }
    double UnscaledDeltaTime() const { return unscaledDeltaTime_; }

    // Frames begun so far; 0 before the first Step, 1 during the first frame.
    std::uint64_t FrameCount() const { return frameCount_; }

    // Begins a frame of realSeconds (negative durations count as 0).
    void Advance(double realSeconds);

private:
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    double timeScale_ = 1.0;
    double realtime_ = 0.0;
    double unscaledDeltaTime_ = 0.0;
    std::uint64_t frameCount_ = 0;
};

}  // namespace tp
