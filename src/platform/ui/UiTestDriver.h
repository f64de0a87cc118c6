#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Key.h"
#include "platform/ui/Vec2.h"

namespace tp {

class Engine;
class Node;

// Acts as a player in tests, through the same input path as a pointer and a keyboard: finds a node by name and
// presses and releases at the centre of its rectangle.
class UiTestDriver {
public:
    explicit UiTestDriver(Engine& engine) : engine_(engine) {}

    // False if no active node has that name. Whether the click reached it is for the caller to observe.
    bool Click(std::string_view nodeName);
    void ClickAt(Vec2 screen);
    // Presses at `from`, drags to `to` (window pixels) in steps, then releases.
    void Drag(Vec2 from, Vec2 to, int steps = 4);
    void Type(const std::string& utf8);
    void Key(tp::Key key);

    // The centre of a node's rectangle in window pixels.
    Vec2 ScreenCenter(const Node& node) const;
    Node* Find(std::string_view nodeName) const;

private:
    Engine& engine_;
};

}  // namespace tp
