#pragma once

#include "platform/ui/Vec2.h"

namespace tp {

struct PointerEvent {
    Vec2 screenPosition;  // window pixels, y down
};

// Implemented by components that take pointer events. The router hands each event to every enabled handler on
// the nearest node, at or above the topmost hit graphic, that has one.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
};

}  // namespace tp
