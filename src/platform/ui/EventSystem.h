#pragma once

#include <optional>
#include <string>

#include "platform/engine/EngineSystem.h"
#include "platform/engine/NodeHandle.h"
#include "platform/ui/InputSink.h"
#include "platform/ui/UiEvent.h"

namespace tp {

class Engine;
class InputField;
class Node;

// The input router of one engine (Engine::System<EventSystem>()). A pointer event goes to the topmost raycast
// target under the pointer in draw order (active, not behind a canvas group that lets raycasts through), then to
// the nearest node at or above it with pointer handlers; a press and release on the same handler node is a
// click. Keyboard text goes to the focused input field. Escape is the back key: onBack hears it.
class EventSystem : public EngineSystem, public InputSink {
public:
    explicit EventSystem(Engine& engine) : engine_(engine) {}

    Vec2 ScreenSize() const { return screen_; }
    void SetScreenSize(Vec2 pixels) override { screen_ = pixels; }

    void PointerMove(Vec2 screen) override;
    void PointerDown(Vec2 screen) override;
    void PointerUp(Vec2 screen) override;
    void KeyDown(Key key) override;
    void TextInput(const std::string& utf8) override;

    // The topmost raycast target under the point, or nullptr.
    Node* Raycast(Vec2 screen);
    // The node that would take a pointer event at the point (the target's nearest ancestor with handlers).
    Node* HandlerAt(Vec2 screen);

    // A point in window pixels into a node's local space (nothing if the node is scaled to nothing).
    std::optional<Vec2> ScreenToLocal(const Node& node, Vec2 screen);
    Vec2 LocalToScreen(const Node& node, Vec2 local);

    InputField* Focused() const;
    // nullptr drops the focus; the field that loses it ends its edit.
    void SetFocus(InputField* field);

    UiEvent<> onBack;

private:
    Node* HandlerNode(Node* hit) const;
    template <class F>
    void Dispatch(Node* node, F&& call);

    Engine& engine_;
    Vec2 screen_{1280.0f, 720.0f};
    NodeHandle hovered_, pressed_, focused_;
};

}  // namespace tp
