#pragma once

#include <functional>
#include <memory>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Routine.h"

namespace tp {

// What a suspended routine waits for. Every wait lasts at least until the next frame, a zero wait included; the
// condition is then checked in each frame's routine step and the routine resumes in the first step where it holds.
struct RoutineWait {
    enum class Kind { NextFrame, Seconds, RealSeconds, Until, While, Operation };

    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> predicate;
    const AsyncOperation* operation = nullptr;
    std::shared_ptr<const AsyncOperation> heldOperation;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Scaled seconds (Clock::Time); a routine waiting on it stalls while the time scale is 0.
RoutineWait WaitForSeconds(double seconds);
// Real seconds (Clock::RealtimeSinceStartup), regardless of the time scale.
RoutineWait WaitForSecondsRealtime(double seconds);
RoutineWait NextFrame();
// Resumes in the first routine step (from the next frame on) where predicate() is true.
// Inside a routine, write the lambda with reference captures ([&], [this]): the routine's frame outlives the wait.
// g++ 12 destroys the by-copy captures of a lambda written inside a co_await expression twice (a use-after-free);
// a predicate that must capture by copy goes into a named local first.
RoutineWait WaitUntil(std::function<bool()> predicate);
// Resumes in the first routine step (from the next frame on) where predicate() is false.
RoutineWait WaitWhile(std::function<bool()> predicate);
// The caller keeps the operation alive while the routine waits on it.
RoutineWait WaitFor(const AsyncOperation& operation);
// The routine keeps the operation alive while it waits.
RoutineWait WaitFor(std::shared_ptr<const AsyncOperation> operation);

}  // namespace tp
