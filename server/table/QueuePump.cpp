/*
 * A background thread looks at the main-thread queue once per period and, when work is pending,
 * has the poster run a drain elsewhere. The thread never drains the queue itself. Thread, posted
 * drains and pump share one State, and drainPosted keeps further drains from piling up while one
 * waits to start.
 */
#include "server/table/QueuePump.h"

#include "platform/engine/MainThreadQueue.h"

#include <pthread.h>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tp::server {

struct QueuePump::State {
    MainThreadQueue& queue;
    Poster post;
    std::function<void(std::exception_ptr)> onError;
    std::atomic<bool> drainPosted{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    State(MainThreadQueue& queue, Poster post, std::function<void(std::exception_ptr)> onError)
        : queue(queue), post(std::move(post)), onError(std::move(onError)) {}
};

QueuePump::QueuePump(MainThreadQueue& queue, Poster post, std::chrono::microseconds period,
                     std::function<void(std::exception_ptr)> onError)
    : state(std::make_shared<State>(queue, std::move(post), std::move(onError))) {
    thread = std::thread([s = state, period] {
        pthread_setname_np(pthread_self(), "tp-pump");
        std::unique_lock lock(s->mutex);
        while (!s->wake.wait_for(lock, period, [&] { return s->stopping; })) {
            if (s->drainPosted.load() || s->queue.Pending() == 0) continue;
            s->drainPosted = true;
            // Posted with the mutex held, and the drain locks it too, so the poster must hand the
            // function on and not run it in place. The weak pointer lets a drain that arrives
            // after the pump is gone do nothing.
            s->post([weak = std::weak_ptr<State>(s)] {
                auto alive = weak.lock();
                if (!alive) return;
                {
                    std::lock_guard stopped(alive->mutex);
                    if (alive->stopping) return;
                }
                // Cleared first: work posted while this drain runs gets a drain of its own.
                alive->drainPosted = false;
                alive->queue.Drain([&](std::exception_ptr error) {
                    if (alive->onError) alive->onError(error);
                });
            });
        }
    });
}

QueuePump::~QueuePump() {
    Stop();
}

void QueuePump::Stop() {
    {
        // Set under the mutex, so the thread cannot test the flag and then miss the wake-up.
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    // A second Stop, such as the destructor's, finds nothing left to join.
    if (thread.joinable()) thread.join();
}

}  // namespace tp::server
