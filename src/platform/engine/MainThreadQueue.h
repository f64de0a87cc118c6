#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace tp {

// The one door from other threads into the logic: network threads post closures, the frame loop runs them on the
// main thread at the start of each frame. Post is safe from any thread; Drain only from the main thread.
class MainThreadQueue {
public:
    using Task = std::function<void()>;

    void Post(Task task);

    // Runs every task posted before the call, in posting order. Tasks posted while draining wait for the next
    // drain, so a task that posts again cannot starve the frame. Returns how many ran.
    std::size_t Drain();
    // As Drain, but a task that throws is reported to onError and the remaining tasks still run.
    std::size_t Drain(const std::function<void(std::exception_ptr)>& onError);

    std::size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

}  // namespace tp
