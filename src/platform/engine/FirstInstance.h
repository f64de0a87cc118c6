#pragma once

#include "platform/engine/Component.h"

namespace tp {

// Keeps a class-wide Instance pointer to the first live object of a component class:
//
//     class GameManager : public FirstInstance<GameManager> { ... };
//     GameManager::Instance->ShowToast(...);
//
// The first GameManager to awake becomes Instance. A later one destroys itself at its own Awake time (its node by
// default; override DuplicateDestroysNode() to destroy only the component) and never gets Awake. The pointer is
// cleared when the instance is destroyed, so a test that tears its engine down leaves it null. Stack with another
// base through the second parameter: FirstInstance<AudioManager, CloneableComponent<AudioManager>>.
template <class Derived, class Base = Component>
class FirstInstance : public Base {
public:
    static inline Derived* Instance = nullptr;

    FirstInstance() = default;
    FirstInstance(const FirstInstance& other) : Base(other) {}
    ~FirstInstance() override {
        if (isInstance_) Instance = nullptr;
    }

protected:
    bool ClaimFirstInstance() override {
        if (Instance != nullptr && !isInstance_) return false;
        Instance = static_cast<Derived*>(this);
        isInstance_ = true;
        return true;
    }

private:
    bool isInstance_ = false;
};

}  // namespace tp
