#pragma once

#include <initializer_list>
#include <string>
#include <utility>

namespace tp {

class Node;

// Gives fixed labels of a scene their localisation keys: each named label below `root` takes its text (and the
// language's font, bold where it was bold) from the loaded texts when it starts.
class KeyedLabels {
public:
    using Entry = std::pair<const char*, const char*>;  // label node name, key

    static void Attach(Node& root, std::initializer_list<Entry> labels);
    // The same key for the labels named `prefix` + 0 … `prefix` + (count - 1) + `suffix` (one per seat or row).
    static void AttachNumbered(Node& root, const std::string& prefix, int count, const std::string& suffix,
                               const char* key);
};

}  // namespace tp
