/*
 * Tasks pile up in one vector under a mutex, and each drain takes the whole vector away in one
 * swap, then runs it outside the lock.
 */
#include "platform/engine/MainThreadQueue.h"

namespace tp {

void MainThreadQueue::Post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // The swap leaves an empty list behind, and the lock ends with this block, so a running
        // task can call Post without deadlocking.
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        if (task) task();
    }
    return batch.size();
}

std::size_t MainThreadQueue::Drain(const std::function<void(std::exception_ptr)>& onError) {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        if (!task) continue;
        try {
            task();
        } catch (...) {
            if (onError) onError(std::current_exception());
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace tp
