#pragma once

namespace tp {

class Engine;

// A per-engine service that runs at the frame's tween step (the tween runner is one). Made on first use by
// Engine::System<T>() and owned by the engine; T needs a constructor taking Engine&.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void Tick() {}
};

}  // namespace tp
