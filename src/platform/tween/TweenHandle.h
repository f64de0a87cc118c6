#pragma once

#include <cstdint>
#include <memory>

namespace tp {

class Tween;
class TweenManager;

// A weak reference to a tween: safe to keep after the tween ended (or its engine is gone); then it resolves to
// nullptr and its controls do nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    Tween* Get() const;
    bool IsActive() const;
    bool IsPlaying() const;
    void Kill(bool complete = false) const;
    void Pause() const;
    void Play() const;

    bool operator==(const TweenHandle& o) const { return id_ == o.id_; }

private:
    friend class TweenManager;
    TweenHandle(std::weak_ptr<TweenManager*> manager, std::uint64_t id) : manager_(std::move(manager)), id_(id) {}

    std::weak_ptr<TweenManager*> manager_;
    std::uint64_t id_ = 0;
};

}  // namespace tp
