#pragma once

#include <cstdint>
#include <functional>

namespace tp::server {

using TimerId = uint64_t;

// The clock a table runs on: the server's event loop in play, a manual clock in tests.
// Callbacks run on the thread that owns the table.
class TimerService {
public:
    virtual ~TimerService() = default;
    // Runs `callback` once, `seconds` from now; ids are never 0.
    virtual TimerId After(double seconds, std::function<void()> callback) = 0;
    // Cancelling an id that already ran or was cancelled does nothing.
    virtual void Cancel(TimerId id) = 0;
    // Seconds since an arbitrary start.
    virtual double Now() const = 0;
};

}  // namespace tp::server
