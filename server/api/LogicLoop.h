#pragma once

#include <functional>
#include <memory>

namespace tp::server {

// The one thread the server's logic runs on. Network threads only post work here; the work runs in posting order.
class LogicLoop {
public:
    using Task = std::function<void()>;

    LogicLoop();
    ~LogicLoop();
    LogicLoop(const LogicLoop&) = delete;
    LogicLoop& operator=(const LogicLoop&) = delete;

    void Post(Task task);  // safe from any thread
    void Run();            // runs tasks on the calling thread until Stop
    void Stop();           // safe from any thread (signal handlers excepted)
    // Runs Run on an own thread of that name (tests and tools); the destructor stops and joins it.
    void RunInBackground(const char* threadName = "tp-logic");

    // Runs `onSignal` on the logic thread when the process gets SIGINT or SIGTERM.
    void StopOnSignals(Task onSignal);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp::server
