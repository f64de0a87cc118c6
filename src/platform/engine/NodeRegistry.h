#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/NodeHandle.h"

namespace tp {

// The slot table behind NodeHandle: one slot per live node, reused with a new generation after the node dies.
// Shared with the handles so that a handle outliving its engine still resolves (to nullptr) safely.
class NodeRegistry : public std::enable_shared_from_this<NodeRegistry> {
public:
    struct Slot {
        Node* node = nullptr;
        std::uint32_t generation = 1;
    };

    std::uint32_t Register(Node* node);
    void Release(std::uint32_t index);
    NodeHandle HandleOf(std::uint32_t index);
    Node* Resolve(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.node : nullptr;
    }
    std::size_t LiveCount() const { return slots_.size() - freeList_.size(); }

private:
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeList_;
};

}  // namespace tp
