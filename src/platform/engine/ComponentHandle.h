#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// A weak reference to a component (a focused widget, a hovered button): its node's handle plus the component's
// serial number, so it resolves to nullptr once the component or its node is destroyed, without ever touching
// freed memory.
template <class T>
class ComponentHandle {
public:
    ComponentHandle() = default;
    explicit ComponentHandle(const T* component) {
        if (component == nullptr || component->GetNodePtr() == nullptr) return;
        node_ = component->GetNode().Handle();
        serial_ = component->Serial();
    }

    T* Get() const {
        Node* node = node_.Get();
        if (node == nullptr) return nullptr;
        for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
            Component* c = node->ComponentAt(i);
            if (c->Serial() == serial_) return c->IsDestroyed() ? nullptr : static_cast<T*>(c);
        }
        return nullptr;
    }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    bool operator==(const ComponentHandle& o) const { return node_ == o.node_ && serial_ == o.serial_; }

private:
    NodeHandle node_;
    std::uint64_t serial_ = 0;
};

}  // namespace tp
