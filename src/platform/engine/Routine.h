#pragma once

#include <coroutine>
#include <utility>

namespace tp {

struct RoutineTask;

// The return type of a routine: a C++20 coroutine that the engine resumes on its frame.
//
//     Routine Blink() { while (true) { Toggle(); co_await WaitForSeconds(0.5); } }
//     StartCoroutine(Blink());
//
// Started by Component::StartCoroutine (or Engine::StartCoroutine), it runs at once until its first wait; a
// resumed routine runs in the frame's routine step (after Update and the timed calls, before the tweens), in the
// order the routines were started. Awaiting another Routine runs it nested: it starts at once, and when it ends
// the awaiting routine continues at once in the same step.
//
// Write routines as member functions or free functions taking their inputs by value. A capturing lambda that is
// itself the coroutine dies at the end of the statement that starts it, taking its captures with it.
class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<promise_type> parent;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle GetHandle() const { return handle_; }

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& noexcept { return {handle_}; }
    Awaiter operator co_await() const&& noexcept { return {handle_}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

}  // namespace tp
