#include "platform/ui/Animator.h"

#include <algorithm>

#include "platform/engine/Clock.h"
#include "platform/engine/Node.h"

namespace tp {

Animator& Animator::AddState(State state) {
    states_.push_back(std::move(state));
    return *this;
}

Animator& Animator::AddTransition(Transition transition) {
    transitions_.push_back(std::move(transition));
    return *this;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

const Animator::State* Animator::Find(const std::string& name) const {
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animator::MotionFinished() const {
    const State* s = Find(current_);
    return !s || s->motion.empty() || stateTime_ >= s->motion.back().time;
}

void Animator::Enter(const std::string& name, bool jumpToEnd) {
    const State* s = Find(name);
    if (!s) return;
    current_ = name;
    stateTime_ = jumpToEnd && !s->motion.empty() ? s->motion.back().time : 0.0;
    Sample();
    if (s->onEnter) s->onEnter(*this);
    onStateEntered.Invoke(current_);
}

void Animator::Sample() {
    const State* s = Find(current_);
    if (!s || s->motion.empty()) return;
    const auto& keys = s->motion;
    Vec3 scale = keys.back().scale;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        if (stateTime_ < keys[i + 1].time) {
            float span = keys[i + 1].time - keys[i].time;
            float t = span > 0 ? std::clamp(float(stateTime_ - keys[i].time) / span, 0.0f, 1.0f) : 1.0f;
            float eased = 1 - (1 - t) * (1 - t);  // out-quad between keys
            scale = Vec3::Lerp(keys[i].scale, keys[i + 1].scale, eased);
            break;
        }
    }
    if (stateTime_ < keys.front().time) scale = keys.front().scale;
    GetNode().SetLocalScale(scale);
}

void Animator::Update() {
    if (current_.empty()) {
        if (states_.empty()) return;
        Enter(states_.front().name, true);
    } else {
        bool wasFinished = MotionFinished();
        stateTime_ += GetClock().DeltaTime();
        if (!wasFinished) Sample();
    }
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (t.from.empty() && t.to == current_ && !t.isTrigger) continue;
        bool fire = false;
        if (t.atEnd) fire = MotionFinished();
        else if (t.isTrigger) fire = triggers_.count(t.parameter) > 0;
        else fire = GetBool(t.parameter) == t.value;
        if (!fire) continue;
        if (t.isTrigger) triggers_.erase(t.parameter);
        Enter(t.to, false);
        break;
    }
}

void Animator::ConfigurePopup(Animator& a) {
    a.AddState({"Closed", {{0.0f, Vec3::One()}, {0.15f, Vec3::Zero()}}, nullptr});
    a.AddState({"Open", {{0.0f, Vec3::Zero()}, {0.18f, Vec3(1.08f, 1.08f, 1)}, {0.26f, Vec3::One()}}, nullptr});
    a.AddState({"Idle", {}, nullptr});
    a.AddState({"Bounce", {{0.0f, Vec3::One()}, {0.1f, Vec3(1.12f, 1.12f, 1)}, {0.22f, Vec3::One()}}, nullptr});
    a.AddTransition({"Closed", "Open", "isopen", true});
    for (const char* open : {"Open", "Idle", "Bounce"}) a.AddTransition({open, "Closed", "isopen", false});
    a.AddTransition({"Open", "Idle", "", true, false, true});
    a.AddTransition({"Idle", "Bounce", "bounce", true, true});
    a.AddTransition({"Bounce", "Idle", "", true, false, true});
}

void Animator::ConfigureBounce(Animator& a) {
    a.AddState({"Idle", {}, nullptr});
    a.AddState({"Bounce", {{0.0f, Vec3::One()}, {0.12f, Vec3(1.3f, 1.3f, 1)}, {0.3f, Vec3::One()}}, nullptr});
    a.AddTransition({"", "Bounce", "bounce", true, true});
    a.AddTransition({"Bounce", "Idle", "", true, false, true});
}

}  // namespace tp
