#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace tp {
class MainThreadQueue;
}

namespace tp::server {

// Brings what network threads post to a MainThreadQueue onto the logic loop: a watcher thread looks at the
// queue every `period` and, when work waits, posts one drain to the loop (never two at once). A task that throws
// is handed to `onError` and the others still run.
class QueuePump {
public:
    using Poster = std::function<void(std::function<void()>)>;

    QueuePump(MainThreadQueue& queue, Poster post, std::chrono::microseconds period,
              std::function<void(std::exception_ptr)> onError = {});
    ~QueuePump();
    QueuePump(const QueuePump&) = delete;
    QueuePump& operator=(const QueuePump&) = delete;

    // Ends the watcher thread; drains already posted do nothing afterwards.
    void Stop();

private:
    struct State;
    std::shared_ptr<State> state;
    std::thread thread;
};

}  // namespace tp::server
