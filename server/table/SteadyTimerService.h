#pragma once

#include "server/table/TimerService.h"

#include <functional>
#include <memory>
#include <thread>

namespace tp::server {

// The tables' clock in play: the steady clock, with every due callback handed to `post` (the logic loop's Post)
// and run there. A timer thread only waits for the next deadline. After, Cancel and the callbacks belong to the
// logic thread, so a cancelled timer never runs, even when its deadline has already passed.
class SteadyTimerService : public TimerService {
public:
    using Poster = std::function<void(std::function<void()>)>;

    explicit SteadyTimerService(Poster post);
    // Stops the timer thread; callbacks that have not run by then never run.
    ~SteadyTimerService() override;
    SteadyTimerService(const SteadyTimerService&) = delete;
    SteadyTimerService& operator=(const SteadyTimerService&) = delete;

    TimerId After(double seconds, std::function<void()> callback) override;
    void Cancel(TimerId id) override;
    double Now() const override;
    // Ends the timer thread early (before the loop it posts to goes away).
    void Stop();

private:
    struct State;
    std::shared_ptr<State> state;  // posted work holds it weakly
    std::thread thread;
};

}  // namespace tp::server
