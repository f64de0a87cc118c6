/*
 * Runs a small state machine that animates its node's scale. On each Update the current state's
 * time advances, its keyframes are sampled, and the first transition whose condition holds enters
 * the next state. A state can animate through keyframes, or through a callback that starts tweens
 * when it is entered; its duration then tells the machine how long those tweens take. The two
 * presets at the end are built the second way.
 */
#include "platform/ui/Animator.h"

#include <algorithm>

#include "platform/engine/Clock.h"
#include "platform/engine/Node.h"
#include "platform/tween/Tweening.h"

namespace tp {

// The first state added is the one the animator starts in.
Animator& Animator::AddState(State state) {
    states_.push_back(std::move(state));
    return *this;
}

// Order is priority: Update takes the first transition that fires.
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

// The end is the later of the duration and the last key, so a state without keys can still last as
// long as the tweens it started. An unknown state counts as finished.
bool Animator::MotionFinished() const {
    const State* s = Find(current_);
    if (!s) return true;
    float end = std::max(s->duration, s->motion.empty() ? 0.0f : s->motion.back().time);
    return stateTime_ >= end;
}

// An unknown name leaves the current state running. Name and time are set before sampling and
// before the callbacks, so those see the new state. With jumpToEnd the time starts at the end, so
// the state counts as finished at once.
void Animator::Enter(const std::string& name, bool jumpToEnd) {
    const State* s = Find(name);
    if (!s) return;
    current_ = name;
    stateTime_ = jumpToEnd ? std::max(s->duration, s->motion.empty() ? 0.0f : s->motion.back().time) : 0.0;
    Sample();
    if (s->onEnter) s->onEnter(*this, jumpToEnd);
    onStateEntered.Invoke(current_);
}

// Holds the first key's scale before its time and the last key's after its time. Halfway between
// two keys t is 0.5 and eased is 0.75. A state without keys returns early, which leaves the scale
// to the tweens from its callback.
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
        // Entered at its end, so the node takes its resting pose without animating. Transitions
        // are still checked in this same update.
        Enter(states_.front().name, true);
    } else {
        // Read before the time advances, so the update that crosses the end still samples once and
        // lands on the last key. After that the scale is left alone.
        bool wasFinished = MotionFinished();
        stateTime_ += GetClock().DeltaTime();
        if (!wasFinished) Sample();
    }
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        // A transition from any state skips its own target unless it is a trigger; otherwise a
        // bool that stays true would restart the state on every update. A trigger may restart it.
        if (t.from.empty() && t.to == current_ && !t.isTrigger) continue;
        bool fire = false;
        if (t.atEnd) fire = MotionFinished();
        else if (t.isTrigger) fire = triggers_.count(t.parameter) > 0;
        else fire = GetBool(t.parameter) == t.value;
        if (!fire) continue;
        // Used up only when it fires. A trigger that no transition of the current state wants
        // stays set for a later state.
        if (t.isTrigger) triggers_.erase(t.parameter);
        Enter(t.to, false);
        break;
    }
}

namespace {

// A state that tweens its node's scale to `to` (with an ease), or sets it at once when entered instantly.
Animator::State ScaleState(std::string name, float to, float duration, Ease ease) {
    return {std::move(name), {}, [to, duration, ease](Animator& a, bool instant) {
                Node& node = a.GetNode();
                // Ends the tweens of the previous state first, so that two of them do not write
                // the scale at once. This affects all top-level tweens tied to the node, not just
                // scaling ones.
                KillTweens(node);
                if (instant) node.SetLocalScale({to, to, 1});
                else ScaleTo(node, Vec3(to, to, 1), duration).SetEase(ease);
            },
            duration};
}

// Grows to peak in 0.1 s and returns to normal size in 0.15 s. The state's duration of 0.25 s is
// their sum and must follow if either changes.
Animator::State PopState(std::string name, float peak) {
    return {std::move(name), {}, [peak](Animator& a, bool instant) {
                Node& node = a.GetNode();
                KillTweens(node);
                if (instant) return node.SetLocalScale(Vec3::One());
                MakeSequence(node)
                    .Append(ScaleTo(node, Vec3(peak, peak, 1), 0.1).SetEase(Ease::OutQuad))
                    .Append(ScaleTo(node, Vec3::One(), 0.15).SetEase(Ease::InQuad));
            },
            0.25f};
}

}  // namespace

void Animator::ConfigurePopup(Animator& a) {
    a.AddState(ScaleState("Closed", 0.0f, 0.15f, Ease::InBack));
    a.AddState(ScaleState("Open", 1.0f, 0.3f, Ease::OutBack));
    a.AddState({"Idle", {}, nullptr});
    a.AddState(PopState("Bounce", 1.12f));
    a.AddTransition({"Closed", "Open", "isopen", true});
    // Added before the transitions that wait for the end, so closing wins when both hold in the
    // same update. It does not wait for the opening or bounce to finish.
    for (const char* open : {"Open", "Idle", "Bounce"}) a.AddTransition({open, "Closed", "isopen", false});
    a.AddTransition({"Open", "Idle", "", true, false, true});
    // Accepted only in Idle: a bounce requested while Open is still growing waits until its 0.3 s
    // are over.
    a.AddTransition({"Idle", "Bounce", "bounce", true, true});
    a.AddTransition({"Bounce", "Idle", "", true, false, true});
}

// Rests in Idle until triggered, and returns there once the 0.25 s pop has run.
void Animator::ConfigureBounce(Animator& a) {
    a.AddState({"Idle", {}, nullptr});
    a.AddState(PopState("Bounce", 1.3f));
    a.AddTransition({"", "Bounce", "bounce", true, true});
    a.AddTransition({"Bounce", "Idle", "", true, false, true});
}

}  // namespace tp
