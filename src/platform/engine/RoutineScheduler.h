#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/RoutineHandle.h"
#include "platform/engine/RoutineWait.h"

namespace tp {

class Component;
class Engine;

// The engine-side state of one started routine (its outermost coroutine and the innermost one now waiting).
struct RoutineTask {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    std::uint64_t id = 0;
    Routine root;
    Routine::Handle leaf;
    RoutineWait wait;
    double due = 0.0;
    std::uint64_t suspendFrame = 0;
    bool running = false;
    bool finished = false;
    bool failed = false;
    bool stopRequested = false;
};

// Runs the engine's routines at the frame's routine step, in start order.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    std::size_t Count() const;

    void Tick();

    // Called by RoutineWait when the innermost routine suspends.
    void OnSuspend(RoutineTask& task, RoutineWait wait);

private:
    bool IsDue(const RoutineTask& task) const;
    void Resume(RoutineTask& task);
    void End(RoutineTask& task);
    void Compact();

    Engine& engine_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    std::uint64_t nextId_ = 1;
    int ticking_ = 0;
    bool needsCompact_ = false;
};

}  // namespace tp
