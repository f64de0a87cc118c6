/*
 * Translates test actions into EventSystem calls, looking the system up from the engine for each
 * action.
 */
#include "platform/ui/UiTestDriver.h"

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace tp {

Node* UiTestDriver::Find(std::string_view nodeName) const { return engine_.Find(nodeName); }

Vec2 UiTestDriver::ScreenCenter(const Node& node) const {
    EventSystem& es = engine_.System<EventSystem>();
    // The empty visitor is enough, since the walk itself lays out the rectangles; without it the
    // centre could come from an outdated layout.
    UiTree::Walk(engine_, es.ScreenSize(), [](const UiTree::Visit&) {});  // lay out first
    return es.LocalToScreen(node, RectTransform::RectOf(node).Center());
}

bool UiTestDriver::Click(std::string_view nodeName) {
    Node* node = Find(nodeName);
    if (!node || !node->ActiveInHierarchy()) return false;
    ClickAt(ScreenCenter(*node));
    return true;
}

void UiTestDriver::ClickAt(Vec2 screen) {
    EventSystem& es = engine_.System<EventSystem>();
    es.PointerMove(screen);
    es.PointerDown(screen);
    es.PointerUp(screen);
}

void UiTestDriver::Drag(Vec2 from, Vec2 to, int steps) {
    EventSystem& es = engine_.System<EventSystem>();
    es.PointerMove(from);
    es.PointerDown(from);
    // The last step lands exactly on `to`: from x 0 to 100 in 4 steps the moves go to 25, 50, 75
    // and 100. With 0 steps the release at `to` follows the press directly.
    for (int i = 1; i <= steps; ++i) es.PointerMove(from + (to - from) * (float(i) / steps));
    es.PointerUp(to);
}

void UiTestDriver::Type(const std::string& utf8) { engine_.System<EventSystem>().TextInput(utf8); }

void UiTestDriver::Key(tp::Key key) { engine_.System<EventSystem>().KeyDown(key); }

}  // namespace tp
