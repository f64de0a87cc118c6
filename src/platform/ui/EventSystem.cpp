/*
 * Routes pointer and keyboard input to components. A screen point is hit-tested against the UI
 * tree, the hit is raised to the nearest node with an enabled handler, and Dispatch calls the
 * handlers there. Hovered, pressed and focused nodes are held as handles between events, so a node
 * destroyed in the meantime reads as null. Keys and text go to the focused input field, except
 * Escape.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace tp {

Node* EventSystem::Raycast(Vec2 screen) {
    Node* hit = nullptr;
    UiTree::Walk(engine_, screen_, [&](const UiTree::Visit& v) {
        if (!v.raycastsAllowed) return;
        bool target = false;
        for (auto* g : v.node.GetComponents<Graphic>())
            if (g->IsActiveAndEnabled() && g->raycastTarget) target = true;
        if (!target) return;
        auto local = v.toScreen.ApplyInverse(screen);
        // Later visits overwrite earlier ones, so the node drawn last, on top, wins. The point is
        // tested in the node's local space, which keeps rotated and scaled rectangles exact.
        if (local && RectTransform::RectOf(v.node).Contains(*local)) hit = &v.node;
    });
    return hit;
}

Node* EventSystem::HandlerNode(Node* hit) const {
    for (Node* n = hit; n; n = n->Parent())
        for (auto* h : n->GetComponents<PointerHandler>())
            if (auto* c = dynamic_cast<Component*>(h); c && c->IsActiveAndEnabled()) return n;
    return nullptr;
}

Node* EventSystem::HandlerAt(Vec2 screen) { return HandlerNode(Raycast(screen)); }

template <class F>
void EventSystem::Dispatch(Node* node, F&& call) {
    if (!node) return;
    NodeHandle keep = node->Handle();
    for (auto* h : node->GetComponents<PointerHandler>()) {
        // A handler may destroy its own node, so the handle is checked before each further handler
        // is touched.
        if (!keep.IsAlive()) return;
        if (auto* c = dynamic_cast<Component*>(h); c && c->IsActiveAndEnabled())
            engine_.Guard("pointer event", [&] { call(*h); });
    }
}

void EventSystem::PointerMove(Vec2 screen) {
    PointerEvent e{screen};
    Node* over = HandlerAt(screen);
    Node* was = hovered_.Get();
    if (over != was) {
        Dispatch(was, [&](PointerHandler& h) { h.OnPointerExit(e); });
        hovered_ = over ? over->Handle() : NodeHandle{};
        Dispatch(over, [&](PointerHandler& h) { h.OnPointerEnter(e); });
    }
    // Drag follows the pressed node even when the pointer has left it.
    Dispatch(pressed_.Get(), [&](PointerHandler& h) { h.OnDrag(e); });
}

void EventSystem::PointerDown(Vec2 screen) {
    // Brings hover up to date first, as a touch can press without an earlier move. pressed_ is not
    // yet the new target, which therefore gets no drag before its press.
    PointerMove(screen);
    PointerEvent e{screen};
    Node* target = HandlerAt(screen);
    // Pressing anywhere but on the focused field's own node ends its edit before the new target
    // hears the press.
    if (InputField* f = Focused(); f && (!target || &f->GetNode() != target)) SetFocus(nullptr);
    pressed_ = target ? target->Handle() : NodeHandle{};
    Dispatch(target, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::PointerUp(Vec2 screen) {
    PointerEvent e{screen};
    Node* pressed = pressed_.Get();
    pressed_ = NodeHandle{};
    if (!pressed) return;
    Dispatch(pressed, [&](PointerHandler& h) { h.OnPointerUp(e); });
    // The hit test runs after OnPointerUp, so a node which that handler hides or covers gets no
    // click.
    if (HandlerAt(screen) == pressed)
        Dispatch(pressed, [&](PointerHandler& h) { h.OnPointerClick(e); });
}

void EventSystem::KeyDown(Key key) {
    if (key == Key::Escape) {
        engine_.Guard("back key", [&] { onBack.Invoke(); });
        return;
    }
    if (InputField* f = Focused()) engine_.Guard("key", [&] { f->PressKey(key); });
}

void EventSystem::TextInput(const std::string& utf8) {
    if (InputField* f = Focused()) engine_.Guard("text input", [&] { f->TypeText(utf8); });
}

InputField* EventSystem::Focused() const {
    Node* n = focused_.Get();
    return n ? n->GetComponent<InputField>() : nullptr;
}

void EventSystem::SetFocus(InputField* field) {
    InputField* old = Focused();
    if (old == field) return;
    // Focus is switched before the fields are told, so a listener run by the old field's onEndEdit
    // already sees the new focus.
    focused_ = field ? field->GetNode().Handle() : NodeHandle{};
    if (old) old->SetFocusedState(false);
    if (field) field->SetFocusedState(true);
}

std::optional<Vec2> EventSystem::ScreenToLocal(const Node& node, Vec2 screen) {
    return UiTree::ToScreen(node, screen_).ApplyInverse(screen);
}

Vec2 EventSystem::LocalToScreen(const Node& node, Vec2 local) { return UiTree::ToScreen(node, screen_).Apply(local); }

}  // namespace tp
