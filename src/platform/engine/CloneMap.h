#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/NodeHandle.h"

namespace tp {

// From the nodes of an Instantiate template to their copies.
class CloneMap {
public:
    // The copy of original when it lies in the copied subtree, otherwise original itself.
    Node* Map(Node* original) const {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), original,
                                   [](const auto& p, const Node* key) { return p.first < key; });
        return it != pairs_.end() && it->first == original ? it->second : original;
    }
    const Node* Map(const Node* original) const { return Map(const_cast<Node*>(original)); }
    bool Contains(const Node* original) const { return Map(original) != original; }
    // The same for a handle; a dead handle stays as it is.
    NodeHandle Map(const NodeHandle& original) const {
        Node* n = original.Get();
        return n != nullptr && Contains(n) ? Map(n)->Handle() : original;
    }

    void Add(const Node* original, Node* copy) { pairs_.emplace_back(const_cast<Node*>(original), copy); }
    void Seal() { std::sort(pairs_.begin(), pairs_.end()); }

private:
    std::vector<std::pair<Node*, Node*>> pairs_;
};

}  // namespace tp
