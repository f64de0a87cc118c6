#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vec3.h"
#include "platform/ui/UiEvent.h"

namespace tp {

// A small animation controller: bool parameters ("isopen"), triggers ("bounce") and named states joined by
// transitions. Each frame the first transition whose condition holds from the current state (or from any state)
// is taken; a trigger is used up by the transition it fires. A state animates its node through tweens started on
// entry, or through keyed scales played by the animator; a transition can wait for the end of that animation
// instead of a condition. The first state added is the default one, entered in its end pose.
class Animator : public CloneableComponent<Animator> {
public:
    struct ScaleKey {
        float time;
        Vec3 scale;
    };
    struct State {
        std::string name;
        // Keyed scales played by the animator itself (may be empty).
        std::vector<ScaleKey> motion;
        // Runs on entry; `instant` asks for the state's end pose at once (the default state at start).
        std::function<void(Animator&, bool instant)> onEnter;
        // How long the state's own animation (keys or tweens started by onEnter) lasts, for atEnd transitions.
        float duration = 0.0f;
    };
    struct Transition {
        std::string from;  // empty: any state
        std::string to;
        std::string parameter;  // bool or trigger name; empty with atEnd
        bool value = true;      // for bools
        bool isTrigger = false;
        bool atEnd = false;     // fires when the state's motion has finished
    };

    Animator& AddState(State state);
    Animator& AddTransition(Transition transition);

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers_.insert(name); }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

    const std::string& CurrentState() const { return current_; }
    bool IsInState(const std::string& name) const { return current_ == name; }
    bool MotionFinished() const;
    UiEvent<const std::string&> onStateEntered;

    // The usual popup, on the tween layer: "Closed" (shrinks to scale 0) and "Open" (grows in with a small
    // overshoot, then "Idle"), switched by "isopen"; "bounce" pops the scale of an open popup once.
    static void ConfigurePopup(Animator& animator);
    // A badge or counter that pops when "bounce" is triggered.
    static void ConfigureBounce(Animator& animator);

    std::string_view TypeName() const override { return "Animator"; }

protected:
    void Update() override;

private:
    const State* Find(const std::string& name) const;
    void Enter(const std::string& name, bool jumpToEnd);
    void Sample();

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    std::string current_;
    double stateTime_ = 0.0;
};

}  // namespace tp
