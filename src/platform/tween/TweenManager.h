#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineSystem.h"
#include "platform/tween/Tween.h"

namespace tp {

// The engine's tweens: owns every top-level tween and runs them at the frame's tween step in the order they were
// made. One per engine: TweenManager::Of(engine).
class TweenManager : public EngineSystem {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;

    static TweenManager& Of(Engine& engine) { return engine.System<TweenManager>(); }

    template <class T, class... Args>
    T& Create(Args&&... args) {
        auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *owned;
        Register(std::move(owned));
        return ref;
    }

    void Tick() override;

    Engine& GetEngine() const { return engine_; }
    Tween* Find(std::uint64_t id) const;
    TweenHandle HandleFor(std::uint64_t id) const;

    // Kills the top-level tweens (and sequences) targeting node; returns how many.
    int KillTweensOf(const Node& node, bool complete = false);
    bool IsTweening(const Node& node) const;
    // Kills the top-level tweens (and sequences) carrying SetId(key); returns how many.
    int KillWithId(const void* key, bool complete = false);
    int KillAll(bool complete = false);
    // Running or paused top-level tweens.
    std::size_t ActiveCount() const;

    // Shakes draw their random directions from here, so a run is repeatable given the seed.
    void SetSeed(std::uint32_t seed) { random_.seed(seed); }
    std::mt19937& Random() { return random_; }

    // Sequences take ownership of the tweens added to them.
    std::unique_ptr<Tween> Adopt(Tween& tween);
    void Unregister(std::uint64_t id) { byId_.erase(id); }
    void NoteKilled() { needsCompact_ = true; }

private:
    void Register(std::unique_ptr<Tween> tween);
    void Compact();
    template <class Match>
    int KillMatching(Match match, bool complete);

    Engine& engine_;
    std::shared_ptr<TweenManager*> alive_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::unordered_map<std::uint64_t, Tween*> byId_;
    std::mt19937 random_{20260101u};
    std::uint64_t nextId_ = 1;
    int ticking_ = 0;
    bool needsCompact_ = false;
};

}  // namespace tp
