/*
 * Drives coroutines frame by frame: Start wraps a routine in a RoutineTask and runs it to its
 * first wait, OnSuspend records that wait, and Tick later resumes the tasks whose wait is over.
 * Nested routines share the task of the outermost one, and the task's leaf follows the innermost
 * one, which is the one to resume. A task that ends frees its coroutine frames in End, but its
 * list entry stays until Compact. The depth counter ticking_ holds Compact back while a loop or a
 * resumed routine may still refer to entries.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace tp {

namespace {
// Sums of frame steps can fall a hair short: ten steps of 0.1 add up to 0.9999999999999999 in
// double, and this margin still counts 1.0 as reached.
constexpr double TIME_EPSILON = 1e-9;
}  // namespace

// ---------------------------------------------------------------- coroutine plumbing

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    RoutineTask* task = p.task;
    // A nested routine that ended normally passes control straight to the one awaiting it, and
    // leaf moves back to that parent. After an exception the parent is skipped, so the whole task
    // ends.
    if (p.parent && task != nullptr && !task->failed) {
        task->leaf = p.parent;
        return p.parent;
    }
    // Only flagged here, because this code still runs inside the resume; Resume calls End once
    // control is back.
    if (task != nullptr) task->finished = true;
    return std::noop_coroutine();
}

// Final suspension follows this call and, seeing the failed flag, does not continue an awaiting
// parent. A routine therefore cannot catch what a routine it awaits throws.
void Routine::promise_type::unhandled_exception() noexcept {
    if (task == nullptr) return;
    task->failed = true;
    try {
        // Rethrown only to get at the exception's type and message.
        throw;
    } catch (const std::exception& e) {
        task->engine->ReportError(std::string("routine: ") + e.what());
    } catch (...) {
        task->engine->ReportError("routine: unknown exception");
    }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    RoutineTask* task = parent.promise().task;
    // The child joins the parent's task, so its waits and its end are recorded on the same entry.
    // Returning its handle below starts it at once.
    child.promise().task = task;
    child.promise().parent = parent;
    if (task != nullptr) task->leaf = child;
    return child;
}

void RoutineWait::await_suspend(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    // Moves the wait out of the coroutine frame into the task, where Tick can test it. The task
    // pointer must be set by now, which Start does for the root and the nested await for a child.
    task->engine->Routines().OnSuspend(*task, std::move(*this));
}

RoutineWait WaitForSeconds(double seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    w.seconds = seconds;
    return w;
}

RoutineWait WaitForSecondsRealtime(double seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::RealSeconds;
    w.seconds = seconds;
    return w;
}

RoutineWait NextFrame() {
    return RoutineWait{};
}

RoutineWait WaitUntil(std::function<bool()> predicate) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(predicate);
    return w;
}

RoutineWait WaitWhile(std::function<bool()> predicate) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::While;
    w.predicate = std::move(predicate);
    return w;
}

RoutineWait WaitFor(const AsyncOperation& operation) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = &operation;
    return w;
}

RoutineWait WaitFor(std::shared_ptr<const AsyncOperation> operation) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Operation;
    // Read before the move on the next line empties the shared pointer.
    w.operation = operation.get();
    w.heldOperation = std::move(operation);
    return w;
}

// ---------------------------------------------------------------- scheduler

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    // An empty or already finished routine gives the null handle without an error report.
    if (!routine.Valid() || routine.Done()) return {};
    // In its Awake an enabled component on an active node is not live yet, but becomes so right after.
    const bool awaking = owner != nullptr && owner->awoken_ && !owner->live_ && owner->enabled_ &&
                         owner->node_ != nullptr && owner->node_->ActiveInHierarchy();
    if (owner != nullptr && ((!owner->live_ && !awaking) || owner->destroyed_)) {
        engine_.ReportError("StartCoroutine: the component is not active and enabled; the routine does not run");
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    task->engine = &engine_;
    task->owner = owner;
    task->id = nextId_++;
    task->root = std::move(routine);
    task->leaf = task->root.GetHandle();
    // Must be set before the first resume, since the awaiters find the scheduler through it.
    task->leaf.promise().task = task.get();
    task->suspendFrame = engine_.GetClock().FrameCount();
    RoutineTask& raw = *task;
    // Copied out first: the routine may end within Resume, and the task may then already be
    // erased. The returned handle can thus name a routine that is over.
    const RoutineHandle handle{task->id};
    if (owner != nullptr) ++owner->routineCount_;
    tasks_.push_back(std::move(task));
    Resume(raw);
    return handle;
}

void RoutineScheduler::OnSuspend(RoutineTask& task, RoutineWait wait) {
    const Clock& clock = engine_.GetClock();
    task.wait = std::move(wait);
    task.suspendFrame = clock.FrameCount();
    switch (task.wait.kind) {
        case RoutineWait::Kind::Seconds:
            // Counted from the moment of suspension: a wait of 0.5 begun at time 2.0 is due at
            // 2.5.
            task.due = clock.Time() + task.wait.seconds;
            break;
        case RoutineWait::Kind::RealSeconds:
            task.due = clock.RealtimeSinceStartup() + task.wait.seconds;
            break;
        default:
            task.due = 0.0;
            break;
    }
}

bool RoutineScheduler::IsDue(const RoutineTask& task) const {
    const Clock& clock = engine_.GetClock();
    if (task.root.Done() || task.running || task.finished || task.stopRequested) return false;
    // Holds back a wait made in this same frame, even one whose time or condition is already met.
    if (clock.FrameCount() <= task.suspendFrame) return false;
    // The routine of an owner about to be destroyed is held here, not ended.
    if (task.owner != nullptr && task.owner->IsDestroyRequested()) return false;
    switch (task.wait.kind) {
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::Seconds:
            return clock.Time() + TIME_EPSILON >= task.due;
        case RoutineWait::Kind::RealSeconds:
            return clock.RealtimeSinceStartup() + TIME_EPSILON >= task.due;
        case RoutineWait::Kind::Until:
            // An empty predicate counts as met for both kinds, as calling an empty std::function
            // would throw.
            return !task.wait.predicate || task.wait.predicate();
        case RoutineWait::Kind::While:
            return !task.wait.predicate || !task.wait.predicate();
        case RoutineWait::Kind::Operation:
            return task.wait.operation == nullptr || task.wait.operation->IsDone();
    }
    return true;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    task.running = true;
    ++ticking_;
    task.leaf.resume();
    --ticking_;
    task.running = false;
    if (task.finished || task.failed || task.stopRequested) End(task);
}

void RoutineScheduler::End(RoutineTask& task) {
    if (!task.root.Valid()) return;
    // A coroutine must not be destroyed while it executes, so a routine that stops itself is only
    // marked, and Resume ends it at its next suspension.
    if (task.running) {
        task.stopRequested = true;
        return;
    }
    task.finished = true;
    if (task.owner != nullptr) --task.owner->routineCount_;
    task.owner = nullptr;
    task.wait = RoutineWait{};
    // Destructors of the routine's locals may call back into the scheduler; the raised count keeps
    // this task from being erased under them.
    ++ticking_;
    task.root = Routine{};  // frees the frames, nested ones included
    --ticking_;
    needsCompact_ = true;
    if (ticking_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (std::size_t i = 0; i < tasks_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
        if (tasks_[i]->id == handle.id) {
            End(*tasks_[i]);
            return;
        }
}

void RoutineScheduler::StopAll(Component* owner) {
    // Keeps End from compacting the list while it is walked by index.
    ++ticking_;
    for (std::size_t i = 0; i < tasks_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
        if (tasks_[i]->owner == owner && tasks_[i]->root.Valid()) End(*tasks_[i]);
    --ticking_;
    if (ticking_ == 0 && needsCompact_) Compact();
}

void RoutineScheduler::StopEverything() {
    ++ticking_;
    for (std::size_t i = 0; i < tasks_.size(); ++i)  // NOLINT(modernize-loop-convert): hooks may append
        End(*tasks_[i]);
    --ticking_;
    if (ticking_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) {
        return t->id == handle.id && t->root.Valid() && !t->finished && !t->stopRequested;
    });
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
        return t->root.Valid() && !t->finished && !t->stopRequested;
    }));
}

void RoutineScheduler::Tick() {
    ++ticking_;
    // A routine started during this loop is reached by it too, but its suspendFrame is the current
    // frame, so it is not resumed twice in one step.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {  // NOLINT(modernize-loop-convert): hooks may append
        RoutineTask& task = *tasks_[i];
        bool due = false;
        // Cleared only after IsDue has returned, so a throwing condition leaves it set.
        bool failed = true;
        engine_.Guard("routine wait", [&] {
            due = IsDue(task);
            failed = false;
        });
        if (failed) {
            End(task);  // a wait whose condition throws would throw every frame
        } else if (due) {
            Resume(task);
        }
    }
    --ticking_;
    if (ticking_ == 0 && needsCompact_) Compact();
}

void RoutineScheduler::Compact() {
    // Frees the task objects themselves, so it may run only while ticking_ is 0.
    std::erase_if(tasks_, [](const auto& t) { return !t->root.Valid(); });
    needsCompact_ = false;
}

}  // namespace tp
