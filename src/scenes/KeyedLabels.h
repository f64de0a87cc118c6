#pragma once

#include <initializer_list>
#include <utility>

namespace tp {

class Node;

// Gives fixed labels of a scene their localisation keys: each named label below `root` takes its text (and the
// language's font, bold where it was bold) from the loaded texts when it starts.
class KeyedLabels {
public:
    using Entry = std::pair<const char*, const char*>;  // label node name, key

    static void Attach(Node& root, std::initializer_list<Entry> labels);
};

}  // namespace tp
