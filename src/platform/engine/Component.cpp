/*
 * Passes a component's requests on to its engine, which holds the timers, routines and destruction
 * lists. Until a component is attached engine_ is null, and the scheduling calls then do nothing
 * or return an empty result. Two counters record what the component has pending, so having none
 * costs no scheduler lookup. Destruction ends in Engine::Forget, which drops the engine's pointers
 * to the component.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"

namespace tp {

Component::~Component() {
    if (engine_ != nullptr) engine_->Forget(*this);
}

// destroyed_ is tested too because ProcessDestruction clears destroyRequested_ before the
// component's last hooks run.
bool Component::IsDestroyRequested() const {
    return destroyRequested_ || destroyed_ || (node_ != nullptr && node_->IsBeingDestroyed());
}

// This and the next two getters need an attached component, since engine_ is not checked.
const Clock& Component::GetClock() const {
    return engine_->GetClock();
}
SceneManager& Component::GetSceneManager() const {
    return engine_->Scenes();
}
MainThreadQueue& Component::GetQueue() const {
    return engine_->Queue();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (engine_ != nullptr) engine_->Refresh(*this);
}

void Component::Destroy() {
    if (engine_ != nullptr) engine_->Destroy(this);
}

void Component::Invoke(std::string name, double delay, std::function<void()> fn) {
    // destroyed_ is set before OnDestroy runs, so a call made from that hook is dropped.
    if (engine_ == nullptr || destroyed_) return;
    engine_->timedCalls_.Add(this, std::move(name), delay, 0.0, false, std::move(fn));
}

void Component::InvokeRepeating(std::string name, double delay, double period, std::function<void()> fn) {
    if (engine_ == nullptr || destroyed_) return;
    engine_->timedCalls_.Add(this, std::move(name), delay, period, true, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) {
    if (engine_ != nullptr && timedCallCount_ > 0) engine_->timedCalls_.Cancel(this, name);
}

void Component::CancelInvoke() {
    if (engine_ != nullptr && timedCallCount_ > 0) engine_->timedCalls_.CancelAll(this);
}

bool Component::IsInvoking(std::string_view name) const {
    return engine_ != nullptr && timedCallCount_ > 0 && engine_->timedCalls_.IsPending(this, name);
}

bool Component::IsInvoking() const {
    return timedCallCount_ > 0;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (engine_ == nullptr) return {};
    return engine_->routines_.Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (engine_ != nullptr) engine_->routines_.Stop(handle);
}

void Component::StopAllCoroutines() {
    if (engine_ != nullptr && routineCount_ > 0) engine_->routines_.StopAll(this);
}

bool Component::IsCoroutineRunning(RoutineHandle handle) const {
    return engine_ != nullptr && engine_->routines_.IsRunning(handle);
}

}  // namespace tp
