#pragma once

#include <cstdint>
#include <memory>

namespace tp {

class Node;
class NodeRegistry;

// A weak, generation-checked reference to a node. Tweens, timers, routines and widgets keep these instead of raw
// pointers: once the node is destroyed, Get() returns nullptr, also after its engine is gone.
class NodeHandle {
public:
    NodeHandle() = default;

    Node* Get() const;
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    // True for a handle that was never bound to a node (an alive check is IsAlive).
    bool IsNull() const { return registry_ == nullptr; }

    bool operator==(const NodeHandle& o) const {
        return registry_ == o.registry_ && index_ == o.index_ && generation_ == o.generation_;
    }

private:
    friend class NodeRegistry;
    NodeHandle(std::shared_ptr<NodeRegistry> registry, std::uint32_t index, std::uint32_t generation)
        : registry_(std::move(registry)), index_(index), generation_(generation) {}

    std::shared_ptr<NodeRegistry> registry_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

using NodeRef = NodeHandle;

}  // namespace tp
