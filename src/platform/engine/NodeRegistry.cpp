/*
 * Hands out slots for nodes and turns handles back into nodes. Slot indices are reused, so the
 * generation tells a handle to a dead node from one to the slot's present node.
 */
#include "platform/engine/NodeRegistry.h"

namespace tp {

Node* NodeHandle::Get() const {
    return registry_ ? registry_->Resolve(index_, generation_) : nullptr;
}

std::uint32_t NodeRegistry::Register(Node* node) {
    std::uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].node = node;
    return index;
}

void NodeRegistry::Release(std::uint32_t index) {
    if (index >= slots_.size() || slots_[index].node == nullptr) return;
    slots_[index].node = nullptr;
    // A handle made at generation 1 stops resolving here, as the slot now reads 2.
    ++slots_[index].generation;
    freeList_.push_back(index);
}

NodeHandle NodeRegistry::HandleOf(std::uint32_t index) {
    return {shared_from_this(), index, slots_[index].generation};
}

}  // namespace tp
