/*
 * Runs callbacks after a delay, in deadline order, on whatever thread the poster leads to. The
 * timer thread sleeps until the earliest deadline, collects the ids that are due and posts one
 * job, which runs them through RunDue. The set due says when and the map callbacks says what; an
 * id missing from callbacks counts as cancelled, even if it has been posted. Both sides share
 * State under its mutex, and a posted job holds it weakly, so a job that outlives the service does
 * nothing.
 */
#include "server/table/SteadyTimerService.h"

#include <pthread.h>
#include <chrono>
#include <condition_variable>
#include <set>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tp::server {

using SteadyClock = std::chrono::steady_clock;

struct SteadyTimerService::State {
    Poster post;
    SteadyClock::time_point start = SteadyClock::now();
    std::mutex mutex;  // guards everything below
    std::condition_variable wake;
    std::set<std::pair<SteadyClock::time_point, TimerId>> due;  // deadline order; equal times by id
    // The deadline is stored here too, so that Cancel can rebuild the exact key of the entry in
    // due.
    std::unordered_map<TimerId, std::pair<SteadyClock::time_point, std::function<void()>>> callbacks;
    // Ids start at 1, which leaves 0 free; Table marks an empty timer slot with it.
    TimerId nextId = 1;
    bool stopping = false;

    // On the logic thread: runs the callbacks of `ids` that are still scheduled, in the given order.
    void RunDue(const std::vector<TimerId>& ids) {
        for (TimerId id : ids) {
            std::function<void()> callback;
            {
                std::lock_guard lock(mutex);
                auto it = callbacks.find(id);
                if (it == callbacks.end()) continue;  // cancelled after its deadline passed
                // Taken out under the lock but run without it, since a callback may call After or
                // Cancel, which lock the same mutex.
                callback = std::move(it->second.second);
                callbacks.erase(it);
            }
            callback();
        }
    }
};

SteadyTimerService::SteadyTimerService(Poster post) : state(std::make_shared<State>()) {
    state->post = std::move(post);
    thread = std::thread([s = state] {
        pthread_setname_np(pthread_self(), "tp-timers");
        std::unique_lock lock(s->mutex);
        while (!s->stopping) {
            // Every wait leads back to the top of the loop, where stopping and the earliest
            // deadline are read anew. A spurious wake-up or a new, earlier timer therefore needs
            // no handling of its own.
            if (s->due.empty()) {
                s->wake.wait(lock);
                continue;
            }
            // Has to be a copy: wait_until gives up the lock, and a Cancel could then erase the
            // set entry a reference would point to.
            const auto next = s->due.begin()->first;
            if (SteadyClock::now() < next) {
                s->wake.wait_until(lock, next);
                continue;
            }
            std::vector<TimerId> ids;
            const auto now = SteadyClock::now();
            // Timers that are due together share one post. Their callbacks stay in the map until
            // they run, so Cancel can still stop them.
            while (!s->due.empty() && s->due.begin()->first <= now) {
                ids.push_back(s->due.begin()->second);
                s->due.erase(s->due.begin());
            }
            // Posting without the lock keeps a slow poster from blocking After and Cancel, and one
            // that runs the job at once from locking the mutex twice.
            lock.unlock();
            s->post([weak = std::weak_ptr<State>(s), ids = std::move(ids)] {
                if (auto alive = weak.lock()) alive->RunDue(ids);
            });
            lock.lock();
        }
    });
}

SteadyTimerService::~SteadyTimerService() {
    Stop();
}

// A second call is harmless, because the thread is no longer joinable. It must not be called from
// the timer thread, which cannot join itself. Jobs posted earlier still run while the service
// exists.
void SteadyTimerService::Stop() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    if (thread.joinable()) thread.join();
}

// A zero or negative delay is due at once, but still goes through the timer thread and the poster.
TimerId SteadyTimerService::After(double seconds, std::function<void()> callback) {
    const auto delay = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    const auto deadline = SteadyClock::now() + delay;
    bool first = false;
    TimerId id = 0;
    {
        std::lock_guard lock(state->mutex);
        id = state->nextId++;
        state->callbacks.emplace(id, std::make_pair(deadline, std::move(callback)));
        // Only a new earliest deadline needs a wake-up: a thread waiting for second 5 must hear of
        // a timer for second 3, but not of one for second 8.
        first = state->due.empty() || deadline < state->due.begin()->first;
        state->due.emplace(deadline, id);
    }
    if (first) state->wake.notify_one();
    return id;
}

void SteadyTimerService::Cancel(TimerId id) {
    std::lock_guard lock(state->mutex);
    auto it = state->callbacks.find(id);
    if (it == state->callbacks.end()) return;
    // For a timer that the thread has already collected this finds nothing; erasing the callback
    // is what stops it.
    state->due.erase(std::make_pair(it->second.first, id));
    state->callbacks.erase(it);
}

double SteadyTimerService::Now() const {
    return std::chrono::duration<double>(SteadyClock::now() - state->start).count();
}

}  // namespace tp::server
