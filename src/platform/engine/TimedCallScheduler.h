#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Clock;
class Component;
class Engine;

// The engine's timed calls (Component::Invoke and friends), fired at the frame's timed-call step.
class TimedCallScheduler {
public:
    explicit TimedCallScheduler(Engine& engine) : engine_(engine) {}

    void Add(Component* owner, std::string name, double delay, double period, bool repeating, std::function<void()> fn);
    void Cancel(Component* owner, std::string_view name);
    void CancelAll(Component* owner);
    bool IsPending(const Component* owner, std::string_view name) const;
    std::size_t Count() const;

    // Fires every call due by now, earliest first (ties in the order they were made).
    void Tick();

private:
    struct Entry {
        Component* owner;
        std::string name;
        double due;
        double period;
        bool repeating;
        bool dead;
        std::uint64_t seq;
        std::uint64_t blockedFrame;  // may not fire in this frame
        std::function<void()> fn;
    };
    void Kill(Entry& e);
    void Compact();

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextSeq_ = 1;
    int firing_ = 0;
    bool needsCompact_ = false;
};

}  // namespace tp
